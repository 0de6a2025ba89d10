#include "Organisation.h"

#include "AppState.h"
#include "Database.h"
#include "Messages.h"

namespace {
const QString kTable = QStringLiteral("使用单位");
const QString kColumn = QStringLiteral("使用单位");
}  // namespace

QString ReadOrganisationName(Connection& connection) {
    Recordset records(connection);
    if (!records.OpenQuery(connection.Dialect().FirstRow(kColumn, QStringLiteral("from 使用单位"))))
        return {};
    records.MoveFirst();
    const QString name = records.ReadText(kColumn);
    records.CloseRecordset();
    return name;
}

QString LoadOrganisationName(Connection& connection) {
    app::state().OrganisationName = ReadOrganisationName(connection);
    return app::state().OrganisationName;
}

OrganisationSaveResult SaveOrganisationName(Connection& connection, const QString& loadedName,
                                            const QString& text) {
    if (text.isEmpty()) return {false, QStringLiteral("请填写单位名称！")};
    if (text == loadedName) return {false, QStringLiteral("当前内容未曾修改过，不必保存！")};

    const OrganisationSaveResult failed{false, messages::SaveFailedText};
    Transaction transaction(connection);
    if (!transaction.IsActive()) return failed;
    Recordset records(connection);
    if (!records.OpenTable(kTable)) return failed;
    if (records.RecordCount() == 0) records.AddRecord();
    records.SetField(kColumn, text);
    const StatementResult saved = records.SaveRecord();
    records.CloseRecordset();
    if (!saved.ok || !transaction.Commit()) return failed;

    app::state().OrganisationName = text;
    return {true, {}};
}

#include "Organisation.h"

#include "AppState.h"
#include "Database.h"
#include "Messages.h"

namespace {
const QString kColumn = QStringLiteral("使用单位");
}  // namespace

// The table has no key column of its own: the first row is the one of the smallest rowid on SQLite and
// the first one the server reads on SQL Server; the read and the update below name the same row.
QString ReadOrganisationName(Connection& connection) {
    Recordset records(connection);
    const QString query = connection.Dialect().FirstStoredRowQuery(kColumn, kColumn);
    if (!records.OpenQuery(query)) return {};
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
    const QString updateFirst = connection.Dialect().UpdateFirstStoredRow(kColumn, kColumn);
    StatementResult saved = connection.ExecuteStatement(updateFirst, {text});
    if (saved.ok && saved.rowsAffected == 0)
        saved =
            connection.ExecuteStatement(QStringLiteral("insert into 使用单位 (使用单位) values (?)"), {text});
    if (!saved.ok || saved.rowsAffected != 1 || !transaction.Commit()) return failed;

    app::state().OrganisationName = text;
    return {true, {}};
}

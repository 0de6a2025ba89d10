#include "ImportRows.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "Database.h"
#include "GridFiller.h"
#include "Numbering.h"
#include "ProgressSteps.h"
#include "Workbook.h"

namespace {

TargetColumn Text(const char* name, int length) {
    return {QString::fromUtf8(name), TargetKind::Text, length};
}
TargetColumn Date(const char* name) { return {QString::fromUtf8(name), TargetKind::Date, 0}; }
TargetColumn Real(const char* name) { return {QString::fromUtf8(name), TargetKind::Real, 0}; }

// The stored form of "no date".
const QDateTime kNoDate(QDate(1899, 12, 30), QTime(0, 0));
// The earliest moment SQL Server's datetime holds.
const QDate kEarliestDate(1753, 1, 1);
constexpr int kListedRefusals = 30;
// A whole number this large has lost digits in the spreadsheet (it keeps 15 significant ones).
constexpr double kLongestExactNumber = 1e14;

// A value checked and converted for its column.
struct RowValue {
    QVariant value;
    // Empty when the cell was accepted; otherwise the reason reported for the row, and value is
    // left null.
    QString refusal;
};

RowValue Convert(const TargetColumn& column, const SheetCell& cell) {
    switch (column.kind) {
        case TargetKind::Text: {
            // An identity or phone number typed as a number: the digits past the fifteenth are gone.
            if (cell.kind == CellKind::Number && std::fabs(cell.number) >= kLongestExactNumber)
                return {{},
                        QStringLiteral(
                            "%1是15位以上的数字（%2），EXCEL已丢失其末尾数字，请将该列设为文本后重新输入")
                            .arg(column.name, cell.Text())};
            const QString text = cell.Text();
            if (text.size() > column.length)
                return {{}, QStringLiteral("%1超过%2个字符").arg(column.name).arg(column.length)};
            // An empty cell is stored as an empty text, as the editor does, not as NULL.
            return {text.isNull() ? QStringLiteral("") : text, {}};
        }
        case TargetKind::Date: {
            if (cell.IsEmpty()) return {kNoDate, {}};
            QDateTime moment;
            if (cell.kind == CellKind::Date)
                moment = cell.moment;
            else if (cell.kind == CellKind::Number && cell.number >= 1)
                moment = MomentOfSerial(cell.number);
            else if (cell.kind == CellKind::Text)
                moment = MomentOfText(cell.text);
            if (!moment.isValid() || moment.date() < kEarliestDate)
                return {{}, QStringLiteral("%1不是有效日期：%2").arg(column.name, cell.Text().left(40))};
            return {moment, {}};
        }
        case TargetKind::Real: {
            if (cell.IsEmpty()) return {0.0, {}};
            if (cell.kind == CellKind::Number) return {cell.number, {}};
            const QString text = cell.Text().trimmed();
            bool ok = false;
            double number = text.toDouble(&ok);
            if (!ok && IsMoneyText(text)) {
                number = ParseCurrencyText(text);
                ok = true;
            }
            if (!ok || !std::isfinite(number))
                return {{}, QStringLiteral("%1不是数字：%2").arg(column.name, text.left(40))};
            return {number, {}};
        }
    }
    return {};
}

// A formula cell whose result the file does not store.
QString FormulaRefusal(const QString& column, int row, int sheetColumn) {
    return QStringLiteral("%1（单元格%2%3）是公式，文件中没有它的计算结果")
        .arg(column, ColumnLetters(sheetColumn))
        .arg(row);
}

// The values of one table column already in the database (soft-deleted rows included). False with the
// engine's error when they cannot be read: an import that cannot see them must not write.
bool ExistingValues(Connection& connection, ImportTargetTable table, const QString& column,
                    QSet<QString>* values, QString* error) {
    values->clear();
    QSqlQuery query(connection.Database());
    query.setForwardOnly(true);
    const SqlDialect& d = connection.Dialect();
    if (!query.exec(QStringLiteral("select %1 from %2")
                        .arg(d.QuoteIdentifier(column), d.QuoteIdentifier(TableName(table))))) {
        *error = query.lastError().text();
        return false;
    }
    while (query.next()) {
        const QString value = query.value(0).toString();
        if (!value.isEmpty()) values->insert(value);
    }
    if (query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

const QString kCustomNumber = QStringLiteral("自定编号");
const QString kIdentityNumber = QStringLiteral("身份证号");
const QString kLiveColumn = QStringLiteral("删除状态");

// The columns written, from the whitelist, the key first, and the sheet column feeding each.
struct ColumnMapping {
    QVector<const TargetColumn*> columns;
    QVector<int> sourceOf;  // for each written column: the sheet column feeding it, -1 for the key
    int keySource = -1;     // the key's sheet column, -1 when none is paired
    // The position of a written column; columns.size() when it is not written.
    int At(const QString& name) const {
        return int(std::find_if(columns.begin(), columns.end(), [&](auto* c) { return c->name == name; }) -
                   columns.begin());
    }
};

// The mapping of the request's pairs; "" or why nothing can be imported. When several pairs feed one
// column the last one stays; 删除状态 is left to the live mark when the import sets it.
QString MapColumns(const ImportRequest& request, ColumnMapping* mapping) {
    const ImportTargetTable table = request.table;
    const QString key = KeyColumnOf(table);
    mapping->columns.append(FindTargetColumn(table, key));
    mapping->sourceOf.append(-1);
    for (const ImportPair& pair : request.pairs) {
        const TargetColumn* column = FindTargetColumn(table, pair.target);
        if (!column) return QStringLiteral("%1中没有字段【%2】").arg(TableName(table), pair.target);
        const int source = pair.sheetColumns.isEmpty() ? 0 : pair.sheetColumns.last();
        if (column->name == key) {
            mapping->keySource = source;
            continue;
        }
        if (column->name == kLiveColumn && request.markLive) continue;
        if (mapping->columns.contains(column)) {
            mapping->sourceOf[mapping->columns.indexOf(column)] = source;
            continue;
        }
        mapping->columns.append(column);
        mapping->sourceOf.append(source);
    }
    if (!request.drawNumbers && mapping->keySource < 0)
        return QStringLiteral("没有为【%1】指定EXCEL列").arg(key);
    return {};
}

// A column whose values an imported row must not repeat: those in the table and those of the sheet rows
// accepted before it.
struct UniqueValues {
    QString column;
    QSet<QString> known;
    QHash<QString, int> seen;  // value -> sheet row
    // "" when the value is empty or new, else why its row is refused.
    QString Refusal(const QString& value) const {
        if (value.isEmpty()) return {};
        if (seen.contains(value))
            return QStringLiteral("%1“%2”与第 %3 行重复").arg(column, value).arg(seen.value(value));
        if (known.contains(value)) return QStringLiteral("%1“%2”已存在").arg(column, value);
        return {};
    }
    void Take(const QString& value, int row) {
        if (!value.isEmpty()) seen.insert(value, row);
    }
};

// A checked row: its sheet row and the values in the order of the mapping's columns.
struct GoodRow {
    int sheetRow;
    QVariantList values;
};

// The checks of the sheet rows: values fit their columns, a name, the key read or drawn, and the key,
// 自定编号 and 身份证号 unique in the sheet and against every row of the table.
class RowCheck {
  public:
    RowCheck(const WorkbookSheet& sheet, const ImportRequest& request, const ColumnMapping& mapping)
        : sheet_(sheet),
          request_(request),
          mapping_(mapping),
          table_(request.table),
          key_(KeyColumnOf(request.table)),
          keys_{key_, {}, {}},
          custom_{kCustomNumber, {}, {}},
          identity_{kIdentityNumber, {}, {}},
          prefix_(request.table == ImportTargetTable::Teachers ? MonthPrefix(QStringLiteral("J"))
                                                               : MonthPrefix()),
          digits_(request.table == ImportTargetTable::Teachers ? 3 : 4) {}

    // The values the table holds already (soft-deleted rows included) and, when the numbers are drawn, the
    // month's last number; "" or why nothing can be imported.
    QString ReadExisting(Connection& connection) {
        for (UniqueValues* unique : {&keys_, &custom_, &identity_}) {
            QString error;
            if (!ExistingValues(connection, table_, unique->column, &unique->known, &error))
                return QStringLiteral("无法读取已有的%1，没有导入任何数据：%2").arg(unique->column, error);
        }
        if (request_.drawNumbers) {
            const QList<KeyColumn>& keyColumns =
                table_ == ImportTargetTable::Teachers ? TeacherNumberColumns() : StudentNumberColumns();
            lastNumber_ = GreatestSequence(connection, keyColumns, prefix_, digits_);
            if (lastNumber_ < 0) return QStringLiteral("无法读取已有的编号：") + connection.LastError();
        }
        return {};
    }

    // A row with nothing in the paired columns is no student: passed over, not refused.
    bool IsBlank(int row) const {
        bool blank = true;
        for (int i = 1; i < mapping_.columns.size() && blank; ++i)
            blank = sheet_.Cell(row, mapping_.sourceOf[i]).IsEmpty();
        if (blank && mapping_.keySource > 0 && !request_.drawNumbers)
            blank = sheet_.Cell(row, mapping_.keySource).IsEmpty();
        return blank;
    }

    // The row's values with its key; "" or why the row is refused. An accepted row's key, 自定编号 and
    // 身份证号 are taken, so later rows may not repeat them.
    QString Check(int row, QVariantList* values, ProgressSteps& pairsBar, ProgressSteps& columnsBar) {
        QString refusal = ConvertRow(row, values, pairsBar, columnsBar);
        if (!refusal.isEmpty()) return refusal;
        const int nameAt = mapping_.At(QStringLiteral("姓名"));
        if (nameAt < mapping_.columns.size() && (*values)[nameAt].toString().trimmed().isEmpty())
            return QStringLiteral("姓名为空");
        QString keyValue;
        if (!request_.drawNumbers) {
            refusal = ReadKey(row, &keyValue);
            if (!refusal.isEmpty()) return refusal;
        }
        const QString custom = TrimmedValue(*values, kCustomNumber);
        const QString identity = TrimmedValue(*values, kIdentityNumber);
        refusal = custom_.Refusal(custom);
        if (refusal.isEmpty()) refusal = identity_.Refusal(identity);
        if (!refusal.isEmpty()) return refusal;
        if (request_.drawNumbers) {
            if (lastNumber_ >= (digits_ == 4 ? 9999 : 999)) return QStringLiteral("本月的%1已用完").arg(key_);
            keyValue = FormatSequenceCode(prefix_, digits_, lastNumber_++);
        }
        keys_.seen.insert(keyValue, row);
        custom_.Take(custom, row);
        identity_.Take(identity, row);
        (*values)[0] = keyValue;
        return {};
    }

  private:
    // The converted values of the paired columns, the key's place left empty; stops at the first refusal.
    QString ConvertRow(int row, QVariantList* values, ProgressSteps& pairsBar,
                       ProgressSteps& columnsBar) const {
        const QVector<const TargetColumn*>& columns = mapping_.columns;
        values->append(QVariant());
        QString refusal;
        for (int i = 1; i < columns.size() && refusal.isEmpty(); ++i) {
            const SheetCell cell = sheet_.Cell(row, mapping_.sourceOf[i]);
            const RowValue converted = Convert(*columns[i], cell);
            refusal = cell.formula && cell.kind == CellKind::Empty
                          ? FormulaRefusal(columns[i]->name, row, mapping_.sourceOf[i])
                          : converted.refusal;
            values->append(converted.value);
            // Column 0 is the key, not one of the row's pairs.
            pairsBar.MoveTo(i * (100.0 / (columns.size() - 1)));
            columnsBar.MoveTo(i * (100.0 / (columns.size() - 1)));
        }
        return refusal;
    }

    // The key from the sheet: of the numbering's form and unique; "" or why the row is refused.
    QString ReadKey(int row, QString* keyValue) const {
        const SheetCell keyCell = sheet_.Cell(row, mapping_.keySource);
        if (keyCell.formula && keyCell.kind == CellKind::Empty)
            return FormulaRefusal(key_, row, mapping_.keySource);
        if (keyCell.kind == CellKind::Number && std::fabs(keyCell.number) >= kLongestExactNumber)
            return Convert(*mapping_.columns[0], keyCell).refusal;
        *keyValue = keyCell.Text().trimmed();
        if (keyValue->isEmpty()) return QStringLiteral("%1为空").arg(key_);
        if (!IsKeyOfForm(table_, *keyValue))
            return QStringLiteral("%1“%2”不符合编号规则").arg(key_, keyValue->left(40));
        return keys_.Refusal(*keyValue);
    }

    QString TrimmedValue(const QVariantList& values, const QString& column) const {
        const int at = mapping_.At(column);
        return at < mapping_.columns.size() ? values[at].toString().trimmed() : QString();
    }

    const WorkbookSheet& sheet_;
    const ImportRequest& request_;
    const ColumnMapping& mapping_;
    const ImportTargetTable table_;
    const QString key_;
    UniqueValues keys_, custom_, identity_;
    const QString prefix_;
    const int digits_;
    qint64 lastNumber_ = 0;
};

// The writes: one prepared INSERT for the good rows, inside the caller's transaction. False with the
// summary's failure set when a row cannot be written.
bool WriteRows(Connection& connection, const ImportRequest& request, const ColumnMapping& mapping,
               const QVector<GoodRow>& good, ImportSummary* summary) {
    const SqlDialect& dialect = connection.Dialect();
    const bool writeLive = request.markLive;
    QStringList names, marks;
    for (const TargetColumn* column : mapping.columns) {
        names.append(dialect.QuoteIdentifier(column->name));
        marks.append(QStringLiteral("?"));
    }
    if (writeLive) {
        names.append(dialect.QuoteIdentifier(kLiveColumn));
        marks.append(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(dialect.QuoteIdentifier(TableName(request.table)),
                                 names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QSqlQuery insert(connection.Database());
    if (!insert.prepare(sql)) {
        summary->failure = insert.lastError().text();
        return false;
    }
    for (const GoodRow& row : good) {
        for (int i = 0; i < row.values.size(); ++i)
            insert.bindValue(i, BindableValue(row.values[i], dialect.Kind()));
        if (writeLive) insert.bindValue(row.values.size(), QStringLiteral("否"));
        if (!insert.exec()) {
            summary->failure =
                QStringLiteral("第 %1 行写入数据库失败：%2").arg(row.sheetRow).arg(insert.lastError().text());
            summary->refused.clear();
            return false;
        }
    }
    insert.finish();
    return true;
}

}  // namespace

QString TableName(ImportTargetTable table) {
    return table == ImportTargetTable::Teachers ? QStringLiteral("教师信息表") : QStringLiteral("学生信息表");
}

QString KeyColumnOf(ImportTargetTable table) {
    return table == ImportTargetTable::Teachers ? QStringLiteral("教师编号") : QStringLiteral("学生编号");
}

// *table is written only on a match, so the caller's value survives a false result.
bool TargetTableOfName(const QString& name, ImportTargetTable* table) {
    for (ImportTargetTable t : {ImportTargetTable::Students, ImportTargetTable::Teachers}) {
        if (name == TableName(t)) {
            *table = t;
            return true;
        }
    }
    return false;
}

// Both lists are static because pointers to their elements are handed out by FindTargetColumn and
// compared by ImportSheetRows; changing a list after its first use would break them. The names go
// into the INSERT as column names, and the lengths are the limits Convert enforces.
const QVector<TargetColumn>& ImportableColumns(ImportTargetTable table) {
    static const QVector<TargetColumn> students = {
        Text("学生编号", 20),  Text("自定编号", 50),  Text("姓名", 50),          Text("身份证号", 30),
        Date("出生日期"),      Date("入学日期"),      Text("性别", 10),          Text("民族", 20),
        Text("文化基础", 50),  Text("来源学校", 100), Text("类别", 20),          Text("手机号码", 50),
        Text("备用电话", 50),  Text("家庭电话", 50),  Text("QQ号码", 30),        Text("微信账号", 50),
        Text("电子邮箱", 100), Text("家长姓名", 50),  Text("家长联系方式", 100), Text("家庭住址", 200),
        Text("所属机构", 500), Text("备注", 500),     Text("优惠方式", 10),      Real("优惠值"),
        Text("删除状态", 10),  Text("所在年级", 20),  Text("所在班", 50),        Text("在读状态", 10),
    };
    static const QVector<TargetColumn> teachers = {
        Text("教师编号", 20),  Text("自定编号", 50),  Text("姓名", 50),      Text("身份证号", 30),
        Text("性别", 10),      Date("出生日期"),      Text("民族", 20),      Text("类别", 20),
        Text("来源单位", 100), Text("所属机构", 500), Real("月薪标准"),      Real("课时费标准"),
        Text("备注", 500),     Text("当前学历", 20),  Text("当前学位", 20),  Text("毕业专业", 100),
        Text("毕业学校", 100), Text("手机号码", 50),  Text("备用电话", 50),  Text("家庭电话", 50),
        Text("QQ号码", 30),    Text("微信账号", 50),  Text("电子邮箱", 100), Text("现居住地", 200),
        Text("删除状态", 10),
    };
    return table == ImportTargetTable::Teachers ? teachers : students;
}

// The returned pointer leads into the static list and stays valid. Using its name afterwards puts
// the list's own spelling into the SQL, not the caller's.
const TargetColumn* FindTargetColumn(ImportTargetTable table, const QString& name) {
    for (const TargetColumn& column : ImportableColumns(table)) {
        if (column.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return &column;
    }
    return nullptr;
}

// The pattern only counts digits, so year and month are checked as numbers: "2024030001" passes
// with year 2024 and month 3, while "J202413001" matches the teacher pattern but fails on month
// 13. The running number itself is not checked.
bool IsKeyOfForm(ImportTargetTable table, const QString& key) {
    static const QRegularExpression student(QStringLiteral("^(\\d{4})(\\d{2})\\d{4}$"));
    static const QRegularExpression teacher(QStringLiteral("^J(\\d{4})(\\d{2})\\d{3}$"));
    const QRegularExpressionMatch match =
        (table == ImportTargetTable::Teachers ? teacher : student).match(key);
    if (!match.hasMatch()) return false;
    const int month = match.captured(2).toInt();
    return match.captured(1).toInt() >= 1900 && month >= 1 && month <= 12;
}

// The pattern checks the shape; QDate and QTime judge the values, so "2024-02-30" matches and
// still comes back invalid. For "2024年3月5日 9:07" the seconds group is missing, its empty capture
// gives 0 from toInt(), and the time becomes 09:07:00.
QDateTime MomentOfText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
                       "(?:[\\sT]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.captured(4).isEmpty()
                           ? QTime(0, 0)
                           : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

QString ImportSummary::Text() const {
    QString text;
    if (!ok) {
        text = QStringLiteral("导入失败，已全部撤销，没有写入任何数据。\n") + failure;
        return text;
    }
    text = QStringLiteral("导入结束：写入 %1 行，拒绝 %2 行。").arg(written).arg(refused.size());
    for (int i = 0; i < refused.size() && i < kListedRefusals; ++i)
        text += QStringLiteral("\n第 %1 行：%2").arg(refused[i].sheetRow).arg(refused[i].reason);
    if (refused.size() > kListedRefusals)
        text += QStringLiteral("\n……另有 %1 行被拒绝，全部被拒绝的行见拒绝清单")
                    .arg(refused.size() - kListedRefusals);
    return text;
}

ImportSummary ImportSheetRows(Connection& connection, const WorkbookSheet& sheet,
                              const ImportRequest& request, const ImportProgress& progress) {
    ImportSummary summary;
    ColumnMapping mapping;
    summary.failure = MapColumns(request, &mapping);
    if (!summary.failure.isEmpty()) return summary;

    // The existing values are read inside the write transaction: no other workstation adds one between
    // the test and the rows written.
    Transaction transaction(connection);
    if (!transaction.IsActive()) {
        summary.failure = QStringLiteral("无法开始数据库事务：") + connection.LastError();
        return summary;
    }
    RowCheck check(sheet, request, mapping);
    summary.failure = check.ReadExisting(connection);
    if (!summary.failure.isEmpty()) return summary;

    QVector<GoodRow> good;
    ProgressSteps rowsBar(progress.rows), pairsBar(progress.pairs), columnsBar(progress.columns);
    const int rowCount = std::max(0, request.lastRow - request.headerRow);
    for (int row = request.headerRow + 1; row <= request.lastRow; ++row) {
        if (check.IsBlank(row)) continue;
        QVariantList values;
        const QString refusal = check.Check(row, &values, pairsBar, columnsBar);
        if (!refusal.isEmpty()) {
            summary.refused.append({row, refusal});
            continue;
        }
        good.append({row, values});
        rowsBar.MoveTo((row - request.headerRow) * (100.0 / std::max(1, rowCount)));
    }

    if (!WriteRows(connection, request, mapping, good, &summary))
        return summary;  // the transaction rolls back
    if (!transaction.Commit()) {
        summary.failure = QStringLiteral("提交数据库事务失败：") + connection.LastError();
        summary.refused.clear();
        return summary;
    }
    rowsBar.MoveTo(100);
    summary.ok = true;
    summary.written = int(good.size());
    return summary;
}

QString RangeInputsMessage(const QString& path, const SheetRange& range) {
    if (path.trimmed().isEmpty()) return QStringLiteral("请选择要导入的 EXCEL文档！");
    if (range.sheetName.trimmed().isEmpty())
        return QStringLiteral(
            "请输入EXCEL工作表名称。具体见EXCEL 表格下方的选项卡，默认是 sheet1、sheet2 "
            "等，如果被自定义修改过，请以自定义的名称为准。");
    if (range.startRow < 1 || range.endRow < 1 || range.endRow < range.startRow)
        return QStringLiteral("数据起始行 和 终止行 均必须大于 1 ，并且 起始行号 不能大于 终止行号！");
    // An empty column box is refused too: it would name no range.
    if (ColumnNumber(range.startColumn) == 0) return QStringLiteral("输入的数据 起始列 不符合要求！");
    // The columns are compared by number because letters sort differently: as text "AA" comes
    // before "B", though it is column 27.
    if (ColumnNumber(range.endColumn) == 0 || ColumnNumber(range.endColumn) < ColumnNumber(range.startColumn))
        return QStringLiteral("输入的 数据 终止列 不符合要求！");
    return {};
}

QStringList RangeColumnNames(const WorkbookSheet& sheet, const SheetRange& range) {
    QStringList names;
    const int first = ColumnNumber(range.startColumn);
    const int last = ColumnNumber(range.endColumn);
    // An unreadable start column gives 0 and so an empty list. Substitute names count from the
    // start of the range, not of the sheet: in C to E, an empty cell in D becomes 4 - 3 + 1, "F2".
    for (int c = first; first > 0 && c <= last; ++c) {
        const QString text = sheet.Text(range.startRow, c).trimmed();
        names.append(text.isEmpty() ? QStringLiteral("F%1").arg(c - first + 1) : text);
    }
    return names;
}

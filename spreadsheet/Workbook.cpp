/*
 * Reads .xls and .xlsx files into one in-memory model of sheets with 1-based rows and columns, and
 * turns cells into text. ReadWorkbook checks the path, picks the format from the first bytes and
 * hands over to ReadXlsx or ReadXls. The .xlsx side streams each zip entry through an XML parser,
 * loading strings and styles before the sheets that refer to them, and reports trouble by throwing
 * Failure; the .xls side walks the cells FreeXL delivers and returns early. Both feed
 * WorkbookSheet::SetCell, count cells over all sheets against one limit, and report errors as text
 * in the result.
 */
#include "Workbook.h"

#include <freexl.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <memory>

// ---------------------------------------------------------------- cells and sheets

QString SheetNumberText(double value) {
    // Whole numbers print without a decimal point or exponent, so a student number stored as
    // 20240001.0 reads "20240001". The 1e15 bound keeps the cast to qint64 in range. Other values
    // get 15 significant digits, which hides binary noise: 0.1 + 0.2 reads "0.3".
    if (!std::isfinite(value)) return {};
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString SheetCell::Text() const {
    switch (kind) {
        case CellKind::Empty:
            return {};
        case CellKind::Text:
        case CellKind::Error:
            return text;
        case CellKind::Number:
            return SheetNumberText(number);
        case CellKind::Boolean:
            return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case CellKind::Date:
            // A time of exactly midnight is taken as a plain date, so 2024-01-01 00:00 prints as
            // "2024-01-01" and noon that day as "2024-01-01 12:00:00".
            return moment.time() == QTime(0, 0) ? moment.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

SheetCell WorkbookSheet::Cell(int row, int column) const {
    // The used area is checked first, so a position outside it costs no lookup. A gap inside it
    // also gives a default cell, which means callers can loop from the first to the last column
    // without testing for existence.
    if (row < firstRow_ || row > lastRow_ || column < firstColumn_ || column > lastColumn_) return {};
    return cells_.value(Key(row, column));
}

void WorkbookSheet::SetCell(int row, int column, const SheetCell& cell) {
    // Empty cells are not stored, so they neither widen the used area nor erase a cell set earlier
    // at the same position.
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns || cell.IsEmpty()) return;
    cells_.insert(Key(row, column), cell);
    // lastRow_ below firstRow_ marks a sheet without cells. The first cell sets all four bounds
    // and later ones only widen them: (3,2) followed by (1,5) gives rows 1 to 3 and columns 2 to
    // 5.
    if (lastRow_ < firstRow_) {
        firstRow_ = lastRow_ = row;
        firstColumn_ = lastColumn_ = column;
        return;
    }
    firstRow_ = std::min(firstRow_, row);
    lastRow_ = std::max(lastRow_, row);
    firstColumn_ = std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
}

const WorkbookSheet* Workbook::SheetNamed(const QString& name) const {
    for (const WorkbookSheet& sheet : sheets) {
        // The first match wins. The pointer refers into sheets, so it must not be kept across a
        // change to that list.
        if (sheet.Name().compare(name, Qt::CaseInsensitive) == 0) return &sheet;
    }
    return nullptr;
}

QStringList Workbook::SheetNames() const {
    QStringList names;
    for (const WorkbookSheet& sheet : sheets) names.append(sheet.Name());
    return names;
}

QString ColumnLetters(int column) {
    if (column < 1 || column > WorkbookSheet::MaxColumns) return {};
    QString letters;
    // Column letters have no zero digit, hence the minus 1 in both steps. Column 28 gives digit 1,
    // "B", then 27 / 26 = 1 gives "A" in front: "AB".
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

int ColumnNumber(const QString& letters) {
    // Inverse of ColumnLetters: "AB" is 1 * 26 + 2 = 28. Three letters reach at most 18278, so the
    // sum cannot overflow. Lowercase letters are refused, and 0 means not a column.
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int number = 0;
    for (const QChar c : letters) {
        if (c < u'A' || c > u'Z') return 0;
        number = number * 26 + (c.unicode() - u'A' + 1);
    }
    return number <= WorkbookSheet::MaxColumns ? number : 0;
}

QDateTime MomentOfSerial(double serial, bool date1904) {
    // The whole part of a serial counts days and the fraction is the time of day: 45292.5 is
    // 2024-01-01 12:00 in the 1900 system. Negative, non-finite or too large values give an
    // invalid moment, which StoreCell takes as a sign to keep the plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) return {};
    double days = std::floor(serial);
    qint64 milliseconds = std::llround((serial - days) * 86400000.0);
    // Rounding can reach a full day: 45291.999999999 yields 86400000 milliseconds. Without the
    // carry, addMSecs would wrap to midnight of the day that is ending instead of the next one.
    if (milliseconds >= 86400000) {
        days += 1;
        milliseconds = 0;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(qint64(days));
    } else {
        // Day 60 is the 29 February 1900 the 1900 system counts; it reads as the day after.
        date =
            days < 60 ? QDate(1899, 12, 31).addDays(qint64(days)) : QDate(1899, 12, 30).addDays(qint64(days));
    }
    return QDateTime(date, QTime(0, 0).addMSecs(int(milliseconds)));
}

// ---------------------------------------------------------------- format

WorkbookFormat DetectWorkbookFormat(const QByteArray& firstBytes) {
    // Explicit lengths keep the byte count independent of the content. Any zip passes this test;
    // whether it really is a workbook is settled when ReadWorkbookPart looks for xl/workbook.xml.
    if (firstBytes.startsWith(QByteArray("PK\x03\x04", 4))) return WorkbookFormat::Xlsx;
    if (firstBytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return WorkbookFormat::Xls;
    return WorkbookFormat::Unknown;
}

namespace {

QString MissingText(const QString& path) { return QStringLiteral("找不到EXCEL文档：") + path; }
QString LockedText(const QString& path) {
    return QStringLiteral("无法打开EXCEL文档（可能正被其他程序占用或没有读取权限）：") + path;
}
QString ForeignText(const QString& path) { return QStringLiteral("所选文件不是EXCEL工作簿：") + path; }
QString DamagedText(const QString& path) { return QStringLiteral("EXCEL文档已损坏，无法读取：") + path; }
QString EncryptedText(const QString& path) {
    return QStringLiteral("EXCEL文档设有打开密码，请先在EXCEL中取消密码再导入：") + path;
}
QString TooLargeText(const QString& path) { return QStringLiteral("EXCEL文档过大，无法读取：") + path; }
QString NoSheetText(const QString& path) { return QStringLiteral("EXCEL文档中没有工作表：") + path; }

// No entry of a workbook is this large; a bigger one is a damaged or hostile file.
constexpr qint64 kMaxEntryBytes = qint64(1) << 30;
// Cells kept in memory over all sheets.
constexpr qint64 kMaxCells = 20'000'000;

// Thrown anywhere inside XlsxReader with the finished message for the user. ReadXlsx catches it,
// so it does not leave this source.
struct Failure {
    QString text;
};

// ---------------------------------------------------------------- .xlsx

// One entry of the zip as a sequential device, so QXmlStreamReader parses it as it is inflated.
class ZipEntryDevice : public QIODevice {
  public:
    // Takes over the open zip entry and closes it in the destructor, also when parsing ends with
    // an exception.
    explicit ZipEntryDevice(zip_file_t* file) : file_(file) { open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(file_); }
    bool isSequential() const override { return true; }
    bool Failed() const { return failed_; }
    bool TooLarge() const { return tooLarge_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Both flags are final: once a read has failed or the limit is passed, later calls give -1
        // without touching the zip. The parser sees just an error or an early end, so Parse asks
        // the flags for the real reason.
        if (failed_ || tooLarge_) return -1;
        const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        // Counts inflated bytes, since a small compressed entry can expand to far more than the
        // file's own size.
        total_ += n;
        if (total_ > kMaxEntryBytes) {
            tooLarge_ = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    zip_file_t* file_;
    qint64 total_ = 0;
    bool failed_ = false;
    bool tooLarge_ = false;
};

class XlsxReader {
  public:
    XlsxReader(const QString& path, zip_t* archive) : path_(path), zip_(archive) {}

    Workbook Read() {
        // The order matters. The workbook part gives the sheet list and the date system, the
        // relations say which entry holds each sheet, and strings and styles must be complete
        // before ReadSheet, because StoreCell looks both up by index. A missing relations, strings
        // or styles entry is tolerated at this point.
        ReadWorkbookPart();
        ReadRelations();
        ReadSharedStrings();
        ReadStyles();
        Workbook workbook;
        for (const SheetEntry& entry : sheetEntries_) {
            const QString target = targets_.value(entry.relation);
            if (target.isEmpty()) continue;  // a chart sheet or a dangling relation
            WorkbookSheet sheet(entry.name);
            ReadSheet(target, sheet);
            workbook.sheets.append(std::move(sheet));
        }
        if (workbook.sheets.isEmpty()) throw Failure{NoSheetText(path_)};
        return workbook;
    }

  private:
    struct SheetEntry {
        QString name;
        QString relation;
    };

    bool HasEntry(const QString& name) const {
        return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0;
    }

    // Parses one entry; false when it is absent. Damage inside it fails the whole read.
    bool Parse(const QString& name, const std::function<void(QXmlStreamReader&)>& parse) {
        // The callback has to read until atEnd, which also becomes true on a parse error. It
        // therefore needs no error handling of its own; everything is judged after it returns.
        const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
        if (index < 0) return false;
        zip_file_t* file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!file) {
            zip_error_t* error = zip_get_error(zip_);
            if (zip_error_code_zip(error) == ZIP_ER_ENCRNOTSUPP ||
                zip_error_code_zip(error) == ZIP_ER_NOPASSWD)
                throw Failure{EncryptedText(path_)};
            throw Failure{DamagedText(path_)};
        }
        ZipEntryDevice device(file);
        QXmlStreamReader xml(&device);
        parse(xml);
        // The size test comes first because cutting an entry short also leaves the XML in error,
        // and the user would otherwise be told the file is damaged.
        if (device.TooLarge()) throw Failure{TooLargeText(path_)};
        if (device.Failed() || xml.hasError()) throw Failure{DamagedText(path_)};
        return true;
    }

    void ReadWorkbookPart() {
        const bool found = Parse(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement) continue;
                const QStringView name = xml.name();
                if (name == u"workbookPr") {
                    // Decides which day serial 0 stands for; StoreCell passes it to MomentOfSerial
                    // for each date cell.
                    const QStringView v = xml.attributes().value(QStringLiteral("date1904"));
                    date1904_ = v == u"1" || v == u"true";
                } else if (name == u"sheet") {
                    SheetEntry entry;
                    entry.name = xml.attributes().value(QStringLiteral("name")).toString();
                    // The relation id is the id attribute that carries a namespace, usually
                    // written r:id. Testing for any namespace instead of one fixed URI accepts
                    // both the transitional and the strict variant of the format.
                    for (const QXmlStreamAttribute& a : xml.attributes()) {
                        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                            entry.relation = a.value().toString();
                    }
                    sheetEntries_.append(entry);
                }
            }
        });
        if (!found) throw Failure{ForeignText(path_)};
    }

    void ReadRelations() {
        Parse(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
                const QXmlStreamAttributes a = xml.attributes();
                // Sheets of other kinds, such as chart sheets, get no entry in targets_, and Read
                // then skips them.
                if (!a.value(QStringLiteral("Type")).endsWith(u"/worksheet")) continue;
                QString target = a.value(QStringLiteral("Target")).toString();
                // Targets are either absolute in the package or relative to xl/. Both
                // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become
                // "xl/worksheets/sheet1.xml", the form of a zip entry name.
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets_.insert(a.value(QStringLiteral("Id")).toString(), target);
            }
        });
    }

    void ReadSharedStrings() {
        Parse(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& xml) {
            QString current;
            int phoneticDepth = 0;
            bool inText = false;
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                    case QXmlStreamReader::StartElement:
                        // One si element is one string, possibly split into several formatted runs
                        // whose t texts are joined. Text inside rPh is a pronunciation guide and
                        // is left out. An si without text is still appended, because cells refer
                        // to strings by position and a gap would shift all later ones.
                        if (xml.name() == u"si")
                            current.clear();
                        else if (xml.name() == u"rPh")
                            ++phoneticDepth;
                        else if (xml.name() == u"t")
                            inText = phoneticDepth == 0;
                        break;
                    case QXmlStreamReader::EndElement:
                        if (xml.name() == u"si")
                            strings_.append(current);
                        else if (xml.name() == u"rPh")
                            --phoneticDepth;
                        else if (xml.name() == u"t")
                            inText = false;
                        break;
                    case QXmlStreamReader::Characters:
                        if (inText) current += xml.text();
                        break;
                    default:
                        break;
                }
            }
        });
    }

    // Reduces a number format to its meaningful letters and looks for one of y, m, d, h, s.
    // yyyy"年"m"月" leaves "yyyym" and is a date; [Red]0.00 leaves "0.00" and is not, although "red"
    // contains a d. An elapsed time such as [h]:mm keeps its bracket content and counts as a date
    // format.
    static bool IsDateFormatCode(QString code) {
        // Quoted texts, escaped characters and bracketed colours or conditions say nothing of dates.
        QString plain;
        bool quoted = false;
        for (int i = 0; i < code.size(); ++i) {
            const QChar c = code[i];
            if (c == u'"') {
                quoted = !quoted;
            } else if (quoted) {
                continue;
            } else if (c == u'\\' || c == u'_' || c == u'*') {
                ++i;
            } else if (c == u'[') {
                const int end = code.indexOf(u']', i);
                const QString inner = code.mid(i + 1, end - i - 1).toLower();
                if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                    plain += inner;
                if (end < 0) break;
                i = end;
            } else {
                plain += c.toLower();
            }
        }
        for (const QChar c : plain) {
            if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') return true;
        }
        return false;
    }

    static bool IsBuiltInDateFormat(int id) {
        // These ids are predefined by the format and normally have no numFmt element in the file,
        // so their code cannot be inspected.
        return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
               (id >= 50 && id <= 58);
    }

    void ReadStyles() {
        Parse(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader& xml) {
            QHash<int, bool> customDate;
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                // Only the xf elements inside cellXfs count. cellStyleXfs holds xf elements too,
                // and taking those in would shift the positions that the s attribute of a cell
                // refers to.
                if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") inCellXfs = false;
                if (token != QXmlStreamReader::StartElement) continue;
                const QXmlStreamAttributes a = xml.attributes();
                if (xml.name() == u"numFmt") {
                    customDate.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                      IsDateFormatCode(a.value(QStringLiteral("formatCode")).toString()));
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (xml.name() == u"xf" && inCellXfs) {
                    const int id = a.value(QStringLiteral("numFmtId")).toInt();
                    // A format defined in the file takes precedence over the built-in meaning of
                    // its id. Every xf adds one entry, date or not, so the index stays equal to
                    // the style number.
                    dateStyles_.append(customDate.contains(id) ? customDate.value(id)
                                                               : IsBuiltInDateFormat(id));
                }
            }
        });
    }

    // "B12" into row 12, column 2; false for a malformed reference.
    static bool ParseReference(QStringView ref, int* row, int* column) {
        // At most three letters and eight digits are taken, so neither number can overflow an int;
        // anything left over, as in "$B$12", makes the reference malformed. The outputs are
        // written before the range check, so they mean nothing when the result is false.
        int i = 0, c = 0, r = 0;
        while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3)
            c = c * 26 + (ref[i++].unicode() - u'A' + 1);
        if (i == 0) return false;
        const int digitsFrom = i;
        while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && i - digitsFrom < 8)
            r = r * 10 + (ref[i++].unicode() - u'0');
        if (i != ref.size() || i == digitsFrom) return false;
        *row = r;
        *column = c;
        return r >= 1 && r <= WorkbookSheet::MaxRows && c >= 1 && c <= WorkbookSheet::MaxColumns;
    }

    void ReadSheet(const QString& target, WorkbookSheet& sheet) {
        const bool found = Parse(target, [&](QXmlStreamReader& xml) {
            int row = 0, column = 0;
            QString type, value, inlineText;
            int style = 0;
            enum { None, InValue, InInline } at = None;
            bool inCell = false;
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                    case QXmlStreamReader::StartElement: {
                        const QStringView name = xml.name();
                        const QXmlStreamAttributes a = xml.attributes();
                        if (name == u"row") {
                            const QStringView r = a.value(QStringLiteral("r"));
                            // The r attribute is optional, and a row without it follows the
                            // previous one. Text that is not a number becomes 0 and is caught by
                            // the range check below.
                            row = r.isEmpty() ? row + 1 : r.toInt();
                            if (row < 1 || row > WorkbookSheet::MaxRows) throw Failure{DamagedText(path_)};
                            column = 0;
                        } else if (name == u"c") {
                            const QStringView r = a.value(QStringLiteral("r"));
                            // A cell without a reference sits right of the previous one: after B1
                            // comes column 3. A given reference sets the row as well as the
                            // column.
                            if (r.isEmpty()) {
                                ++column;
                            } else if (!ParseReference(r, &row, &column)) {
                                throw Failure{DamagedText(path_)};
                            }
                            if (row < 1 || column < 1 || column > WorkbookSheet::MaxColumns)
                                throw Failure{DamagedText(path_)};
                            type = a.value(QStringLiteral("t")).toString();
                            // A missing s attribute gives 0, the first style, which is also the
                            // default of the format.
                            style = a.value(QStringLiteral("s")).toInt();
                            value.clear();
                            inlineText.clear();
                            inCell = true;
                        } else if (inCell && name == u"v") {
                            // Only text inside v and t is collected. The text of a formula element
                            // is passed over, so a formula cell contributes the result stored with
                            // it.
                            at = InValue;
                        } else if (inCell && name == u"t") {
                            at = InInline;
                        }
                        break;
                    }
                    case QXmlStreamReader::Characters:
                        if (at == InValue)
                            value += xml.text();
                        else if (at == InInline)
                            inlineText += xml.text();
                        break;
                    case QXmlStreamReader::EndElement:
                        if (xml.name() == u"v" || xml.name() == u"t") {
                            at = None;
                        } else if (xml.name() == u"c" && inCell) {
                            inCell = false;
                            // Stored at the end tag because the parser may deliver one value in
                            // several pieces, and only here is it complete.
                            StoreCell(sheet, row, column, type, style, value, inlineText);
                        }
                        break;
                    default:
                        break;
                }
            }
        });
        // The relations named this entry, so its absence means a damaged file and not an optional
        // part.
        if (!found) throw Failure{DamagedText(path_)};
    }

    void StoreCell(WorkbookSheet& sheet, int row, int column, const QString& type, int style,
                   const QString& value, const QString& inlineText) {
        SheetCell cell;
        if (type == u"s") {
            bool ok = false;
            // The value is an index into the shared strings: "0" means the first. An index outside
            // the list fails the whole read instead of importing a wrong or missing text.
            const int index = value.toInt(&ok);
            if (value.isEmpty()) return;
            if (!ok || index < 0 || index >= strings_.size()) throw Failure{DamagedText(path_)};
            cell.kind = CellKind::Text;
            cell.text = strings_[index];
        } else if (type == u"inlineStr") {
            cell.kind = CellKind::Text;
            cell.text = inlineText;
        } else if (type == u"str") {
            cell.kind = CellKind::Text;
            cell.text = value;
        } else if (type == u"b") {
            if (value.isEmpty()) return;
            cell.kind = CellKind::Boolean;
            cell.number = value.trimmed() == u"1" ? 1 : 0;
        } else if (type == u"e") {
            cell.kind = CellKind::Error;
            cell.text = value;
        } else if (type == u"d") {
            if (value.isEmpty()) return;
            cell.moment = QDateTime::fromString(value, Qt::ISODateWithMs);
            if (!cell.moment.isValid())
                cell.moment = QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0));
            if (!cell.moment.isValid()) throw Failure{DamagedText(path_)};
            cell.kind = CellKind::Date;
        } else {
            // Cells with type n or without a type end up here as numbers.
            if (value.isEmpty()) return;  // a formatted empty cell
            bool ok = false;
            cell.number = value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(cell.number)) throw Failure{DamagedText(path_)};
            cell.kind = CellKind::Number;
            // A date is stored as a number and only its style tells the two apart. With a date
            // style, 45292 becomes 2024-01-01; with a style number outside the list, or a serial
            // MomentOfSerial refuses such as -5, it stays a number.
            if (style >= 0 && style < dateStyles_.size() && dateStyles_[style]) {
                const QDateTime moment = MomentOfSerial(cell.number, date1904_);
                if (moment.isValid()) {
                    cell.kind = CellKind::Date;
                    cell.moment = moment;
                }
            }
        }
        if (cell.IsEmpty()) return;
        // The count runs over all sheets of the workbook, so many medium sheets reach the limit
        // just as one huge sheet does.
        if (++cellCount_ > kMaxCells) throw Failure{TooLargeText(path_)};
        sheet.SetCell(row, column, cell);
    }

    QString path_;
    // Borrowed: ReadXlsx owns the archive and keeps it open for as long as this reader lives.
    zip_t* zip_;
    bool date1904_ = false;
    QVector<SheetEntry> sheetEntries_;
    // Relation id to zip entry name, for worksheets only.
    QHash<QString, QString> targets_;
    QStringList strings_;
    QVector<bool> dateStyles_;
    qint64 cellCount_ = 0;
};

WorkbookReadResult ReadXlsx(const QString& path) {
    WorkbookReadResult result;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        // These two codes mean the content is no usable zip. Other failures are reported as a file
        // that cannot be opened, since ReadWorkbook has already seen a zip signature in it.
        result.error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? DamagedText(path) : LockedText(path);
        return result;
    }
    // The archive was opened read-only, so it is discarded and not closed with a write. The holder
    // is declared before the reader and does this on every way out, exceptions included.
    std::unique_ptr<zip_t, decltype(&zip_discard)> holder(archive, zip_discard);
    try {
        XlsxReader reader(path, archive);
        result.workbook = reader.Read();
        result.ok = true;
    } catch (const Failure& failure) {
        result.error = failure.text;
    } catch (const std::bad_alloc&) {
        result.error = TooLargeText(path);
    }
    return result;
}

// ---------------------------------------------------------------- .xls

WorkbookReadResult ReadXls(const QString& path) {
    WorkbookReadResult result;
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Created before the result is tested, so a handle left behind by a failed open is released
    // too.
    std::unique_ptr<const void, int (*)(const void*)> holder(
        handle, [](const void* h) { return h ? freexl_close(h) : 0; });
    if (opened != FREEXL_OK) {
        // ReadWorkbook has just found and opened this file, so FreeXL failing to find it is
        // reported as an access problem and not as a missing file.
        result.error = opened == FREEXL_FILE_NOT_FOUND            ? LockedText(path)
                       : opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? ForeignText(path)
                                                                  : DamagedText(path);
        return result;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        result.error = EncryptedText(path);
        return result;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0) {
        result.error = NoSheetText(path);
        return result;
    }
    qint64 cells = 0;
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        // The later calls for dimensions and cell values work on the active worksheet, so each
        // sheet has to be selected before its cells are read.
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, s) != FREEXL_OK) {
            result.error = DamagedText(path);
            return result;
        }
        WorkbookSheet sheet(QString::fromUtf8(name ? name : ""));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            result.error = DamagedText(path);
            return result;
        }
        rows = std::min<unsigned int>(rows, WorkbookSheet::MaxRows);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns && c < WorkbookSheet::MaxColumns; ++c) {
                FreeXL_CellValue value;
                // A cell that cannot be read is skipped, and the rest of the sheet is still
                // imported.
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
                SheetCell cell;
                switch (value.type) {
                    case FREEXL_CELL_INT:
                        cell.kind = CellKind::Number;
                        cell.number = value.value.int_value;
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell.kind = CellKind::Number;
                        cell.number = value.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        cell.kind = CellKind::Text;
                        cell.text = QString::fromUtf8(value.value.text_value);
                        break;
                    case FREEXL_CELL_DATE:
                        cell.kind = CellKind::Date;
                        // FreeXL delivers dates as text and has already applied the workbook's
                        // date system, so MomentOfSerial is not needed on this side.
                        cell.moment = QDateTime(QDate::fromString(QString::fromLatin1(value.value.text_value),
                                                                  QStringLiteral("yyyy-MM-dd")),
                                                QTime(0, 0));
                        break;
                    case FREEXL_CELL_DATETIME:
                        cell.kind = CellKind::Date;
                        cell.moment = QDateTime::fromString(QString::fromLatin1(value.value.text_value),
                                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        break;
                    case FREEXL_CELL_TIME:
                        // A time alone has no day to build a moment from, so it is kept as the
                        // text FreeXL gives.
                        cell.kind = CellKind::Text;
                        cell.text = QString::fromLatin1(value.value.text_value);
                        break;
                    default:
                        // Inside the switch, continue moves on to the next column, so cells of
                        // other types, such as empty ones, are not stored.
                        continue;
                }
                // A date text that does not parse leaves an invalid moment, and the cell is left
                // out.
                if (cell.kind == CellKind::Date && !cell.moment.isValid()) continue;
                if (cell.IsEmpty()) continue;
                if (++cells > kMaxCells) {
                    result.error = TooLargeText(path);
                    return result;
                }
                // FreeXL counts rows and columns from 0, the sheet model from 1: its cell (0, 0)
                // is A1.
                sheet.SetCell(int(r) + 1, int(c) + 1, cell);
            }
        }
        result.workbook.sheets.append(std::move(sheet));
    }
    result.ok = true;
    return result;
}

// An encrypted .xlsx is a compound file holding the encrypted package; its directory names the streams.
bool IsEncryptedPackage(QFile& file) {
    // The format check has already consumed 8 bytes, so the search must go back to the start.
    file.seek(0);
    const QByteArray head = file.read(4 << 20);
    const QString name = QStringLiteral("EncryptedPackage");
    // Directory names in a compound file are UTF-16, so the 16 letters are searched for as 32 raw
    // bytes.
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return head.contains(utf16);
}

}  // namespace

WorkbookReadResult ReadWorkbook(const QString& path) {
    WorkbookReadResult result;
    QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists()) {
        result.error = MissingText(path);
        return result;
    }
    QFile file(path);
    // Opening the file here separates one that is locked or unreadable from one with bad content,
    // which the readers would find harder to tell apart. A folder exists but is no file, so it is
    // reported here too.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = LockedText(path);
        return result;
    }
    // Content decides, not the extension: a zip-based workbook saved under an .xls name still goes
    // to ReadXlsx. A file shorter than a signature matches neither and counts as foreign.
    switch (DetectWorkbookFormat(file.read(8))) {
        case WorkbookFormat::Xlsx:
            // Closed first because the library opens the file again by its path.
            file.close();
            return ReadXlsx(path);
        case WorkbookFormat::Xls:
            // Without this test an encrypted .xlsx would go to the .xls reader, which knows
            // nothing of such packages, and the user would not learn that the password is the
            // obstacle.
            if (IsEncryptedPackage(file)) {
                result.error = EncryptedText(path);
                return result;
            }
            file.close();
            return ReadXls(path);
        case WorkbookFormat::Unknown:
            break;
    }
    result.error = ForeignText(path);
    return result;
}

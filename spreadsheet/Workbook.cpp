/*
 * Reads .xls and .xlsx workbooks into sheets of typed cells with 1-based rows and columns, and
 * checks an .xlsx for damage. ReadWorkbook tells the format from the first bytes, not the
 * extension, and passes the file to XlsxReader, which streams the XML parts of the zip, or to
 * ReadXls, which merges FreeXL's cells with the formula results found by ReadBiff. Problems reach
 * the caller as a user message in the result with ok false; within XlsxReader they travel as a
 * thrown Failure, which ReadXlsx turns into that message. The two paths share their limits on file
 * or entry size, cell count and text length.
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

#include "BiffRecords.h"

// ---------------------------------------------------------------- cells and sheets

QString SheetNumberText(double value) {
    // Infinities and NaN give an empty text. A whole value such as 3.0 prints as "3", and the 1e15
    // bound keeps the cast to qint64 in range.
    if (!std::isfinite(value)) return {};
    if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    // Fifteen significant digits hide binary rounding noise: 0.30000000000000004 prints as "0.3".
    return QString::number(value, 'g', 15);
}

// A date at midnight loses its time part, so 5 March 2024 reads "2024-03-05", while half past
// eight that morning reads "2024-03-05 08:30:00". A Boolean has its value in number, nonzero
// meaning TRUE.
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
            return moment.time() == QTime(0, 0) ? moment.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                : moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

// A position outside the used range, or one never set, gives a default cell and no error, so
// callers can probe freely. While lastRow_ lies below firstRow_, no position passes the bounds
// test.
SheetCell WorkbookSheet::Cell(int row, int column) const {
    if (row < firstRow_ || row > lastRow_ || column < firstColumn_ || column > lastColumn_) return {};
    return cells_.value(Key(row, column));
}

// Positions off the grid and empty cells are dropped silently, so the used range spans stored
// cells alone. Setting a position again replaces its cell, but an empty cell cannot erase one.
void WorkbookSheet::SetCell(int row, int column, const SheetCell& cell) {
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns || cell.IsEmpty()) return;
    cells_.insert(Key(row, column), cell);
    // lastRow_ below firstRow_ marks a sheet without cells. The first cell sets the bounds
    // outright, as min and max would draw the starting values into the range. After B3 and D2 the
    // range is rows 2 to 3, columns 2 to 4.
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

// Ignores case and gives the first match. The pointer leads into sheets, so it holds only while
// that list lives unchanged.
const WorkbookSheet* Workbook::SheetNamed(const QString& name) const {
    for (const WorkbookSheet& sheet : sheets) {
        if (sheet.Name().compare(name, Qt::CaseInsensitive) == 0) return &sheet;
    }
    return nullptr;
}

QStringList Workbook::SheetNames() const {
    QStringList names;
    for (const WorkbookSheet& sheet : sheets) names.append(sheet.Name());
    return names;
}

// Letters count in base 26 without a zero digit, hence the -1 at each step: 28 gives (27 % 26) =
// 1, "B", then 27 / 26 = 1 gives "A", so "AB". A number off the grid gives an empty string.
QString ColumnLetters(int column) {
    if (column < 1 || column > WorkbookSheet::MaxColumns) return {};
    QString letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

// The inverse of ColumnLetters, for capitals only: "AB" is 1 * 26 + 2 = 28. Zero means no valid
// column. The limit of three letters keeps the sum small, "ZZZ" being 18278, so it cannot
// overflow.
int ColumnNumber(const QString& letters) {
    if (letters.isEmpty() || letters.size() > 3) return 0;
    int number = 0;
    for (const QChar c : letters) {
        if (c < u'A' || c > u'Z') return 0;
        number = number * 26 + (c.unicode() - u'A' + 1);
    }
    return number <= WorkbookSheet::MaxColumns ? number : 0;
}

QDateTime MomentOfSerial(double serial, bool date1904) {
    // A serial outside the accepted range gives an invalid QDateTime, which callers must test for;
    // StoreCell then keeps the plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465.99999) return {};
    double days = std::floor(serial);
    // The fraction is the share of a day: 45000.5 gives 43200000 ms, which is noon on 2023-03-15
    // in the 1900 system.
    qint64 milliseconds = std::llround((serial - days) * 86400000.0);
    // Rounding can reach a full day: the fraction of 1.9999999999 becomes 86400000 ms. It must
    // carry into the date, since QTime::addMSecs wraps round to 00:00 of the same day.
    if (milliseconds >= 86400000) {
        days += 1;
        milliseconds = 0;
    }
    // In the 1904 system, serial 0 is 1904-01-01. In the 1900 system, 1 is 1900-01-01, 59 is
    // 1900-02-28 and 61 is 1900-03-01, so the base date shifts back by one day from 60 on.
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
    // The signatures name the container only: a zip file or an OLE compound file. A zip that is no
    // workbook passes here and is refused by ReadWorkbookPart when xl/workbook.xml is absent.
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
QString OldFormatText(const QString& path) {
    return QStringLiteral("EXCEL文档是 Excel 95 或更早的格式，无法读取，请在EXCEL中另存为新格式后再导入：") +
           path;
}

// No entry of a workbook is this large; a bigger one is a damaged or hostile file.
constexpr qint64 kMaxEntryBytes = qint64(1) << 30;
// Cells kept in memory over the sheets read.
constexpr qint64 kMaxCells = 20'000'000;
// The longest text a cell holds in Excel; a longer one is no workbook an office program wrote.
constexpr int kMaxCellText = 32767;

// Carries the finished user message out of nested parse callbacks; ReadXlsx is where it is caught.
struct Failure {
    QString text;
};

// ---------------------------------------------------------------- .xlsx

// One entry of the zip as a sequential device, so QXmlStreamReader parses it as it is inflated.
class ZipEntryDevice : public QIODevice {
  public:
    // Takes ownership of the open entry and closes it on destruction, which has to happen before
    // the archive itself is discarded.
    explicit ZipEntryDevice(zip_file_t* file) : file_(file) { open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(file_); }
    // An inflating stream can only be read forward; saying so keeps QIODevice from relying on size
    // or seeking.
    bool isSequential() const override { return true; }
    bool Failed() const { return failed_; }
    bool TooLarge() const { return tooLarge_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Both failure flags are lasting, so a later read cannot resume after an error. The reader
        // of the device sees just an early end, which is why callers must ask Failed and TooLarge
        // afterwards.
        if (failed_ || tooLarge_) return -1;
        const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(maxSize));
        if (n < 0) {
            failed_ = true;
            return -1;
        }
        total_ += n;
        // Counts the inflated bytes actually delivered, so the limit does not depend on the size
        // the archive declares.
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
    XlsxReader(const QString& path, zip_t* archive, const SheetChoice& choice)
        : path_(path), zip_(archive), choice_(choice) {}

    // The order matters: the workbook part lists the sheets and the date system, the relations say
    // where each sheet lies, and the shared strings and styles must be loaded before a sheet,
    // because its cells refer to both by index.
    Workbook Read() {
        ReadWorkbookPart();
        ReadRelations();
        ReadSharedStrings();
        ReadStyles();
        Workbook workbook;
        int position = 0;
        for (const SheetEntry& entry : sheetEntries_) {
            const QString target = targets_.value(entry.relation);
            if (target.isEmpty()) continue;  // a chart sheet or a dangling relation
            // The position advances for worksheets alone, so a chart sheet in front does not shift
            // the first worksheet from position 0. It advances for worksheets not kept as well,
            // which lets the test after the loop tell “no worksheet at all” from “none chosen”.
            if (!choice_.Keeps(entry.name, position++)) continue;
            WorkbookSheet sheet(entry.name);
            ReadSheet(target, sheet);
            workbook.sheets.append(std::move(sheet));
        }
        if (position == 0) throw Failure{NoSheetText(path_)};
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
        const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
        if (index < 0) return false;
        zip_file_t* file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
        if (!file) {
            // The error has to be read from the archive right after the failed open; encryption
            // gets its own message because the user can remove the password.
            zip_error_t* error = zip_get_error(zip_);
            if (zip_error_code_zip(error) == ZIP_ER_ENCRNOTSUPP ||
                zip_error_code_zip(error) == ZIP_ER_NOPASSWD)
                throw Failure{EncryptedText(path_)};
            throw Failure{DamagedText(path_)};
        }
        // The device is a local, so the entry is closed even when the callback throws.
        ZipEntryDevice device(file);
        QXmlStreamReader xml(&device);
        parse(xml);
        // Tested before the other errors: passing the limit also cuts the XML short, so hasError
        // would otherwise report an oversized entry as damaged.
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
                    const QStringView v = xml.attributes().value(QStringLiteral("date1904"));
                    // One flag for the whole workbook; StoreCell hands it to MomentOfSerial for
                    // each number with a date style.
                    date1904_ = v == u"1" || v == u"true";
                } else if (name == u"sheet") {
                    SheetEntry entry;
                    entry.name = xml.attributes().value(QStringLiteral("name")).toString();
                    // The link to the sheet's file is the “id” attribute that has a namespace.
                    // Matching the local name and the presence of a namespace works whatever
                    // prefix the file declares.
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
        // A workbook without this part leaves targets_ empty, so Read finds no worksheet and
        // reports that.
        Parse(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
                const QXmlStreamAttributes a = xml.attributes();
                // Only worksheet relations are kept; this is what leaves a chart sheet without a
                // target in Read.
                if (!a.value(QStringLiteral("Type")).endsWith(u"/worksheet")) continue;
                QString target = a.value(QStringLiteral("Target")).toString();
                // A target is either absolute within the zip or relative to xl/.
                // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both become
                // "xl/worksheets/sheet1.xml", the form in which entries are looked up.
                target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
                targets_.insert(a.value(QStringLiteral("Id")).toString(), target);
            }
        });
    }

    void ReadSharedStrings() {
        Parse(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& xml) {
            QString current;
            // Phonetic runs (rPh) hold reading aids with text elements of their own; the depth
            // keeps them out of the cell text.
            int phoneticDepth = 0;
            bool inText = false;
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                    case QXmlStreamReader::StartElement:
                        if (xml.name() == u"si")
                            current.clear();
                        else if (xml.name() == u"rPh")
                            ++phoneticDepth;
                        else if (xml.name() == u"t")
                            inText = phoneticDepth == 0;
                        break;
                    case QXmlStreamReader::EndElement:
                        if (xml.name() == u"si") {
                            // Each si adds one entry, even an empty one, because cells refer to
                            // strings by position. Rich text arrives as several t elements,
                            // already joined in current; the length is tested after decoding,
                            // since escapes shrink.
                            strings_.append(DecodeOoxmlEscapes(current));
                            if (strings_.last().size() > kMaxCellText) throw Failure{DamagedText(path_)};
                        } else if (xml.name() == u"rPh")
                            --phoneticDepth;
                        else if (xml.name() == u"t")
                            inText = false;
                        break;
                    case QXmlStreamReader::Characters:
                        if (inText) current += xml.text();
                        // Escapes take seven characters for one: a text past this is past any cell's.
                        if (current.size() > 7 * qsizetype(kMaxCellText)) throw Failure{DamagedText(path_)};
                        break;
                    default:
                        break;
                }
            }
        });
    }

    void ReadStyles() {
        Parse(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader& xml) {
            // Maps the file's own format numbers to whether their code shows a date. It must be
            // filled before the cellXfs entries that look it up, as the order of the elements in
            // the part provides.
            QHash<int, bool> customDate;
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                // xf elements also occur in other blocks, such as cellStyleXfs. Only those inside
                // cellXfs count, because a cell's s attribute is an index into that list.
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
                    // its number. One flag is appended per xf, so dateStyles_[k] belongs to style
                    // k.
                    dateStyles_.append(customDate.contains(id) ? customDate.value(id)
                                                               : IsBuiltInDateFormat(id));
                }
            }
        });
    }

    // "B12" into row 12, column 2; false for a malformed reference.
    static bool ParseReference(QStringView ref, int* row, int* column) {
        // Reading stops after three letters and eight digits, so neither number can overflow; what
        // is left over then fails the length test. "AB3" gives column 1 * 26 + 2 = 28 and row 3.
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
            // row and column outlive the elements, because a file may leave out the r attributes:
            // a row then follows the last one, and a cell takes the next column.
            int row = 0, column = 0;
            QString type, value, inlineText;
            int style = 0;
            enum { None, InValue, InInline } at = None;
            bool inCell = false, formula = false;
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                    case QXmlStreamReader::StartElement: {
                        const QStringView name = xml.name();
                        const QXmlStreamAttributes a = xml.attributes();
                        if (name == u"row") {
                            const QStringView r = a.value(QStringLiteral("r"));
                            // Malformed text converts to 0 and is caught by the range test on the
                            // next line.
                            row = r.isEmpty() ? row + 1 : r.toInt();
                            if (row < 1 || row > WorkbookSheet::MaxRows) throw Failure{DamagedText(path_)};
                            column = 0;
                        } else if (name == u"c") {
                            const QStringView r = a.value(QStringLiteral("r"));
                            if (r.isEmpty()) {
                                ++column;
                            } else if (!ParseReference(r, &row, &column)) {
                                throw Failure{DamagedText(path_)};
                            }
                            // Also catches a cell without a reference that stands before any row,
                            // where row is still 0.
                            if (row < 1 || column < 1 || column > WorkbookSheet::MaxColumns)
                                throw Failure{DamagedText(path_)};
                            // An absent type means a number to StoreCell, and an absent style
                            // converts to 0, the first entry of cellXfs.
                            type = a.value(QStringLiteral("t")).toString();
                            style = a.value(QStringLiteral("s")).toInt();
                            value.clear();
                            inlineText.clear();
                            inCell = true;
                            formula = false;
                        } else if (inCell && name == u"f") {
                            formula = true;
                        } else if (inCell && name == u"v") {
                            at = InValue;
                        } else if (inCell && name == u"t") {
                            at = InInline;
                        }
                        break;
                    }
                    case QXmlStreamReader::Characters:
                        // The parser may deliver one text in several pieces, and inline rich text
                        // has several t elements, so the pieces are appended. Formula source is
                        // dropped, as at stays None inside f.
                        if (at == InValue)
                            value += xml.text();
                        else if (at == InInline)
                            inlineText += xml.text();
                        // Checked as the text grows, so an overlong one is refused before it is
                        // held in full; the factor 7 leaves room for escapes, as in the shared
                        // strings.
                        if (value.size() > 7 * qsizetype(kMaxCellText) ||
                            inlineText.size() > 7 * qsizetype(kMaxCellText))
                            throw Failure{DamagedText(path_)};
                        break;
                    case QXmlStreamReader::EndElement:
                        if (xml.name() == u"v" || xml.name() == u"t") {
                            at = None;
                        } else if (xml.name() == u"c" && inCell) {
                            inCell = false;
                            // The cell is stored only at its end tag, when the value and the
                            // presence of a formula are both known.
                            StoreCell(sheet, row, column, type, style, value, inlineText, formula);
                        }
                        break;
                    default:
                        break;
                }
            }
        });
        if (!found) throw Failure{DamagedText(path_)};
    }

    void StoreCell(WorkbookSheet& sheet, int row, int column, const QString& type, int style,
                   const QString& value, const QString& inlineText, bool formula) {
        SheetCell cell;
        // A formula keeps the result the file stores; without one the cell is marked, not passed over.
        cell.formula = formula;
        // str and inlineStr are excepted because an empty text is a legitimate result for them;
        // for the other types no value means the file stores no result.
        if (formula && value.isEmpty() && type != u"inlineStr" && type != u"str") {
            Store(sheet, row, column, cell);
            return;
        }
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (value.isEmpty()) return;
            // An index outside the shared strings means the parts do not fit together. The read
            // fails instead of leaving a gap the user would not notice.
            if (!ok || index < 0 || index >= strings_.size()) throw Failure{DamagedText(path_)};
            cell.kind = CellKind::Text;
            cell.text = strings_[index];
        } else if (type == u"inlineStr") {
            cell.kind = CellKind::Text;
            cell.text = DecodeOoxmlEscapes(inlineText);
        } else if (type == u"str") {
            cell.kind = CellKind::Text;
            cell.text = DecodeOoxmlEscapes(value);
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
            // A value that does not parse as date and time is tried as a date alone, set at
            // midnight, which Text() then shows without a time.
            if (!cell.moment.isValid())
                cell.moment = QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0));
            if (!cell.moment.isValid()) throw Failure{DamagedText(path_)};
            cell.kind = CellKind::Date;
        } else {
            if (value.isEmpty()) return;  // a formatted empty cell
            bool ok = false;
            cell.number = value.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(cell.number)) throw Failure{DamagedText(path_)};
            cell.kind = CellKind::Number;
            // Excel stores dates as plain numbers, and only the style tells them apart. A serial
            // that MomentOfSerial rejects, such as a negative one, stays a number.
            if (style >= 0 && style < dateStyles_.size() && dateStyles_[style]) {
                const QDateTime moment = MomentOfSerial(cell.number, date1904_);
                if (moment.isValid()) {
                    cell.kind = CellKind::Date;
                    cell.moment = moment;
                }
            }
        }
        if (cell.kind == CellKind::Text && cell.text.size() > kMaxCellText) throw Failure{DamagedText(path_)};
        Store(sheet, row, column, cell);
    }

    void Store(WorkbookSheet& sheet, int row, int column, const SheetCell& cell) {
        if (cell.IsEmpty()) return;
        // Counts non-empty cells over the sheets kept, not per sheet, so the limit bounds the
        // memory of the entire read.
        if (++cellCount_ > kMaxCells) throw Failure{TooLargeText(path_)};
        sheet.SetCell(row, column, cell);
    }

    QString path_;
    zip_t* zip_;
    SheetChoice choice_;
    bool date1904_ = false;
    QVector<SheetEntry> sheetEntries_;
    QHash<QString, QString> targets_;
    QStringList strings_;
    QVector<bool> dateStyles_;
    qint64 cellCount_ = 0;
};

WorkbookReadResult ReadXlsx(const QString& path, const SheetChoice& choice) {
    WorkbookReadResult result;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        // Existence was tested by ReadChosenSheets, so what is not a fault in the zip structure is
        // reported as a file that cannot be opened.
        result.error = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS ? DamagedText(path) : LockedText(path);
        return result;
    }
    // Closes the archive without writing anything back. Declared outside the try block, it
    // outlives the reader that uses the archive.
    std::unique_ptr<zip_t, decltype(&zip_discard)> holder(archive, zip_discard);
    try {
        XlsxReader reader(path, archive, choice);
        // The workbook is assigned only once Read has finished, so a failure partway leaves the
        // result without cells.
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

QString BiffFailureText(BiffStatus status, const QString& path) {
    // Called for failures only; the Ok case is listed so that the switch covers it, and it shares
    // the general text.
    switch (status) {
        case BiffStatus::NotBiff8:
            return OldFormatText(path);
        case BiffStatus::Encrypted:
            return EncryptedText(path);
        case BiffStatus::TooLarge:
            return TooLargeText(path);
        case BiffStatus::Ok:
        case BiffStatus::Damaged:
            break;
    }
    return DamagedText(path);
}

// Our own reading of the file's records, for what FreeXL cannot give.
BiffReadResult ReadBiff(const QString& path, const SheetChoice& choice) {
    QFile file(path);
    BiffReadResult result;
    if (!file.open(QIODevice::ReadOnly)) return result;
    // Tested before readAll, which would bring the whole file into memory.
    if (file.size() > kMaxEntryBytes) {
        result.status = BiffStatus::TooLarge;
        return result;
    }
    const QByteArray bytes = file.readAll();
    return ReadBiffWorkbook(
        bytes, [&](const QString& name, int position) { return choice.Keeps(name, position); }, kMaxCells);
}

// FreeXL's cells of the chosen sheets; false with the message when it fails. noHandle: FreeXL answered
// success without a workbook, which it does for some sound files it cannot parse.
bool ReadWithFreeXl(const QString& path, const SheetChoice& choice, WorkbookReadResult& result,
                    bool* noHandle) {
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    std::unique_ptr<const void, int (*)(const void*)> holder(
        handle, [](const void* h) { return h ? freexl_close(h) : 0; });
    *noHandle = opened == FREEXL_OK && !handle;
    if (opened != FREEXL_OK || !handle) {
        // The file was found and opened shortly before, so “not found” from FreeXL is reported as
        // a file in use. A compound file without a workbook stream, such as another kind of
        // document, is named as no workbook.
        result.error = opened == FREEXL_FILE_NOT_FOUND            ? LockedText(path)
                       : opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? ForeignText(path)
                                                                  : DamagedText(path);
        return false;
    }
    unsigned int info = 0;
    // FreeXL can open a password-protected file without giving usable content, so this is asked
    // before any cell is read.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        result.error = EncryptedText(path);
        return false;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0) {
        result.error = NoSheetText(path);
        return false;
    }
    qint64 cells = 0;
    for (unsigned short s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK) {
            result.error = DamagedText(path);
            return false;
        }
        WorkbookSheet sheet(QString::fromUtf8(name ? name : ""));
        if (!choice.Keeps(sheet.Name(), s)) continue;
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK) {
            result.error = DamagedText(path);
            return false;
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            result.error = DamagedText(path);
            return false;
        }
        rows = std::min<unsigned int>(rows, WorkbookSheet::MaxRows);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns && c < WorkbookSheet::MaxColumns; ++c) {
                FreeXL_CellValue value;
                // A cell FreeXL cannot deliver is skipped and does not fail the sheet.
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
                    // FreeXL hands dates over as text, which is parsed back here; one that does
                    // not parse is dropped after the switch.
                    case FREEXL_CELL_DATE:
                        cell.kind = CellKind::Date;
                        cell.moment = QDateTime(QDate::fromString(QString::fromLatin1(value.value.text_value),
                                                                  QStringLiteral("yyyy-MM-dd")),
                                                QTime(0, 0));
                        break;
                    case FREEXL_CELL_DATETIME:
                        cell.kind = CellKind::Date;
                        cell.moment = QDateTime::fromString(QString::fromLatin1(value.value.text_value),
                                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        break;
                    // A time without a date has no moment to hold, so it stays the text FreeXL
                    // gives.
                    case FREEXL_CELL_TIME:
                        cell.kind = CellKind::Text;
                        cell.text = QString::fromLatin1(value.value.text_value);
                        break;
                    default:
                        // Continues the column loop, not the switch, so null cells and other types
                        // store nothing.
                        continue;
                }
                if (cell.kind == CellKind::Date && !cell.moment.isValid()) continue;
                if (cell.kind == CellKind::Text && cell.text.size() > kMaxCellText) {
                    result.error = DamagedText(path);
                    return false;
                }
                if (cell.IsEmpty()) continue;
                if (++cells > kMaxCells) {
                    result.error = TooLargeText(path);
                    return false;
                }
                // FreeXL counts rows and columns from 0 and the sheet from 1: r = 0, c = 2 is
                // stored as row 1, column 3.
                sheet.SetCell(int(r) + 1, int(c) + 1, cell);
            }
        }
        result.workbook.sheets.append(std::move(sheet));
    }
    return true;
}

WorkbookReadResult ReadXls(const QString& path, const SheetChoice& choice) {
    WorkbookReadResult result;
    bool noHandle = false;
    const bool freeXlRead = ReadWithFreeXl(path, choice, result, &noHandle);
    // A real FreeXL failure is final, and its message stands. Only a success without a handle goes
    // on to the second reading.
    if (!freeXlRead && !noHandle) return result;
    // FreeXL passes formula cells over; our reading of the records gives the results the file stores.
    // Where FreeXL fails without a workbook, that reading is the whole workbook.
    const BiffReadResult own = ReadBiff(path, choice);
    if (!freeXlRead) {
        if (own.status != BiffStatus::Ok) {
            result.error = BiffFailureText(own.status, path);
            return result;
        }
        // When a sheet was asked for by name, an empty list is not an error here; ReadWorkbook
        // replies with the message that names the sheet.
        if (own.workbook.sheets.isEmpty() && choice.which != SheetChoice::ByName) {
            result.error = NoSheetText(path);
            return result;
        }
        // Removes the message ReadWithFreeXl left when it returned without a handle, as the read
        // has succeeded after all.
        result.error.clear();
        result.workbook = own.workbook;
        result.ok = true;
        return result;
    }
    if (own.status == BiffStatus::Ok) {
        // FreeXL's sheets stay the base, and only formula cells are laid over them, matched by
        // sheet name. If FreeXL filled A1 and A2 and the records hold a formula in A3, the merged
        // sheet has all three and its used range grows to row 3.
        for (WorkbookSheet& sheet : result.workbook.sheets) {
            const WorkbookSheet* records = own.workbook.SheetNamed(sheet.Name());
            if (!records) continue;
            records->ForEachCell([&](int row, int column, const SheetCell& cell) {
                if (cell.formula) sheet.SetCell(row, column, cell);
            });
        }
    } else if (own.status != BiffStatus::NotBiff8) {
        // Older files are FreeXL's alone; a BIFF8 file whose records do not read is damaged.
        result.error = BiffFailureText(own.status, path);
        // Drops the cells FreeXL delivered, so a failed result does not carry part of a workbook.
        result.workbook = {};
        return result;
    }
    result.ok = true;
    return result;
}

// An encrypted .xlsx is a compound file holding the encrypted package; its directory names the streams.
bool IsEncryptedPackage(QFile& file) {
    // The caller has already read the first eight bytes for the format, so the search must go back
    // to the start. It covers the first 4 MiB.
    file.seek(0);
    const QByteArray head = file.read(4 << 20);
    const QString name = QStringLiteral("EncryptedPackage");
    // The directory stores names as UTF-16, two bytes per character, so the 16-character name is
    // searched as a pattern of 32 bytes.
    const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    return head.contains(utf16);
}

}  // namespace

QString NoSheetNamedText(const QString& name) {
    return QStringLiteral("EXCEL文档中没有名为“%1”的工作表！").arg(name);
}

QString DecodeOoxmlEscapes(const QString& text) {
    // Most texts hold no escape and return here without a copy being built character by character.
    if (!text.contains(QStringLiteral("_x"))) return text;
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is _x, four hex digits and _, so "_x000D_" becomes a carriage return. The test
        // i + 6 < size covers the furthest index read.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && hex(text[i + 2]) &&
            hex(text[i + 3]) && hex(text[i + 4]) && hex(text[i + 5]) && text[i + 6] == u'_') {
            out.append(QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16))));
            // Skips the rest of the escape, and the decoded character is not examined again:
            // "_x005F_x000D_" gives "_" followed by the plain text "x000D_", which is how a
            // literal "_x000D_" is written.
            i += 6;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

static WorkbookReadResult ReadChosenSheets(const QString& path, const SheetChoice& choice) {
    WorkbookReadResult result;
    QFileInfo info(path);
    // The order gives the most exact message: missing first, then a folder or an unreadable file,
    // and only then the content.
    if (path.trimmed().isEmpty() || !info.exists()) {
        result.error = MissingText(path);
        return result;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        result.error = LockedText(path);
        return result;
    }
    // An empty or very short file matches neither signature and is reported as no workbook.
    switch (DetectWorkbookFormat(file.read(8))) {
        case WorkbookFormat::Xlsx:
            file.close();
            return ReadXlsx(path, choice);
        case WorkbookFormat::Xls:
            // An encrypted .xlsx carries the same signature as an .xls, so it has to be told apart
            // before FreeXL gets it.
            if (IsEncryptedPackage(file)) {
                result.error = EncryptedText(path);
                return result;
            }
            file.close();
            return ReadXls(path, choice);
        case WorkbookFormat::Unknown:
            break;
    }
    result.error = ForeignText(path);
    return result;
}

WorkbookReadResult ReadWorkbook(const QString& path, const SheetChoice& choice) {
    WorkbookReadResult result = ReadChosenSheets(path, choice);
    // The readers treat a name without a match as success with no sheets. It becomes an error
    // here, once for both formats.
    if (result.ok && choice.which == SheetChoice::ByName && result.workbook.sheets.isEmpty()) {
        result.ok = false;
        result.error = NoSheetNamedText(choice.name);
    }
    return result;
}

namespace {

// Whether an XML part is whole: every element closed, nothing cut off. A scan of the tags, far quicker than
// parsing a sheet of 100,000 rows again; the zip layer has checked the bytes against their checksum.
bool XmlIsWhole(QIODevice& device) {
    // The state, the depth and the previous character live outside the read loop, so a tag may be
    // split between two blocks of the buffer.
    enum { Text, TagStart, InTag, InQuote, Declaration } state = Text;
    qint64 depth = 0;
    bool closing = false, seen = false;
    char quote = 0, previous = 0;
    char buffer[65536];
    for (qint64 n; (n = device.read(buffer, sizeof buffer)) > 0;) {
        for (qint64 i = 0; i < n; ++i) {
            const char c = buffer[i];
            switch (state) {
                case Text:
                    if (c == '<') state = TagStart;
                    break;
                case TagStart:
                    // The character after “<” decides the kind of tag: “/” closes an element,
                    // while “?” and “!” start parts that do not count towards the depth.
                    closing = c == '/';
                    state = c == '?' || c == '!' ? Declaration : InTag;
                    previous = c;
                    break;
                case InTag:
                    if (c == '"' || c == '\'') {
                        quote = c;
                        state = InQuote;
                    } else if (c == '>') {
                        // More closing tags than open elements means the structure is broken, so
                        // the scan stops at once.
                        if (closing && --depth < 0) return false;
                        // A “/” just before “>” marks an element that closes itself. In
                        // <a><b/></a> the depth goes to 1, stays 1 at b and returns to 0.
                        if (!closing && previous != '/') ++depth;
                        seen = true;
                        state = Text;
                    }
                    previous = c;
                    break;
                // A “>” within an attribute value must not end the tag. previous is left alone
                // here, so in <a b="c/"> the slash inside the quotes is not taken for a
                // self-closing element.
                case InQuote:
                    if (c == quote) state = InTag;
                    break;
                case Declaration:
                    if (c == '>') state = Text;
                    break;
            }
        }
    }
    // A file cut inside a tag ends in another state, one cut between tags ends with depth above 0,
    // and an empty one has seen no element. A read error also ends the loop, so callers still have
    // to ask the device.
    return state == Text && depth == 0 && seen;
}

}  // namespace

// Returns an empty string when no damage was found, otherwise the message to show; the first bad
// entry ends the check.
QString WorkbookFileDamage(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) return DamagedText(path);
    std::unique_ptr<zip_t, decltype(&zip_discard)> holder(archive, zip_discard);
    if (zip_name_locate(archive, "xl/workbook.xml", 0) < 0) return DamagedText(path);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Goes through the whole archive, not just the sheets, because a damaged style or image part
    // counts as damage to the workbook too.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file) return DamagedText(path);
        const QString name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        ZipEntryDevice device(file);
        if (name.endsWith(QStringLiteral(".xml")) || name.endsWith(QStringLiteral(".rels"))) {
            if (!XmlIsWhole(device)) return DamagedText(path);
        } else {
            // The content is discarded: reading to the end is what makes the zip layer inflate the
            // entry and compare its checksum.
            char buffer[65536];
            while (device.read(buffer, sizeof buffer) > 0) {
            }
        }
        // Asked after the entry has been read, since the device records a failure only while
        // delivering data.
        if (device.Failed() || device.TooLarge()) return DamagedText(path);
    }
    return {};
}

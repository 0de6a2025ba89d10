#include "BiffRecords.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

struct BiffFailure {
    BiffStatus status;
};

[[noreturn]] void Fail(BiffStatus status = BiffStatus::Damaged) { throw BiffFailure{status}; }

quint16 U16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const char* p) { return qFromLittleEndian<quint32>(p); }
double F64(const char* p) { return qFromLittleEndian<double>(p); }

// ---------------------------------------------------------------- compound file

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;

class CompoundFile {
  public:
    explicit CompoundFile(const QByteArray& bytes) : bytes_(bytes) {
        if (bytes_.size() < 512 || !bytes_.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            Fail();
        const char* h = bytes_.constData();
        const int shift = U16(h + 0x1E);
        const int miniShift = U16(h + 0x20);
        if (shift != 9 && shift != 12) Fail();
        if (miniShift != 6) Fail();
        sectorSize_ = 1 << shift;
        miniCutoff_ = U32(h + 0x38);
        const quint32 fatSectors = U32(h + 0x2C);
        const quint32 firstDirectory = U32(h + 0x30);
        const quint32 firstMiniFat = U32(h + 0x3C);
        quint32 difatSector = U32(h + 0x44);
        const quint32 difatCount = U32(h + 0x48);
        const qint64 sectorCount = (bytes_.size() + sectorSize_ - 1) / sectorSize_;
        if (fatSectors > sectorCount) Fail();

        // The sectors of the FAT: 109 in the header, the rest in the DIFAT chain.
        QVector<quint32> fatList;
        for (int i = 0; i < 109 && quint32(fatList.size()) < fatSectors; ++i)
            fatList.append(U32(h + 0x4C + 4 * i));
        for (quint32 n = 0; n < difatCount && quint32(fatList.size()) < fatSectors; ++n) {
            const char* sector = Sector(difatSector);
            const int perSector = sectorSize_ / 4 - 1;
            for (int i = 0; i < perSector && quint32(fatList.size()) < fatSectors; ++i)
                fatList.append(U32(sector + 4 * i));
            difatSector = U32(sector + 4 * perSector);
        }
        for (quint32 s : fatList) {
            const char* sector = Sector(s);
            for (int i = 0; i < sectorSize_ / 4; ++i) fat_.append(U32(sector + 4 * i));
        }
        const QByteArray directory = Chain(firstDirectory, fat_, -1, false);
        for (int at = 0; at + 128 <= directory.size(); at += 128) {
            const char* e = directory.constData() + at;
            Entry entry;
            const int nameBytes = std::min<int>(U16(e + 0x40), 64);
            entry.name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(e), std::max(0, nameBytes / 2 - 1));
            entry.type = quint8(e[0x42]);
            entry.start = U32(e + 0x74);
            entry.size = U32(e + 0x78);
            entries_.append(entry);
        }
        if (entries_.isEmpty() || entries_[0].type != 5) Fail();
        if (firstMiniFat != kEndOfChain && firstMiniFat != kFreeSector) {
            const QByteArray miniFat = Chain(firstMiniFat, fat_, -1, false);
            for (int i = 0; i + 4 <= miniFat.size(); i += 4) miniFat_.append(U32(miniFat.constData() + i));
            miniStream_ = Chain(entries_[0].start, fat_, entries_[0].size, false);
        }
    }

    // The stream of that name, compared without regard to case; false when there is none.
    bool Stream(const QString& name, QByteArray* stream) const {
        for (const Entry& entry : entries_) {
            if (entry.type != 2 || entry.name.compare(name, Qt::CaseInsensitive) != 0) continue;
            *stream = entry.size < miniCutoff_ ? Chain(entry.start, miniFat_, entry.size, true)
                                               : Chain(entry.start, fat_, entry.size, false);
            return true;
        }
        return false;
    }

  private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint32 size = 0;
    };

    const char* Sector(quint32 n) const {
        const qint64 at = (qint64(n) + 1) * sectorSize_;
        if (n >= 0xFFFFFFFA || at + sectorSize_ > bytes_.size()) Fail();
        return bytes_.constData() + at;
    }

    // Follows a chain of sectors (or mini sectors); a loop or a chain off the file is damage.
    QByteArray Chain(quint32 start, const QVector<quint32>& table, qint64 size, bool mini) const {
        QByteArray out;
        const int unit = mini ? 64 : sectorSize_;
        QSet<quint32> seen;
        for (quint32 s = start; s != kEndOfChain && (size < 0 || out.size() < size);) {
            if (s >= quint32(table.size()) || seen.contains(s)) Fail();
            seen.insert(s);
            if (mini) {
                const qint64 at = qint64(s) * 64;
                if (at + 64 > miniStream_.size()) Fail();
                out.append(miniStream_.constData() + at, 64);
            } else {
                out.append(Sector(s), unit);
            }
            s = table[s];
        }
        if (size >= 0) {
            if (out.size() < size) Fail();
            out.truncate(size);
        }
        return out;
    }

    const QByteArray& bytes_;
    int sectorSize_ = 512;
    quint32 miniCutoff_ = 4096;
    QVector<quint32> fat_, miniFat_;
    QByteArray miniStream_;
    QVector<Entry> entries_;
};

// ---------------------------------------------------------------- records

// One record with the CONTINUE records after it: a reader that crosses from one piece to the next the
// way BIFF8 strings do (the characters go on after a fresh flags byte).
class RecordReader {
  public:
    QVector<QByteArray> pieces;

    bool AtEnd() const { return piece_ >= pieces.size() || (piece_ == pieces.size() - 1 && at_ >= Size()); }
    int Left() const { return piece_ < pieces.size() ? Size() - at_ : 0; }

    void Need(int n) {
        while (piece_ < pieces.size() && at_ >= Size() && piece_ + 1 < pieces.size()) {
            ++piece_;
            at_ = 0;
        }
        if (piece_ >= pieces.size() || at_ + n > Size()) Fail();
    }
    quint8 Byte() {
        Need(1);
        return quint8(pieces[piece_][at_++]);
    }
    quint16 Word() {
        Need(2);
        const quint16 v = U16(pieces[piece_].constData() + at_);
        at_ += 2;
        return v;
    }
    quint32 Long() {
        Need(4);
        const quint32 v = U32(pieces[piece_].constData() + at_);
        at_ += 4;
        return v;
    }
    void Skip(qint64 n) {
        while (n > 0) {
            Need(1);
            const int step = int(std::min<qint64>(n, Size() - at_));
            at_ += step;
            n -= step;
        }
    }

    // An XLUnicodeString body: the characters after the count (count16 or count8 read by the caller).
    QString String(int characters) {
        const quint8 flags = Byte();
        if (flags & 0xF2) Fail();
        int runs = 0;
        qint64 extra = 0;
        if (flags & 0x08) runs = Word();
        if (flags & 0x04) extra = Long();
        bool wide = flags & 0x01;
        QString text;
        text.reserve(characters);
        while (text.size() < characters) {
            if (at_ >= Size()) {
                // The characters go on in the next piece, which starts with its own flags byte.
                if (piece_ + 1 >= pieces.size()) Fail();
                ++piece_;
                at_ = 0;
                wide = Byte() & 0x01;
                continue;
            }
            const int want = characters - int(text.size());
            const char* p = pieces[piece_].constData() + at_;
            if (wide) {
                const int n = std::min(want, (Size() - at_) / 2);
                if (n == 0) Fail();
                text.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n));
                at_ += 2 * n;
            } else {
                const int n = std::min(want, Size() - at_);
                text.append(QString::fromLatin1(p, n));
                at_ += n;
            }
        }
        Skip(qint64(runs) * 4 + extra);
        return text;
    }

  private:
    int Size() const { return int(pieces[piece_].size()); }
    int piece_ = 0;
    int at_ = 0;
};

constexpr quint16 kBof = 0x0809, kEof = 0x000A, kContinue = 0x003C, kFilePass = 0x002F, kDateMode = 0x0022,
                  kFormat = 0x041E, kXf = 0x00E0, kBoundSheet = 0x0085, kSst = 0x00FC, kLabelSst = 0x00FD,
                  kLabel = 0x0204, kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kBoolErr = 0x0205,
                  kFormula = 0x0006, kString = 0x0207;

// The Excel limit of a cell's text; a longer one is no workbook Excel or LibreOffice wrote.
constexpr int kMaxCellText = 32767;

double RkValue(quint32 rk) {
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString ErrorText(quint8 code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        default:
            return QStringLiteral("#N/A");
    }
}

class BiffParser {
  public:
    BiffParser(const QByteArray& stream, qint64 maxCells) : stream_(stream), maxCells_(maxCells) {}

    Workbook Read(const std::function<bool(const QString&, int)>& keep) {
        Seek(0);
        RecordReader record;
        quint16 type = Next(&record);
        if (type != kBof) Fail();
        if (record.Word() != 0x0600) Fail(BiffStatus::NotBiff8);
        struct Bound {
            quint32 offset;
            QString name;
        };
        QVector<Bound> sheets;
        while ((type = Next(&record)) != kEof) {
            switch (type) {
                case kFilePass:
                    Fail(BiffStatus::Encrypted);
                case kDateMode:
                    date1904_ = record.Word() == 1;
                    break;
                case kFormat: {
                    const int id = record.Word();
                    const int characters = record.Word();
                    customDate_.insert(id, IsDateFormatCode(record.String(characters)));
                    break;
                }
                case kXf:
                    record.Skip(2);
                    xfFormats_.append(record.Word());
                    break;
                case kBoundSheet: {
                    const quint32 offset = record.Long();
                    record.Skip(1);
                    const quint8 kind = record.Byte();
                    const int characters = record.Byte();
                    const QString name = record.String(characters);
                    if (kind == 0) sheets.append({offset, name});
                    break;
                }
                case kSst:
                    ReadSharedStrings(record);
                    break;
                default:
                    break;
            }
        }
        Workbook workbook;
        for (int i = 0; i < sheets.size(); ++i) {
            if (!keep(sheets[i].name, i)) continue;
            WorkbookSheet sheet(sheets[i].name);
            ReadSheet(sheets[i].offset, sheet);
            workbook.sheets.append(std::move(sheet));
        }
        return workbook;
    }

  private:
    void Seek(qint64 at) {
        if (at < 0 || at > stream_.size()) Fail();
        at_ = at;
    }

    // The next record with its CONTINUE pieces; the end of the stream is damage.
    quint16 Next(RecordReader* record) {
        auto header = [&](quint16* type, quint16* length) {
            if (at_ + 4 > stream_.size()) Fail();
            *type = U16(stream_.constData() + at_);
            *length = U16(stream_.constData() + at_ + 2);
            if (at_ + 4 + *length > stream_.size()) Fail();
        };
        quint16 type, length;
        header(&type, &length);
        *record = RecordReader();
        record->pieces.append(stream_.mid(at_ + 4, length));
        at_ += 4 + length;
        while (at_ + 4 <= stream_.size() && U16(stream_.constData() + at_) == kContinue) {
            quint16 t, l;
            header(&t, &l);
            record->pieces.append(stream_.mid(at_ + 4, l));
            at_ += 4 + l;
        }
        return type;
    }

    void ReadSharedStrings(RecordReader& record) {
        record.Skip(4);
        const quint32 unique = record.Long();
        // Each string takes three bytes at least: a count past the record's size is damage.
        qint64 bytes = 0;
        for (const QByteArray& piece : record.pieces) bytes += piece.size();
        if (qint64(unique) * 3 > bytes + 3) Fail();
        strings_.reserve(int(unique));
        for (quint32 i = 0; i < unique && !record.AtEnd(); ++i) {
            const int characters = record.Word();
            if (characters > kMaxCellText) Fail();
            strings_.append(record.String(characters));
        }
    }

    bool IsDateStyle(int xf) const {
        if (xf < 0 || xf >= xfFormats_.size()) return false;
        const int id = xfFormats_[xf];
        return customDate_.contains(id) ? customDate_.value(id) : IsBuiltInDateFormat(id);
    }

    void StoreNumber(WorkbookSheet& sheet, int row, int column, int xf, double value, bool formula) {
        SheetCell cell;
        cell.formula = formula;
        cell.kind = CellKind::Number;
        cell.number = value;
        if (!std::isfinite(value)) Fail();
        if (IsDateStyle(xf)) {
            const QDateTime moment = MomentOfSerial(value, date1904_);
            if (moment.isValid()) {
                cell.kind = CellKind::Date;
                cell.moment = moment;
            }
        }
        Store(sheet, row, column, cell);
    }

    void Store(WorkbookSheet& sheet, int row, int column, const SheetCell& cell) {
        if (cell.IsEmpty()) return;
        if (++cells_ > maxCells_) Fail(BiffStatus::TooLarge);
        sheet.SetCell(row + 1, column + 1, cell);
    }

    void ReadSheet(quint32 offset, WorkbookSheet& sheet) {
        Seek(offset);
        RecordReader record;
        if (Next(&record) != kBof) Fail();
        int depth = 1;  // an embedded chart brings its own BOF ... EOF
        // A string formula's result follows in the next STRING record.
        int pendingRow = -1, pendingColumn = -1;
        while (depth > 0) {
            const quint16 type = Next(&record);
            if (pendingRow >= 0 && type != kString) {
                // A string result the file does not give: the cell holds a formula without its value.
                SheetCell cell;
                cell.formula = true;
                Store(sheet, pendingRow, pendingColumn, cell);
                pendingRow = -1;
            }
            if (type == kBof) {
                ++depth;
                continue;
            }
            if (type == kEof) {
                --depth;
                continue;
            }
            if (depth > 1) continue;
            switch (type) {
                case kLabelSst: {
                    const int row = record.Word(), column = record.Word();
                    record.Skip(2);
                    const quint32 index = record.Long();
                    if (index >= quint32(strings_.size())) Fail();
                    SheetCell cell;
                    cell.kind = CellKind::Text;
                    cell.text = strings_[int(index)];
                    Store(sheet, row, column, cell);
                    break;
                }
                case kLabel: {
                    const int row = record.Word(), column = record.Word();
                    record.Skip(2);
                    const int characters = record.Word();
                    if (characters > kMaxCellText) Fail();
                    SheetCell cell;
                    cell.kind = CellKind::Text;
                    cell.text = record.String(characters);
                    Store(sheet, row, column, cell);
                    break;
                }
                case kNumber: {
                    const int row = record.Word(), column = record.Word(), xf = record.Word();
                    const quint32 low = record.Long(), high = record.Long();
                    char bytes[8];
                    qToLittleEndian(low, bytes);
                    qToLittleEndian(high, bytes + 4);
                    StoreNumber(sheet, row, column, xf, F64(bytes), false);
                    break;
                }
                case kRk: {
                    const int row = record.Word(), column = record.Word(), xf = record.Word();
                    StoreNumber(sheet, row, column, xf, RkValue(record.Long()), false);
                    break;
                }
                case kMulRk: {
                    const int row = record.Word();
                    int column = record.Word();
                    while (record.Left() > 2) {
                        const int xf = record.Word();
                        StoreNumber(sheet, row, column++, xf, RkValue(record.Long()), false);
                    }
                    break;
                }
                case kBoolErr: {
                    const int row = record.Word(), column = record.Word();
                    record.Skip(2);
                    const quint8 value = record.Byte();
                    SheetCell cell;
                    if (record.Byte() == 0) {
                        cell.kind = CellKind::Boolean;
                        cell.number = value ? 1 : 0;
                    } else {
                        cell.kind = CellKind::Error;
                        cell.text = ErrorText(value);
                    }
                    Store(sheet, row, column, cell);
                    break;
                }
                case kFormula: {
                    const int row = record.Word(), column = record.Word(), xf = record.Word();
                    char result[8];
                    for (char& b : result) b = char(record.Byte());
                    SheetCell cell;
                    cell.formula = true;
                    if (quint8(result[6]) != 0xFF || quint8(result[7]) != 0xFF) {
                        StoreNumber(sheet, row, column, xf, F64(result), true);
                        break;
                    }
                    switch (quint8(result[0])) {
                        case 0:  // a text, in the STRING record that follows
                            pendingRow = row;
                            pendingColumn = column;
                            continue;
                        case 1:
                            cell.kind = CellKind::Boolean;
                            cell.number = result[2] ? 1 : 0;
                            break;
                        case 2:
                            cell.kind = CellKind::Error;
                            cell.text = ErrorText(quint8(result[2]));
                            break;
                        case 3:  // an empty text
                            cell.kind = CellKind::Text;
                            break;
                        default:
                            break;  // no result the reader knows
                    }
                    Store(sheet, row, column, cell);
                    break;
                }
                case kString: {
                    if (pendingRow < 0) break;
                    const int characters = record.Word();
                    if (characters > kMaxCellText) Fail();
                    SheetCell cell;
                    cell.formula = true;
                    cell.kind = CellKind::Text;
                    cell.text = record.String(characters);
                    Store(sheet, pendingRow, pendingColumn, cell);
                    pendingRow = -1;
                    break;
                }
                default:
                    break;
            }
        }
    }

    const QByteArray& stream_;
    qint64 at_ = 0;
    qint64 maxCells_;
    qint64 cells_ = 0;
    bool date1904_ = false;
    QStringList strings_;
    QVector<int> xfFormats_;
    QHash<int, bool> customDate_;
};

}  // namespace

bool IsDateFormatCode(const QString& code) {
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

bool IsBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

BiffReadResult ReadBiffWorkbook(const QByteArray& file, const std::function<bool(const QString&, int)>& keep,
                                qint64 maxCells) {
    BiffReadResult result;
    try {
        const CompoundFile compound(file);
        QByteArray stream;
        if (!compound.Stream(QStringLiteral("Workbook"), &stream)) {
            result.status =
                compound.Stream(QStringLiteral("Book"), &stream) ? BiffStatus::NotBiff8 : BiffStatus::Damaged;
            return result;
        }
        BiffParser parser(stream, maxCells);
        result.workbook = parser.Read(keep);
        result.status = BiffStatus::Ok;
    } catch (const BiffFailure& failure) {
        result.status = failure.status;
    } catch (const std::bad_alloc&) {
        result.status = BiffStatus::TooLarge;
    }
    return result;
}

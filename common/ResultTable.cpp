/*
 * Keeps a query result in compact form: every cell is a kind and a 64-bit slot inside fixed-size
 * row blocks, while text and blob bytes lie in shared chunks that the slot points into. Filling
 * goes row by row: AppendRow opens a row, then the append calls fill its cells from left to right
 * through Put. Encode turns a QVariant into kind and slot, and ValueAt reverses it. The typed
 * readers convert between kinds and fall back to an empty text, zero, false or NoDate when a cell
 * has no such value.
 */
#include "ResultTable.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Database.h"

// A new block is added whenever the row count is a multiple of kRowsPerBlock, the first row
// included. Its cells start as Null, so columns that get no value before the next AppendRow read
// as null.
void ResultTable::AppendRow() {
    if (rows_ % kRowsPerBlock == 0) {
        RowBlock block;
        block.numbers.assign(size_t(kRowsPerBlock) * columns_, 0);
        block.kinds.assign(size_t(kRowsPerBlock) * columns_, Null);
        blocks_.push_back(std::move(block));
    }
    ++rows_;
    filled_ = 0;
}

void ResultTable::Put(Kind kind, qint64 slot) {
    // Values before the first row or beyond the last column are dropped, so a surplus value cannot
    // spill into a neighbouring cell.
    if (rows_ == 0 || filled_ >= columns_) return;
    RowBlock& block = blocks_.back();
    const size_t cell = Cell(rows_ - 1, filled_++);
    block.kinds[cell] = kind;
    block.numbers[cell] = slot;
}

void ResultTable::AppendReal(double value) {
    qint64 slot;
    // The bit pattern is copied, not converted, so RealAt gets back exactly the same double.
    std::memcpy(&slot, &value, sizeof slot);
    Put(Real, slot);
}

double ResultTable::RealAt(int row, int column) const {
    double value;
    const qint64 slot = Block(row).numbers[Cell(row, column)];
    std::memcpy(&value, &slot, sizeof value);
    return value;
}

// Writes a four-byte length and then the bytes, and returns where they start. The slot holds the
// chunk index in its upper 32 bits and the offset in the lower: chunk 2, offset 10 gives 2 *
// 4294967296 + 10 = 8589934602. An entry never spans two chunks; when it does not fit, the rest of
// the current chunk stays unused.
qint64 ResultTable::Store(const void* bytes, qsizetype size) {
    const qsizetype needed = qsizetype(sizeof(quint32)) + size;
    if (chunkUsed_ + needed > kBytesPerChunk) {
        // A long text gets a chunk of its own size.
        chunks_.push_back(std::make_unique<char[]>(size_t(std::max(needed, kBytesPerChunk))));
        chunkUsed_ = 0;
    }
    char* at = chunks_.back().get() + chunkUsed_;
    const quint32 length = quint32(size);
    // Entries are packed without padding, so the offset may not be aligned for a quint32; memcpy
    // copes with that here and in BytesAt.
    std::memcpy(at, &length, sizeof length);
    if (size > 0) std::memcpy(at + sizeof length, bytes, size_t(size));
    const qint64 slot = (qint64(chunks_.size() - 1) << 32) | qint64(chunkUsed_);
    chunkUsed_ += needed;
    // A chunk that held one long text is full.
    if (needed > kBytesPerChunk) chunkUsed_ = kBytesPerChunk;
    return slot;
}

// Valid for Text and Blob cells alone, since other kinds keep plain numbers in the slot. The view
// points into the chunk without copying and stays good while the table lives, because adding
// chunks moves the pointers to them, not their bytes.
QByteArrayView ResultTable::BytesAt(int row, int column) const {
    const qint64 slot = Block(row).numbers[Cell(row, column)];
    const char* at = chunks_[size_t(slot >> 32)].get() + (slot & 0xffffffff);
    quint32 length;
    std::memcpy(&length, at, sizeof length);
    return QByteArrayView(at + sizeof length, qsizetype(length));
}

// For texts and blobs this already writes into the chunks, so call it once per value to be kept.
void ResultTable::Encode(const QVariant& value, Kind* kind, qint64* slot) {
    *slot = 0;
    if (value.isNull() || !value.isValid()) {
        *kind = Null;
        return;
    }
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            *kind = Integer;
            *slot = value.toLongLong();
            return;
        case QMetaType::ULongLong:
            *kind = Integer;
            *slot = qint64(value.toULongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            *kind = Real;
            std::memcpy(slot, &d, sizeof d);
            return;
        }
        case QMetaType::Bool:
            *kind = Bool;
            *slot = value.toBool() ? 1 : 0;
            return;
        case QMetaType::QDate:
            *kind = Date;
            *slot = value.toDate().toJulianDay();
            return;
        // Held as milliseconds counted from Julian day 0, from the date and clock time as they
        // read; the time zone is not kept. 2024-01-01 01:00 is day 2460311, so 2460311 * 86400000
        // + 3600000 = 212570874000000.
        case QMetaType::QDateTime: {
            const QDateTime m = value.toDateTime();
            *kind = DateTime;
            *slot = m.date().toJulianDay() * 86400000 + m.time().msecsSinceStartOfDay();
            return;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            *kind = Blob;
            *slot = Store(bytes.constData(), bytes.size());
            return;
        }
        // Strings land here, and so does any type without a case above, kept as its text form in
        // UTF-8.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            *kind = Text;
            *slot = Store(utf8.constData(), utf8.size());
            return;
        }
    }
}

void ResultTable::AppendValue(const QVariant& value) {
    Kind kind;
    qint64 slot;
    Encode(value, &kind, &slot);
    Put(kind, slot);
}

// Positions out of range are ignored. A replaced text is not overwritten: the new one is added to
// the chunks and the old bytes stay there unreferenced.
void ResultTable::Set(int row, int column, const QVariant& value) {
    if (!InRange(row, column)) return;
    Kind kind;
    qint64 slot;
    Encode(value, &kind, &slot);
    RowBlock& block = blocks_[size_t(row / kRowsPerBlock)];
    block.kinds[Cell(row, column)] = kind;
    block.numbers[Cell(row, column)] = slot;
}

// Copies one row, keeping the kinds. Text and blob bytes are stored anew, as the other table's
// slots refer to its own chunks. When the column counts differ, surplus source columns are left
// out and missing ones stay Null.
void ResultTable::AppendRowOf(const ResultTable& other, int row) {
    AppendRow();
    const int columns = std::min(columns_, other.columns_);
    for (int column = 0; column < columns; ++column) {
        const Kind kind = other.KindAt(row, column);
        if (kind == Text || kind == Blob) {
            const QByteArrayView bytes = other.BytesAt(row, column);
            Put(kind, Store(bytes.data(), bytes.size()));
        } else {
            // Numbers, flags and dates live in the slot itself.
            Put(kind, kind == Null ? 0 : other.IntegerAt(row, column));
        }
    }
}

void ReleaseFreedHeap() {
#ifdef __GLIBC__
    // Asks glibc to hand free heap pages back to the system; with other C libraries the function
    // does nothing.
    malloc_trim(0);
#endif
}

// The type may come back wider than it went in: an int 5 returns as qlonglong, a float as double.
// Out of range gives an invalid QVariant, the same as a Null cell.
QVariant ResultTable::ValueAt(int row, int column) const {
    if (!InRange(row, column)) return {};
    const qint64 slot = Block(row).numbers[Cell(row, column)];
    switch (KindAt(row, column)) {
        case Null:
            return {};
        case Integer:
            return QVariant(qlonglong(slot));
        case Real:
            return QVariant(RealAt(row, column));
        case Text: {
            const QByteArrayView bytes = BytesAt(row, column);
            return QVariant(QString::fromUtf8(bytes.data(), bytes.size()));
        }
        case Blob: {
            const QByteArrayView bytes = BytesAt(row, column);
            return QVariant(QByteArray(bytes.data(), bytes.size()));
        }
        case Bool:
            return QVariant(slot != 0);
        case Date:
            return QVariant(QDate::fromJulianDay(slot));
        case DateTime:
            return QVariant(QDateTime(QDate::fromJulianDay(slot / 86400000),
                                      QTime::fromMSecsSinceStartOfDay(int(slot % 86400000))));
    }
    return {};
}

QString ResultTable::TextOf(int row, int column) const {
    switch (KindAt(row, column)) {
        case Null:
            return {};
        case Text: {
            const QByteArrayView bytes = BytesAt(row, column);
            return QString::fromUtf8(bytes.data(), bytes.size());
        }
        case Integer:
            return QString::number(IntegerAt(row, column));
        case Real:
            // Fifteen digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
            return QString::number(RealAt(row, column), 'g', 15);
        case DateTime:
            return ValueAt(row, column).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Date:
            return ValueAt(row, column).toDate().toString(QStringLiteral("yyyy-MM-dd"));
        default:
            return ValueAt(row, column).toString();
    }
}

double ResultTable::RealOf(int row, int column) const {
    switch (KindAt(row, column)) {
        case Null:
            return 0.0;
        case Real:
            return RealAt(row, column);
        case Integer:
            return double(IntegerAt(row, column));
        default: {
            bool ok = false;
            const double d = ValueAt(row, column).toDouble(&ok);
            return ok ? d : 0.0;
        }
    }
}

// Text that is no whole number is tried again as a double and cut towards zero: "12.7" gives 12,
// "abc" gives 0.
qint64 ResultTable::LongOf(int row, int column) const {
    switch (KindAt(row, column)) {
        case Null:
            return 0;
        case Integer:
            return IntegerAt(row, column);
        default: {
            const QVariant v = ValueAt(row, column);
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            if (ok) return n;
            const double d = v.toDouble(&ok);
            return ok ? static_cast<qint64>(d) : 0;
        }
    }
}

bool ResultTable::BoolOf(int row, int column) const {
    switch (KindAt(row, column)) {
        case Null:
            return false;
        case Integer:
        case Bool:
            return IntegerAt(row, column) != 0;
        // Case and outer blanks do not matter: " Yes" and "0.5" are true, while "0", "no" and an
        // empty text are false.
        case Text: {
            const QString t = TextOf(row, column).trimmed().toLower();
            if (t == u"true" || t == u"yes") return true;
            bool ok = false;
            const double d = t.toDouble(&ok);
            return ok && d != 0.0;
        }
        default:
            return ValueAt(row, column).toBool();
    }
}

QDateTime ResultTable::DateOf(int row, int column) const { return MomentFromValue(ValueAt(row, column)); }

// Turns a value into a moment, with NoDate for null, blank or unreadable input. A plain date
// becomes its midnight. Text goes through the quick parser first, then the listed formats in turn,
// where the first match wins.
QDateTime MomentFromValue(const QVariant& value) {
    if (value.isNull()) return NoDate();
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime m = value.toDateTime();
        return m.isValid() ? m : NoDate();
    }
    if (value.metaType().id() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : NoDate();
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) return NoDate();
    // The stored forms by hand: the format parser is slow.
    QDate date;
    QTime time;
    if (ParseStoredMoment(text, &date, &time)) return QDateTime(date, time);
    static const QStringList formats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),     QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd H:m:s")};
    for (const QString& format : formats) {
        const QDateTime m = QDateTime::fromString(text, format);
        if (m.isValid()) return m;
    }
    // Last resort for ISO text that fits none of the formats, such as 2024-03-05T08:30:00Z with
    // its zone suffix.
    const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    return iso.isValid() ? iso : NoDate();
}

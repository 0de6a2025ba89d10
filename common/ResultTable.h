#pragma once

// The rows of a loaded result, held once: a record set reads into it, and a filled grid takes it over
// instead of copying its cells. Each cell is a kind and an 8-byte slot (the number itself, or where its
// text or bytes lie in blocks of UTF-8 and bytes), so a row of ledger costs about a tenth of what a
// row of QVariants does.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class ResultTable {
  public:
    enum Kind : quint8 { Null, Integer, Real, Text, Blob, Bool, Date, DateTime };

    explicit ResultTable(int columns = 0) : columns_(columns) {}

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    // A new row of nulls at the end; its cells are then written with the Append* calls in column order,
    // or with Set.
    void AppendRow();
    void AppendNull() { Put(Null, 0); }
    void AppendInteger(qint64 value) { Put(Integer, value); }
    void AppendReal(double value);
    void AppendText(const char* utf8, qsizetype size) { Put(Text, Store(utf8, size)); }
    void AppendBlob(const void* bytes, qsizetype size) { Put(Blob, Store(bytes, size)); }
    // Any value a driver hands over (the ODBC path).
    void AppendValue(const QVariant& value);
    void Set(int row, int column, const QVariant& value);
    // A new row holding a copy of another table's row (its cells up to this table's column count).
    void AppendRowOf(const ResultTable& other, int row);

    Kind KindAt(int row, int column) const {
        return InRange(row, column) ? Kind(Block(row).kinds[Cell(row, column)]) : Null;
    }
    qint64 IntegerAt(int row, int column) const { return Block(row).numbers[Cell(row, column)]; }
    double RealAt(int row, int column) const;
    // The stored UTF-8 of a text cell, or the bytes of a blob.
    QByteArrayView BytesAt(int row, int column) const;

    // The cell as the drivers gave it: qlonglong, double, QString, QByteArray, bool, QDate, QDateTime,
    // or an invalid QVariant for NULL and out of range.
    QVariant ValueAt(int row, int column) const;
    // The record-set reads: NULL, out of range and what is no such value give "", 0, no, NoDate().
    QString TextOf(int row, int column) const;
    double RealOf(int row, int column) const;
    qint64 LongOf(int row, int column) const;
    bool BoolOf(int row, int column) const;
    QDateTime DateOf(int row, int column) const;

  private:
    static constexpr int kRowsPerBlock = 1024;
    static constexpr qsizetype kBytesPerChunk = 256 * 1024;
    struct RowBlock {
        std::vector<qint64> numbers;
        std::vector<quint8> kinds;
    };
    bool InRange(int row, int column) const {
        return row >= 0 && row < rows_ && column >= 0 && column < columns_;
    }
    const RowBlock& Block(int row) const { return blocks_[size_t(row / kRowsPerBlock)]; }
    size_t Cell(int row, int column) const { return size_t(row % kRowsPerBlock) * columns_ + column; }
    void Put(Kind kind, qint64 slot);
    void Encode(const QVariant& value, Kind* kind, qint64* slot);
    qint64 Store(const void* bytes, qsizetype size);

    int columns_ = 0;
    int rows_ = 0;
    int filled_ = 0;  // cells of the last row written by Append*
    std::vector<RowBlock> blocks_;
    // Texts and bytes: a length, then the bytes, in chunks that never move once written.
    std::vector<std::unique_ptr<char[]>> chunks_;
    qsizetype chunkUsed_ = kBytesPerChunk;
};

// Hands the heap that freed results leave behind back to the system (glibc keeps it otherwise), so a
// large list that was replaced does not stay resident. Does nothing where there is no such call.
void ReleaseFreedHeap();

// A moment from any value a result holds: the stored texts, QDate, QDateTime; NoDate() for anything else.
QDateTime MomentFromValue(const QVariant& value);

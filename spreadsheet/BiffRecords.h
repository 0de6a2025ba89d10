#pragma once

// Our own reading of the cell records of a BIFF8 workbook (.xls of Excel 97 and later, and what other
// office programs save under that name): the compound file's Workbook stream, its sheets, shared strings,
// number formats and the cells with their values, formulas with the result the file stores for them.
// FreeXL refuses some files that are sound (a shared string of no characters, as LibreOffice writes for an
// empty text cell) and gives no formula results; this reader covers both.

#include <QByteArray>
#include <functional>

#include "Workbook.h"

enum class BiffStatus { Ok, NotBiff8, Encrypted, Damaged, TooLarge };

struct BiffReadResult {
    BiffStatus status = BiffStatus::Damaged;
    Workbook workbook;
};

// Reads the sheets keep() accepts (by name and position, 0 = first worksheet). Cells beyond maxCells over
// the kept sheets, or a text longer than a cell can hold, end the read as TooLarge / Damaged.
BiffReadResult ReadBiffWorkbook(const QByteArray& file, const std::function<bool(const QString&, int)>& keep,
                                qint64 maxCells);

// True when the format code shows a date or time (quoted texts, escapes and colours aside).
bool IsDateFormatCode(const QString& code);
// The format numbers Excel has built in for dates and times.
bool IsBuiltInDateFormat(int id);

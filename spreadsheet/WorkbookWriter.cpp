/*
 * Builds one .xlsx worksheet through libxlsxwriter's C calls. The constructor opens the workbook,
 * adds the sheet and creates the shared formats; the write methods turn rows and columns counted
 * from 1 into the library's zero-based ones and hand its return code to Check. A caller can
 * therefore write many cells without testing each, and learn from Close whether anything went
 * wrong. After a failed open or after Close the sheet pointer is null and every write returns at
 * once.
 */
#include "WorkbookWriter.h"

#include <xlsxwriter.h>

#include <QFile>

WorkbookWriter::WorkbookWriter(const QString& path, const QString& sheetName, bool constantMemory) {
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // Zip64 lets the package and the parts inside it grow past 4 GB.
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook_) {
        error_ = QStringLiteral("cannot create ") + path;
        return;
    }
    sheet_ = workbook_add_worksheet(workbook_, sheetName.toUtf8().constData());
    // The formats belong to the workbook and are freed with it, so nothing here deletes them.
    text_ = workbook_add_format(workbook_);
    format_set_num_format(text_, "@");
    money_ = workbook_add_format(workbook_);
    // The inner quotes make the currency sign literal text: 1234.5 shows as the sign and 1,234.50.
    format_set_num_format(money_, "\"\xEF\xBF\xA5\"#,##0.00");
    date_ = workbook_add_format(workbook_);
    format_set_num_format(date_, "yyyy-mm-dd");
    dateTime_ = workbook_add_format(workbook_);
    format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
    if (!sheet_) {
        error_ = QStringLiteral("cannot add the worksheet");
        // Makes IsOpen() false; the message set above survives, because Check fills only an empty
        // error_.
        Close();
    }
}

// The outcome of this late close is lost, so a caller who needs it must call Close() first.
WorkbookWriter::~WorkbookWriter() {
    if (workbook_) Close();
}

lxw_format* WorkbookWriter::Format(CellStyle style) const {
    switch (style) {
        case CellStyle::General:
            return nullptr;
        case CellStyle::Text:
            return text_;
        case CellStyle::Money:
            return money_;
        case CellStyle::Date:
            return date_;
        case CellStyle::DateTime:
            return dateTime_;
    }
    // A null format means the library's default one.
    return nullptr;
}

// Keeps the first failure, since later ones may only follow from it.
void WorkbookWriter::Check(int code) {
    if (code != LXW_NO_ERROR && error_.isEmpty())
        error_ = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(code)));
}

void WorkbookWriter::WriteText(int row, int column, const QString& text, CellStyle style) {
    if (!sheet_) return;
    const QString cut = text.size() > MaxTextLength ? text.left(MaxTextLength) : text;
    if (cut.isEmpty()) {
        // An empty text still leaves a formatted blank cell; with General there is no format to
        // keep, so nothing is written.
        if (Format(style))
            Check(worksheet_write_blank(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), Format(style)));
        return;
    }
    Check(worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), cut.toUtf8().constData(),
                                 Format(style)));
}

void WorkbookWriter::WriteNumber(int row, int column, double value, CellStyle style) {
    if (!sheet_) return;
    Check(worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), value, Format(style)));
}

void WorkbookWriter::WriteMoment(int row, int column, const QDateTime& moment, bool dateOnly) {
    if (!sheet_ || !moment.isValid() || moment.date().year() < 1900) return;
    // A date-only cell gets a zero time, so its serial number is whole; milliseconds are dropped.
    lxw_datetime value = {moment.date().year(),
                          moment.date().month(),
                          moment.date().day(),
                          dateOnly ? 0 : moment.time().hour(),
                          dateOnly ? 0 : moment.time().minute(),
                          dateOnly ? 0.0 : moment.time().second()};
    Check(worksheet_write_datetime(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), &value,
                                   dateOnly ? date_ : dateTime_));
}

void WorkbookWriter::SetColumnWidth(int column, double characters) {
    if (!sheet_) return;
    Check(worksheet_set_column(sheet_, lxw_col_t(column - 1), lxw_col_t(column - 1), characters, nullptr));
}

bool WorkbookWriter::Close() {
    if (!workbook_) return false;
    const lxw_error closed = workbook_close(workbook_);
    // workbook_close frees the workbook even when it fails, so both pointers must be dropped here.
    workbook_ = nullptr;
    sheet_ = nullptr;
    Check(closed);
    return error_.isEmpty();
}

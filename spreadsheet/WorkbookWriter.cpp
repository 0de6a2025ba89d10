/*
 * Writes a one-sheet .xlsx file through libxlsxwriter. The constructor opens the workbook and
 * prepares the shared cell formats, the Write methods fill cells, and Close packs the file and
 * reads it back to verify it. Errors collect in error_, so a caller can write everything and look
 * at the result of Close.
 */
#include "WorkbookWriter.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "Workbook.h"

namespace {

// A function-local static, built on first use and shared by all writers; a changed folder affects
// only writers constructed later.
QString& FolderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

QString WorkbookWriter::TemporaryFolder() {
    return FolderOverride().isEmpty() ? QDir::tempPath() : FolderOverride();
}

void WorkbookWriter::SetTemporaryFolderForTests(const QString& folder) { FolderOverride() = folder; }

WorkbookWriter::WorkbookWriter(const QString& path, const QString& sheetName, bool constantMemory)
    : path_(path), temporaryFolder_(QFile::encodeName(TemporaryFolder())) {
    lxw_workbook_options options = {};
    // In constant memory mode the library flushes each row when a later one begins, so cells must
    // then be written in row order.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    options.tmpdir = temporaryFolder_.data();
    workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook_) {
        error_ = QStringLiteral("无法创建文件：") + path;
        return;
    }
    sheet_ = workbook_add_worksheet(workbook_, sheetName.toUtf8().constData());
    text_ = workbook_add_format(workbook_);
    format_set_num_format(text_, "@");
    money_ = workbook_add_format(workbook_);
    // The quoted part is literal text: 1234.5 shows as that sign followed by 1,234.50.
    format_set_num_format(money_, "\"\xEF\xBF\xA5\"#,##0.00");
    date_ = workbook_add_format(workbook_);
    format_set_num_format(date_, "yyyy-mm-dd");
    dateTime_ = workbook_add_format(workbook_);
    format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
    if (!sheet_ || !text_ || !money_ || !date_ || !dateTime_) {
        error_ =
            QStringLiteral("无法在临时文件夹中创建工作表（临时文件夹不可写或已满）：") + TemporaryFolder();
        // Close clears sheet_, which turns later writes into no-ops; the message set above stays.
        Close();
    }
}

// The outcome is lost here, so call Close first to learn whether the file is good.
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
    return nullptr;
}

// Keeps the first error only, since later ones are often its consequences.
void WorkbookWriter::Check(int code) {
    if (code != LXW_NO_ERROR && error_.isEmpty())
        error_ = QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(code)));
}

void WorkbookWriter::WriteText(int row, int column, const QString& text, CellStyle style) {
    if (!sheet_) return;
    QString cut = text.size() > MaxTextLength ? text.left(MaxTextLength) : text;
    // The library writes control characters as _xHHHH_ escapes but leaves a text that looks like one as it
    // is; its underscore is escaped here so that readers give the text back unchanged.
    static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    // For example, a literal "_x000D_" is stored as "_x005F_x000D_", which DecodeOoxmlEscapes
    // turns back into "_x000D_".
    if (cut.contains(QStringLiteral("_x"))) cut.replace(escapeLike, QStringLiteral("_x005F_\\1"));
    if (cut.isEmpty()) {
        // An empty text still gets a blank cell when it has a style; with General nothing is
        // written.
        if (Format(style))
            Check(worksheet_write_blank(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), Format(style)));
        return;
    }
    // Callers count from 1 and the library from 0, so row 1, column 1 goes in as 0, 0.
    Check(worksheet_write_string(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), cut.toUtf8().constData(),
                                 Format(style)));
}

void WorkbookWriter::WriteNumber(int row, int column, double value, CellStyle style) {
    if (!sheet_) return;
    Check(worksheet_write_number(sheet_, lxw_row_t(row - 1), lxw_col_t(column - 1), value, Format(style)));
}

void WorkbookWriter::WriteMoment(int row, int column, const QDateTime& moment, bool dateOnly) {
    // An invalid moment or a year before 1900 leaves the cell unwritten and records no error.
    if (!sheet_ || !moment.isValid() || moment.date().year() < 1900) return;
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

// Ends the writing and returns true only if no step failed. It gives its verdict once: any later
// call returns false.
bool WorkbookWriter::Close() {
    if (!workbook_) return false;
    const lxw_error closed = workbook_close(workbook_);
    // workbook_close frees the workbook with its sheet and formats even when it fails, so the
    // pointers must not be used again.
    workbook_ = nullptr;
    sheet_ = nullptr;
    Check(closed);
    // The library does not see its temporary writes fail; what reached the disk tells.
    if (error_.isEmpty()) {
        const QString damage = WorkbookFileDamage(path_);
        if (!damage.isEmpty())
            error_ = QStringLiteral("写出的文件不完整（临时文件夹或磁盘可能已满）：") + damage;
    }
    return error_.isEmpty();
}

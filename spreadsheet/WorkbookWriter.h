#pragma once

// Writes one worksheet into a new .xlsx file with libxlsxwriter. Every cell is written on its own with its
// kind: a text stays a text (never a formula, whatever it starts with), numbers and moments carry their
// number format. In constant-memory mode (the default) each row goes to disk when the next one starts,
// so rows must be written top to bottom; memory stays flat however long the sheet is.

#include <QDateTime>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

enum class CellStyle { General, Text, Money, Date, DateTime };

class WorkbookWriter {
  public:
    explicit WorkbookWriter(const QString& path, const QString& sheetName = QStringLiteral("Sheet1"),
                            bool constantMemory = true);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    bool IsOpen() const { return workbook_ != nullptr; }

    // Rows and columns count from 1. A write that the library refuses marks the file failed.
    void WriteText(int row, int column, const QString& text, CellStyle style = CellStyle::Text);
    void WriteNumber(int row, int column, double value, CellStyle style = CellStyle::General);
    // A moment of year 1900 or later; an earlier or invalid one writes nothing.
    void WriteMoment(int row, int column, const QDateTime& moment, bool dateOnly);
    void SetColumnWidth(int column, double characters);

    // Finishes the file and reads it back. False with Error() when a write failed, the close failed or the
    // file on disk is not a whole workbook (a full temporary folder cuts the sheet short without any write
    // reporting it); the file is then not to be used.
    bool Close();
    QString Error() const { return error_; }

    // The folder the library keeps its temporary files in: the system's, or the one tests set ("" restores).
    static QString TemporaryFolder();
    static void SetTemporaryFolderForTests(const QString& folder);

    // The longest text a cell holds; longer texts are cut to it.
    static constexpr int MaxTextLength = 32767;

  private:
    lxw_format* Format(CellStyle style) const;
    void Check(int code);

    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* money_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    QString path_;
    QByteArray temporaryFolder_;  // kept for the library while the workbook is open
    QString error_;
};

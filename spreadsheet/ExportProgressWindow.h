#pragma once

// The notice shown while an export runs: "正在努力导出数据，请稍候哈...." over two progress bars.
// The Run… functions below are what the exporting windows call: they show the notice around the export,
// then open the new file with the desktop's default program, or name it when nothing opens it.

#include <QElapsedTimer>
#include <QVector>
#include <QWidget>
#include <functional>

#include "Exports.h"

class QLabel;
class QProgressBar;
class ListGrid;
class Recordset;

// Progress bars fed far faster than a screen shows them (once per cell): each keeps its latest value, and
// all of them are shown every few hundredths of a second, when the window also gets its repaints and
// timers (user input waits for the end of the work). A bar shown at once would repaint at every change.
class ThrottledBars {
  public:
    explicit ThrottledBars(const QVector<QProgressBar*>& bars);
    void Set(int bar, int value);
    // Shows the latest values now.
    void Flush();

    static constexpr int IntervalMs = 40;

  private:
    QVector<QProgressBar*> bars_;
    QVector<int> values_;
    QElapsedTimer shown_;
};

class ExportProgressWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ExportProgressWindow(QWidget* parent = nullptr);
    ~ExportProgressWindow() override;

    // Moves the bars of this window; they show the latest position every few hundredths of a second, since
    // the export holds the event loop.
    ExportProgress Progress();
    void ShowNow();
    // Shows the latest positions now.
    void Flush() { bars_.Flush(); }
    // Bar positions the notice showed, in order (tests look at them).
    const QVector<int>& Bar1Trace() const { return bar1Trace_; }
    const QVector<int>& Bar2Trace() const { return bar2Trace_; }

  private:
    QLabel* label_;
    QProgressBar* bar1_;
    QProgressBar* bar2_;
    ThrottledBars bars_;
    QVector<int> bar1Trace_, bar2Trace_;
};

// Opens the written file with the default program; when none opens it, a message names the file.
// A failed export shows its message.
void OpenExportedWorkbook(const ExportResult& result, QWidget* parent = nullptr);
// Test hook: replaces the desktop's opener (nullptr restores it); it answers whether a program opened the
// file.
void SetWorkbookOpenerForTests(std::function<bool(const QString& path)> opener);
// The message when nothing opened the file.
QString ExportedFileText(const QString& path);

// Shows the notice around exportCall, then OpenExportedWorkbook. Returns what the export gave.
ExportResult RunExportWithProgress(QWidget* parent,
                                   const std::function<ExportResult(const ExportProgress&)>& exportCall);

// The commands of the student, teacher and financial windows. what names the file ("学生信息", "教师信息",
// …).
ExportResult RunCheckedGridRowsExport(QWidget* parent, const ListGrid& grid,
                                      const QString& what);                              // 表单选择导出
ExportResult RunGridExport(QWidget* parent, const ListGrid& grid, const QString& what);  // 导出表单
ExportResult RunRecordsetExport(QWidget* parent, Recordset& recordset, const QString& what);
// 从数据库导出 of the student window: every column of 学生信息表 in 学生编号 order.
ExportResult RunAllStudentsExport(QWidget* parent, Connection& connection);

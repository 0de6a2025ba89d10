/*
 * Runs exports behind a small progress window and then opens the resulting file. The Run functions
 * wrap an export call in a lambda for RunExportWithProgress, which shows the window, passes it
 * progress callbacks, destroys it and hands the result to OpenExportedWorkbook. ThrottledBars
 * limits how often the bars are redrawn, since the export runs on the GUI thread and each redraw
 * takes time from it.
 */
#include "ExportProgressWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include "Database.h"
#include "Messages.h"

namespace {

// Returned by reference so that the setter can replace it. While it is empty, the desktop's own
// file association is used.
std::function<bool(const QString&)>& Opener() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

}  // namespace

// A value of -1 marks a bar that has not reported yet; Flush leaves such a bar as it is.
ThrottledBars::ThrottledBars(const QVector<QProgressBar*>& bars) : bars_(bars), values_(bars.size(), -1) {
    shown_.start();
}

// Values inside the interval overwrite one another: if 10, 11 and 12 arrive before it ends, the
// next flush draws 12. The final value may therefore need an explicit Flush.
void ThrottledBars::Set(int bar, int value) {
    values_[bar] = value;
    if (shown_.elapsed() >= IntervalMs) Flush();
}

void ThrottledBars::Flush() {
    for (int i = 0; i < bars_.size(); ++i) {
        if (values_[i] >= 0) bars_[i]->setValue(values_[i]);
    }
    // The work holds the event loop: let the windows repaint and the timers run, but take no input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restarted after the events are handled, so the time spent painting does not count towards
    // the next interval.
    shown_.start();
}

// bars_ starts empty because the progress bars do not exist until the body creates them.
ExportProgressWindow::ExportProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), bars_({}) {
    setObjectName(QStringLiteral("ExportProgressWindow"));
    setFixedSize(600, 123);
    setWindowModality(Qt::NonModal);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("正在努力导出数据，请稍候哈...."), this);
    label_->setObjectName(QStringLiteral("透明标签1"));
    label_->setAlignment(Qt::AlignCenter);
    bar1_ = new QProgressBar(this);
    bar1_->setObjectName(QStringLiteral("进度条1"));
    bar2_ = new QProgressBar(this);
    bar2_->setObjectName(QStringLiteral("进度条2"));
    for (QProgressBar* bar : {bar1_, bar2_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    layout->addWidget(label_);
    layout->addWidget(bar1_);
    layout->addWidget(bar2_);
    bars_ = ThrottledBars({bar1_, bar2_});
}

ExportProgressWindow::~ExportProgressWindow() = default;

// Centres the window on the parent's top-level window: with that centre at (900, 500) and this
// size of 600 by 123, it moves to (601, 439). Painting is forced here because the export that
// follows holds the event loop.
void ExportProgressWindow::ShowNow() {
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

// The callbacks capture this, so they must not outlive the window. The traces keep every reported
// value, including those the throttle skips.
ExportProgress ExportProgressWindow::Progress() {
    ExportProgress progress;
    progress.bar1 = [this](int value) {
        bar1Trace_.append(value);
        bars_.Set(0, value);
    };
    progress.bar2 = [this](int value) {
        bar2Trace_.append(value);
        bars_.Set(1, value);
    };
    return progress;
}

void SetWorkbookOpenerForTests(std::function<bool(const QString& path)> opener) {
    Opener() = std::move(opener);
}

QString ExportedFileText(const QString& path) {
    return QStringLiteral("数据已导出到文件：\n") + path +
           QStringLiteral("\n没有找到打开它的程序，请自行打开该文件。");
}

void OpenExportedWorkbook(const ExportResult& result, QWidget* parent) {
    if (!result.ok) {
        messages::ShowMessage(result.message, parent);
        return;
    }
    const bool opened =
        Opener() ? Opener()(result.path) : QDesktopServices::openUrl(QUrl::fromLocalFile(result.path));
    if (!opened) messages::ShowMessage(ExportedFileText(result.path), parent);
}

// The inner scope destroys the progress window before the file is opened or a message appears, so
// it does not linger over either.
ExportResult RunExportWithProgress(QWidget* parent,
                                   const std::function<ExportResult(const ExportProgress&)>& exportCall) {
    ExportResult result;
    {
        ExportProgressWindow notice(parent);
        notice.ShowNow();
        result = exportCall(notice.Progress());
    }
    OpenExportedWorkbook(result, parent);
    return result;
}

ExportResult RunCheckedGridRowsExport(QWidget* parent, const ListGrid& grid, const QString& what) {
    return RunExportWithProgress(parent, [&](const ExportProgress& progress) {
        return ExportCheckedGridRowsToExcel(grid, what, progress);
    });
}

ExportResult RunGridExport(QWidget* parent, const ListGrid& grid, const QString& what) {
    return RunExportWithProgress(
        parent, [&](const ExportProgress& progress) { return ExportGridToExcel(grid, what, progress); });
}

ExportResult RunRecordsetExport(QWidget* parent, Recordset& recordset, const QString& what) {
    return RunExportWithProgress(parent, [&](const ExportProgress& progress) {
        return ExportRecordsetToExcel(recordset, what, progress);
    });
}

// A failed query is reported before any progress window is shown. The recordset is local, which
// suffices because the export finishes before this function returns.
ExportResult RunAllStudentsExport(QWidget* parent, Connection& connection) {
    Recordset recordset(connection);
    if (!OpenAllStudentsForExport(recordset)) {
        ExportResult failed;
        failed.message = ExportFailedText(QString(), recordset.LastError());
        messages::ShowMessage(failed.message, parent);
        return failed;
    }
    return RunRecordsetExport(parent, recordset, QStringLiteral("学生信息"));
}

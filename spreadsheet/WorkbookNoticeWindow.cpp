/*
 * Runs ReadWorkbook on a worker thread while a local event loop keeps the window painting, and
 * stores the last result. WorkbookOnce::Read starts a new read only when the request or the file's
 * time or size differs.
 */
#include "WorkbookNoticeWindow.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QWidget>
#include <memory>

#include "BusyNoticeWindow.h"

WorkbookReadResult ReadWorkbookWithNotice(QWidget* window, const QString& path, const SheetChoice& choice) {
    WorkbookReadResult result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = ReadWorkbook(path, choice); }));
    const bool wasEnabled = window && window->isEnabled();
    if (window) window->setEnabled(false);
    {
        const BusyNotice notice(window);
        QEventLoop loop;
        // finished comes from the worker: queued, so it reaches the loop even when the read ends first.
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        worker->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // finished is emitted just before the thread ends, and destroying a QThread that still
        // runs aborts the program.
        worker->wait();
    }
    if (window) window->setEnabled(wasEnabled);
    return result;
}

// The reference is to the one stored result, which the next Read or Clear may overwrite. A failed
// read is never reused.
const WorkbookReadResult& WorkbookOnce::Read(QWidget* window, const QString& path,
                                             const SheetChoice& choice) {
    const QFileInfo info(path);
    // Taken before the read, so a file changed during it is read again next time.
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    const bool same = reads_ > 0 && read_.ok && path == path_ && choice.which == choice_.which &&
                      choice.name.compare(choice_.name, Qt::CaseInsensitive) == 0 && modified == modified_ &&
                      size == size_;
    if (same) return read_;
    read_ = ReadWorkbookWithNotice(window, path, choice);
    ++reads_;
    path_ = path;
    choice_ = choice;
    modified_ = modified;
    size_ = size;
    return read_;
}

void WorkbookOnce::Clear() {
    read_ = {};
    path_.clear();
}

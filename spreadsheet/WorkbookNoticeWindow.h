#pragma once

// The import windows' reading of a workbook: once per file, on a worker thread under the busy notice,
// the window disabled and still repainting meanwhile. A large or hostile file no longer freezes the window,
// and the import uses the sheet the field reading read.

#include <QDateTime>
#include <QString>

#include "Workbook.h"

class QWidget;

class WorkbookOnce {
  public:
    // The chosen sheets of the file; read again only when the path, the choice or the file changed.
    const WorkbookReadResult& Read(QWidget* window, const QString& path, const SheetChoice& choice);
    // Forgets the workbook read.
    void Clear();
    // Reads done so far (tests look at it).
    int ReadCount() const { return reads_; }

  private:
    QString path_;
    SheetChoice choice_;
    QDateTime modified_;
    qint64 size_ = -1;
    WorkbookReadResult read_;
    int reads_ = 0;
};

// Reads the file on a worker thread while the busy notice shows over window (disabled until the end).
WorkbookReadResult ReadWorkbookWithNotice(QWidget* window, const QString& path, const SheetChoice& choice);

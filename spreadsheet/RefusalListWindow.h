#pragma once

// The rows an import refused, every one with its sheet row and reason, beside the summary message: the
// user scrolls through them and can save them into a workbook ("导出到EXCEL").

#include <QDialog>
#include <QVector>

#include "ImportRows.h"

class QTableWidget;

class RefusalListWindow : public QDialog {
    Q_OBJECT

  public:
    RefusalListWindow(const QVector<RefusedRow>& refused, QWidget* parent = nullptr);

    // Opens the list, modeless over its parent, when the import refused any row; nullptr otherwise.
    static RefusalListWindow* ShowFor(const ImportSummary& summary, QWidget* parent);

  private:
    void ExportList();

    QVector<RefusedRow> refused_;
    QTableWidget* table_;
};

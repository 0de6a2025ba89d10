#include "RefusalListWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "ExportProgressWindow.h"
#include "Exports.h"
#include "FieldListMovesWindow.h"

RefusalListWindow::RefusalListWindow(const QVector<RefusedRow>& refused, QWidget* parent)
    : QDialog(parent), refused_(refused) {
    setObjectName(QStringLiteral("RefusalListWindow"));
    setWindowTitle(QStringLiteral("导入时被拒绝的行"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* count = MakeTextLabel(QStringLiteral("标签_拒绝行数"),
                                QStringLiteral("共 %1 行被拒绝：").arg(refused_.size()), this);
    layout->addWidget(count);
    table_ = new QTableWidget(int(refused_.size()), 2, this);
    table_->setObjectName(QStringLiteral("表格_拒绝清单"));
    table_->setHorizontalHeaderLabels({QStringLiteral("EXCEL行号"), QStringLiteral("拒绝原因")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < refused_.size(); ++i) {
        auto* row = new QTableWidgetItem();
        row->setData(Qt::DisplayRole, refused_[i].sheetRow);
        table_->setItem(i, 0, row);
        table_->setItem(i, 1, new QTableWidgetItem(refused_[i].reason));
    }
    layout->addWidget(table_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* exportButton =
        MakeButton(QStringLiteral("按钮_导出拒绝清单"), QStringLiteral("导出到EXCEL"), this);
    QPushButton* close = MakeButton(QStringLiteral("按钮_关闭"), QStringLiteral("关闭"), this);
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(exportButton, &QPushButton::clicked, this, &RefusalListWindow::ExportList);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    PressFocusedButtonOnEnter(this);
}

RefusalListWindow* RefusalListWindow::ShowFor(const ImportSummary& summary, QWidget* parent) {
    if (!summary.ok || summary.refused.isEmpty()) return nullptr;
    auto* window = new RefusalListWindow(summary.refused, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->show();
    return window;
}

void RefusalListWindow::ExportList() {
    OpenExportedWorkbook(ExportRefusedRows(refused_, QStringLiteral("导入拒绝清单")), this);
}

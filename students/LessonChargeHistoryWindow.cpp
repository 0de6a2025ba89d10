/*
 * Shows one student's lesson charges in the shared ledger frame and adds a single delete command.
 * The base class asks, deletes through DeleteLessonCharge and calls the refresh on success.
 */
#include "LessonChargeHistoryWindow.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "StudentLedger.h"

LessonChargeHistoryWindow::LessonChargeHistoryWindow(const QString& studentNumber, QWidget* parent)
    : LedgerListWindow(QStringLiteral("LessonChargeHistoryWindow"), QStringLiteral("学生消费明细"), {},
                       QStringLiteral("分组框4"), QStringLiteral("上课签到历史记录"), parent) {
    QPushButton* remove = AddCommand(QStringLiteral("按钮_删除记录"), QStringLiteral("删除记录"));
    CommandRow()->addStretch();
    resize(651, 541);
    connect(remove, &QPushButton::clicked, this, [this] {
        DeleteSelected(ledgertexts::ChargeNotSelected, ledgertexts::ChargeDeleteConfirm, DeleteLessonCharge,
                       [this] { RefreshLessonChargeHistory(); });
    });
    // The header comes first, since the refresh takes the student number from it.
    LoadStudentHeader(studentNumber);
    RefreshLessonChargeHistory();
}

void LessonChargeHistoryWindow::RefreshLessonChargeHistory() {
    const QString student = StudentNumber();
    // The second width, 0, belongs to the record number column. The lambda may hold student by
    // reference because the query runs before FillList returns.
    FillList({QStringLiteral("消费金额")}, {50, 0, 140, 90, 60, 80, 90, 60, 90, 80},
             [&student](Recordset& rs) { return OpenLessonChargeHistory(rs, student); });
}

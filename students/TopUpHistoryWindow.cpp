#include "TopUpHistoryWindow.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "AppState.h"
#include "StudentLedger.h"
#include "TopUpWindow.h"

TopUpHistoryWindow::TopUpHistoryWindow(const QString& studentNumber, QWidget* parent)
    : LedgerListWindow(QStringLiteral("TopUpHistoryWindow"), QStringLiteral("学生充值明细"), {},
                       QStringLiteral("分组框4"), QStringLiteral("充值历史记录"), parent) {
    QPushButton* modify = AddCommand(QStringLiteral("按钮_修改充值记录"), QStringLiteral("修改充值记录"));
    QPushButton* remove = AddCommand(QStringLiteral("按钮_删除充值记录"), QStringLiteral("删除充值记录"));
    CommandRow()->addStretch();
    resize(664, 541);
    connect(modify, &QPushButton::clicked, this, &TopUpHistoryWindow::ModifyTopUp);
    connect(remove, &QPushButton::clicked, this, [this] {
        DeleteSelected(ledgertexts::TopUpNotSelected, ledgertexts::TopUpDeleteConfirm, DeleteTopUp,
                       [this] { RefreshTopUpHistory(); });
    });
    // The header comes first, because the refresh takes the student from StudentNumber() and not
    // from the constructor's argument.
    LoadStudentHeader(studentNumber);
    RefreshTopUpHistory();
}

void TopUpHistoryWindow::RefreshTopUpHistory() {
    const QString student = StudentNumber();
    FillList({QStringLiteral("充值金额")}, {50, 0, 150, 110, 200, 90},
             [&student](Recordset& rs) { return OpenTopUpHistory(rs, student); });
}

void TopUpHistoryWindow::ModifyTopUp() {
    if (!HasSelection(ledgertexts::TopUpNotSelected)) return;
    app::state().EditMode = app::EditMode::Modify;
    TopUpWindow editor(app::EditMode::Modify, StudentNumber(), SelectedNumber(), this);
    editor.exec();
    RefreshTopUpHistory();
}

#include "PurchaseListWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "AppState.h"
#include "Database.h"
#include "PickList.h"
#include "PurchaseEditWindow.h"
#include "StudentLedger.h"

PurchaseListWindow::PurchaseListWindow(const QString& studentNumber, QWidget* parent)
    : LedgerListWindow(QStringLiteral("PurchaseListWindow"), QStringLiteral("学生非课消费管理"),
                       QStringLiteral("用于管理课时以外的其他商品消费记录，如购买学习资料等"),
                       QStringLiteral("分组框3"), {}, parent) {
    semester_ = new QComboBox(Commands());
    semester_->setObjectName(QStringLiteral("组合框_学期选项"));
    semester_->setMinimumWidth(160);
    CommandRow()->addWidget(new QLabel(QStringLiteral("学期"), Commands()));
    CommandRow()->addWidget(semester_);
    CommandRow()->addStretch();
    QPushButton* add = AddCommand(QStringLiteral("按钮_添加"), QStringLiteral("添加"));
    QPushButton* modify = AddCommand(QStringLiteral("按钮_修改"), QStringLiteral("修改"));
    QPushButton* remove = AddCommand(QStringLiteral("按钮_删除"), QStringLiteral("删除"));
    QPushButton* refresh = AddCommand(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"));
    resize(863, 506);

    connect(add, &QPushButton::clicked, this, [this] { OpenEditor(app::EditMode::New); });
    connect(modify, &QPushButton::clicked, this, [this] {
        if (HasSelection(ledgertexts::PurchaseNotSelected)) OpenEditor(app::EditMode::Modify);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        DeleteSelected(ledgertexts::PurchaseNotSelected, ledgertexts::PurchaseDeleteConfirm, DeletePurchase,
                       [this] { RefreshPurchaseList(); });
    });
    connect(refresh, &QPushButton::clicked, this, &PurchaseListWindow::RefreshPurchaseList);

    LoadStudentHeader(studentNumber);
    // "全部学期", then the semester names, newest first; the code is the item's data.
    semester_->addItem(ledgertexts::AllSemesters, QString());
    QList<CodePickEntry> semesters;
    if (Connection* connection = LedgerConnection())
        CodePickEntries(*connection, picklists::Semesters(), semesters);
    for (const CodePickEntry& entry : semesters) semester_->addItem(entry.name, entry.code);
    semester_->setCurrentIndex(0);
    RefreshPurchaseList();
}

void PurchaseListWindow::RefreshPurchaseList() {
    const QString student = StudentNumber();
    // The first entry carries an empty code, for which OpenPurchaseList leaves out the semester
    // condition.
    const QString semester = semester_->currentData().toString();
    FillList({QStringLiteral("消费数量"), QStringLiteral("优惠金额"), QStringLiteral("消费金额")},
             {50, 0, 90, 130, 60, 80, 80, 80, 130, 70},
             [&](Recordset& rs) { return OpenPurchaseList(rs, student, semester); });
}

void PurchaseListWindow::OpenEditor(app::EditMode editMode) {
    app::state().EditMode = editMode;
    PurchaseEditWindow editor(editMode, StudentNumber(),
                              editMode == app::EditMode::Modify ? SelectedNumber() : QString(), this);
    editor.exec();
    RefreshPurchaseList();
}

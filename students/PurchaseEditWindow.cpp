#include "PurchaseEditWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "AppState.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "Database.h"
#include "LedgerInput.h"
#include "LedgerListWindow.h"
#include "Messages.h"
#include "PickList.h"
#include "StudentLedger.h"
#include "TextRoutines.h"

namespace {

// The number a box reads as for the live arithmetic (full-width digits as digits, as the save reads
// them); a text that is no number counts as 0.
double BoxNumber(const QLineEdit* box) {
    bool ok = false;
    const double value = QLocale::c().toDouble(HalfWidthNumberText(box->text()).trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace

PurchaseEditWindow::PurchaseEditWindow(app::EditMode editMode, const QString& studentNumber,
                                       const QString& purchaseNumber, QWidget* parent)
    : QDialog(parent), editMode_(editMode), purchaseNumber_(purchaseNumber) {
    setObjectName(QStringLiteral("PurchaseEditWindow"));
    setWindowTitle(QStringLiteral("学生非课消费信息编辑"));
    header_ = new StudentHeaderGroup({}, QStringLiteral("学生编号"), this);

    BuildFields();
    QWidget* commands = BuildCommands();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header_);
    layout->addWidget(fields_, 1);
    layout->addWidget(commands);
    resize(646, 402);

    connect(quantity_, &QLineEdit::textChanged, this, &PurchaseEditWindow::ComputeTotal);
    connect(unitPrice_, &QLineEdit::textChanged, this, &PurchaseEditWindow::ComputeTotal);
    connect(total_, &QLineEdit::textChanged, this, &PurchaseEditWindow::ComputeAmount);
    connect(discount_, &QLineEdit::textChanged, this, &PurchaseEditWindow::ComputeAmount);
    connect(newButton_, &QPushButton::clicked, this, &PurchaseEditWindow::StartNewPurchase);
    connect(modifyButton_, &QPushButton::clicked, this, [this] { SetEditing(true); });
    connect(saveButton_, &QPushButton::clicked, this, &PurchaseEditWindow::SavePurchase);

    header_->LoadStudentHeader(LedgerConnection(), studentNumber);
    FillCodePickList(semester_, LedgerConnection(), picklists::Semesters());
    const bool adding = editMode_ == app::EditMode::New;
    newButton_->setVisible(adding);
    modifyButton_->setVisible(!adding);
    if (adding) {
        StartNewPurchase();
    } else {
        LoadPurchaseRecord();
        SetEditing(true);
    }
}

void PurchaseEditWindow::BuildFields() {
    fields_ = new QGroupBox(this);
    fields_->setObjectName(QStringLiteral("分组框2"));
    fields_->setAutoFillBackground(true);
    auto makeBox = [this](const QString& name) {
        auto* box = new QLineEdit(fields_);
        box->setObjectName(name);
        return box;
    };
    semester_ = new QComboBox(fields_);
    semester_->setObjectName(QStringLiteral("组合框_学期选项"));
    number_ = makeBox(QStringLiteral("编辑框_消费记录号"));
    // The number is the key of the record: drawn at the save of a new purchase, never typed.
    number_->setReadOnly(true);
    number_->setFocusPolicy(Qt::ClickFocus);
    number_->setPlaceholderText(QStringLiteral("保存时自动生成"));
    date_ = new QDateEdit(fields_);
    date_->setObjectName(QStringLiteral("日期框_消费时间"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    goods_ = makeBox(QStringLiteral("编辑框_消费商品"));
    goods_->setMaxLength(100);
    quantity_ = makeBox(QStringLiteral("编辑框_消费数量"));
    unitPrice_ = makeBox(QStringLiteral("编辑框_商品单价"));
    total_ = makeBox(QStringLiteral("编辑框_商品总价"));
    discount_ = makeBox(QStringLiteral("编辑框_优惠金额"));
    amount_ = makeBox(QStringLiteral("编辑框_消费金额"));
    handler_ = makeBox(QStringLiteral("编辑框_经手人"));
    handler_->setMaxLength(50);
    reason_ = makeBox(QStringLiteral("编辑框_消费事由"));
    reason_->setMaxLength(200);

    auto* grid = new QGridLayout(fields_);
    auto place = [this, grid](int row, int column, const QString& label, QWidget* box, int span = 1) {
        grid->addWidget(new QLabel(label, fields_), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1, 1, span);
    };
    place(0, 0, QStringLiteral("学期"), semester_);
    place(0, 1, QStringLiteral("记录号"), number_);
    place(1, 0, QStringLiteral("消费时间"), date_);
    place(1, 1, QStringLiteral("消费商品"), goods_);
    place(2, 0, QStringLiteral("消费数量"), quantity_);
    place(2, 1, QStringLiteral("商品单价"), unitPrice_);
    place(3, 0, QStringLiteral("商品总价"), total_);
    place(3, 1, QStringLiteral("优惠金额"), discount_);
    place(4, 0, QStringLiteral("消费金额"), amount_);
    place(4, 1, QStringLiteral("登记经手人"), handler_);
    place(5, 0, QStringLiteral("消费事由"), reason_, 3);
}

QWidget* PurchaseEditWindow::BuildCommands() {
    auto* commands = new QGroupBox(this);
    commands->setObjectName(QStringLiteral("分组框3"));
    newButton_ = MakeButton(QStringLiteral("按钮_新增"), QStringLiteral("新增"), commands);
    modifyButton_ = MakeButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"), commands);
    saveButton_ = MakeButton(QStringLiteral("按钮_保存"), QStringLiteral("保存"), commands);
    saveButton_->setDefault(true);
    auto* buttons = new QHBoxLayout(commands);
    buttons->addStretch();
    for (QPushButton* button : {newButton_, modifyButton_, saveButton_}) buttons->addWidget(button);
    return commands;
}

// The semester is left alone, so purchases entered one after another keep the chosen one.
void PurchaseEditWindow::ResetPurchaseFields() {
    date_->setDate(CurrentDate());
    goods_->clear();
    quantity_->setText(QStringLiteral("1"));
    unitPrice_->setText(QStringLiteral("0"));
    discount_->setText(QStringLiteral("0"));
    reason_->clear();
}

// Serves both the opening in new mode and the New button after a save, so it also has to forget
// the number of the purchase just saved.
void PurchaseEditWindow::StartNewPurchase() {
    purchaseNumber_.clear();
    ResetPurchaseFields();
    SetEditing(true);
    number_->clear();
    handler_->setText(app::state().CurrentUserName);
    // Comes after SetEditing, since a disabled box cannot take the focus.
    goods_->setFocus();
}

// Save is enabled exactly when New and Modify are not. Disabling the group box disables every box
// inside it.
void PurchaseEditWindow::SetEditing(bool editing) {
    fields_->setEnabled(editing);
    QPalette palette = fields_->palette();
    // The normal colour is read from the dialog's palette, because the group box's own may still
    // hold the grey.
    palette.setColor(QPalette::Window,
                     editing ? this->palette().color(QPalette::Window) : QColor(128, 128, 128));
    fields_->setPalette(palette);
    saveButton_->setEnabled(editing);
    newButton_->setEnabled(!editing);
    modifyButton_->setEnabled(!editing);
}

void PurchaseEditWindow::LoadPurchaseRecord() {
    Connection* connection = LedgerConnection();
    const PurchaseRow row = connection ? ReadPurchase(*connection, purchaseNumber_) : PurchaseRow();
    number_->setText(purchaseNumber_);
    // A purchase deleted meanwhile leaves the boxes empty; its save is refused.
    if (!row.found) return;
    ShowPickCode(semester_, connection, picklists::Semesters(), row.semesterCode);
    // A date box cannot be empty, so a record without a valid date shows today, and a save then
    // passes that date on.
    date_->setDate(row.date.isValid() ? row.date : CurrentDate());
    goods_->setText(row.goods);
    reason_->setText(row.reason);
    handler_->setText(row.handler);
    // The stored total and amount are shown as they are, whatever the arithmetic makes of the inputs.
    loading_ = true;
    // These calls fire textChanged as well; loading_ keeps the handlers from calculating with
    // half-filled boxes.
    quantity_->setText(QString::number(row.quantity));
    unitPrice_->setText(AmountBoxText(row.unitPrice));
    total_->setText(AmountBoxText(row.totalPrice));
    discount_->setText(AmountBoxText(row.discount));
    amount_->setText(AmountBoxText(row.amount));
    // From here on edits count again: a stored total of 18 for 2 pieces at 10 stays until an input
    // is altered, and a quantity of 3 then makes it 30.
    loading_ = false;
}

void PurchaseEditWindow::ComputeTotal() {
    if (!loading_) total_->setText(AmountBoxText(BoxNumber(quantity_) * BoxNumber(unitPrice_)));
}

// The result is not held at zero: a total of 10 with a discount of 15 gives -5.
void PurchaseEditWindow::ComputeAmount() {
    if (!loading_) amount_->setText(AmountBoxText(BoxNumber(total_) - BoxNumber(discount_)));
}

void PurchaseEditWindow::SavePurchase() {
    Connection* connection = LedgerConnection();
    if (!connection) return;
    const PurchaseInput input{header_->StudentNumber(),
                              CurrentPickCode(semester_),
                              date_->date(),
                              goods_->text(),
                              quantity_->text(),
                              unitPrice_->text(),
                              total_->text(),
                              discount_->text(),
                              amount_->text(),
                              reason_->text(),
                              handler_->text()};
    const LedgerResult result = editMode_ == app::EditMode::Modify
                                    ? ModifyPurchase(*connection, purchaseNumber_, input)
                                    : SaveNewPurchase(*connection, input);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        FocusBoxAtFault(result.message, {{ledgertexts::PurchaseGoodsMissing, goods_},
                                         {ledgertexts::PurchaseQuantityNotPositive, quantity_},
                                         {ledgertexts::PurchaseQuantityNotWhole, quantity_},
                                         {ledgertexts::PurchasePriceNotPositive, unitPrice_},
                                         {ledgertexts::PurchasePriceDecimals, unitPrice_},
                                         {ledgertexts::PurchaseTotalInvalid, total_},
                                         {ledgertexts::PurchaseDiscountInvalid, discount_},
                                         {ledgertexts::PurchaseAmountMismatch, amount_}});
        return;
    }
    purchaseNumber_ = result.number;
    number_->setText(result.number);
    SetEditing(false);
}

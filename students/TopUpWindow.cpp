#include "TopUpWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "AppState.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "Database.h"
#include "LedgerInput.h"
#include "LedgerListWindow.h"
#include "Messages.h"
#include "StudentLedger.h"
#include "TextRoutines.h"

namespace {

// An edit box standing over a wider chooser, so that only the chooser's drop-down button shows beside it.
class OverlaidBox : public QWidget {
  public:
    // Takes over both widgets by setParent, so Qt deletes them with this one; the callers create
    // them without a parent. raise() is needed because the chooser, added last, would otherwise
    // cover the box.
    OverlaidBox(QLineEdit* box, QWidget* chooser, QWidget* parent)
        : QWidget(parent), box_(box), chooser_(chooser) {
        box_->setParent(this);
        chooser_->setParent(this);
        box_->raise();
        setMinimumHeight(box_->sizeHint().height());
        setFocusProxy(box_);
    }
    QSize sizeHint() const override { return {260, box_->sizeHint().height()}; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        constexpr int kButtonWidth = 16;
        const int height = event->size().height();
        chooser_->setGeometry(0, 0, event->size().width(), height);
        // The box ends 16 pixels before the chooser does: at the hinted width of 260 it gets 244,
        // and the remaining strip keeps the drop-down button visible and clickable.
        box_->setGeometry(0, 0, event->size().width() - kButtonWidth, height);
    }

  private:
    QLineEdit* box_;
    QWidget* chooser_;
};

}  // namespace

TopUpWindow::TopUpWindow(app::EditMode editMode, const QString& studentNumber, const QString& topUpNumber,
                         QWidget* parent)
    : QDialog(parent), editMode_(editMode), topUpNumber_(topUpNumber) {
    setObjectName(QStringLiteral("TopUpWindow"));
    setWindowTitle(QStringLiteral("缴费充值"));

    header_ = new StudentHeaderGroup(QStringLiteral("基本信息"), QStringLiteral("编号"), this);

    auto* entry = new QGroupBox(this);
    entry->setObjectName(QStringLiteral("分组框2"));
    moment_ = new QLineEdit;
    moment_->setObjectName(QStringLiteral("编辑框_充值时间"));
    momentPicker_ = new QDateTimeEdit;
    momentPicker_->setObjectName(QStringLiteral("日期框_充值时间"));
    momentPicker_->setCalendarPopup(true);
    momentPicker_->setFocusPolicy(Qt::NoFocus);
    amount_ = new QLineEdit(entry);
    amount_->setObjectName(QStringLiteral("编辑框_充值金额"));
    reason_ = new QLineEdit;
    reason_->setObjectName(QStringLiteral("编辑框_充值事由"));
    reason_->setMaxLength(200);
    reasonChoices_ = new QComboBox;
    reasonChoices_->setObjectName(QStringLiteral("组合框_充值事由"));
    reasonChoices_->setFocusPolicy(Qt::NoFocus);
    auto* fields = new QFormLayout(entry);
    fields->addRow(QStringLiteral("充值时间"), new OverlaidBox(moment_, momentPicker_, entry));
    fields->addRow(QStringLiteral("充值金额"), amount_);
    fields->addRow(QStringLiteral("充值事由"), new OverlaidBox(reason_, reasonChoices_, entry));

    auto* commands = new QGroupBox(this);
    commands->setObjectName(QStringLiteral("分组框3"));
    saveButton_ = new QPushButton(QStringLiteral("确定保存"), commands);
    saveButton_->setObjectName(QStringLiteral("按钮_确定充值"));
    saveButton_->setDefault(true);
    auto* buttons = new QHBoxLayout(commands);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header_);
    layout->addWidget(entry);
    layout->addWidget(commands);
    resize(578, 300);

    connect(momentPicker_, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& picked) { moment_->setText(FormatDateText(picked, false)); });
    // A click on the day already shown changes no date, yet is a choice.
    if (QCalendarWidget* calendar = momentPicker_->calendarWidget()) {
        const auto pickDay = [this](QDate day) {
            if (day.isValid()) moment_->setText(FormatDateText(QDateTime(day, momentPicker_->time()), false));
        };
        connect(calendar, &QCalendarWidget::clicked, this, pickDay);
        connect(calendar, &QCalendarWidget::activated, this, pickDay);
    }
    connect(reasonChoices_, &QComboBox::activated, this,
            [this] { reason_->setText(reasonChoices_->currentText()); });
    connect(saveButton_, &QPushButton::clicked, this, &TopUpWindow::SaveTopUp);

    header_->LoadStudentHeader(LedgerConnection(), studentNumber);
    LoadTopUpReasonChoices();
    if (editMode_ == app::EditMode::Modify) {
        LoadTopUpRecord();
    } else {
        const QSignalBlocker quiet(momentPicker_);
        momentPicker_->setDateTime(CurrentMoment());
        moment_->setText(FormatDateText(CurrentMoment(), false));
    }
    setTabOrder(moment_, amount_);
    setTabOrder(amount_, reason_);
    setTabOrder(reason_, saveButton_);
    amount_->setFocus();
}

void TopUpWindow::LoadTopUpReasonChoices() {
    const QSignalBlocker quiet(reasonChoices_);
    reasonChoices_->clear();
    if (Connection* connection = LedgerConnection())
        reasonChoices_->addItems(TopUpReasonChoices(*connection));
    // Adding entries to an empty combo box makes the first one current; -1 undoes this, so no
    // reason looks chosen before the user picks one.
    reasonChoices_->setCurrentIndex(-1);
}

void TopUpWindow::LoadTopUpRecord() {
    Connection* connection = LedgerConnection();
    const TopUpRow row = connection ? ReadTopUp(*connection, topUpNumber_) : TopUpRow();
    // A top-up deleted meanwhile leaves the boxes empty; its save is refused.
    if (!row.found) return;
    // The blocker comes after the early return and lasts to the end of the method, which covers
    // the setDateTime below.
    const QSignalBlocker quiet(momentPicker_);
    momentPicker_->setDateTime(row.moment);
    moment_->setText(FormatDateText(row.moment, false));
    amount_->setText(AmountBoxText(row.amount));
    reason_->setText(row.reason);
}

void TopUpWindow::SaveTopUp() {
    Connection* connection = LedgerConnection();
    if (!connection) return;
    const TopUpInput input{header_->StudentNumber(), header_->StudentName(), moment_->text(), amount_->text(),
                           reason_->text()};
    const LedgerResult result = editMode_ == app::EditMode::Modify
                                    ? ModifyTopUp(*connection, topUpNumber_, input)
                                    : SaveNewTopUp(*connection, input, app::state().CurrentUserName);
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        FocusBoxAtFault(result.message, {{ledgertexts::TopUpTimeInvalid, moment_},
                                         {ledgertexts::TopUpAmountNotPositive, amount_},
                                         {ledgertexts::TopUpAmountDecimals, amount_},
                                         {ledgertexts::TopUpAmountTooLarge, amount_},
                                         {ledgertexts::TopUpReasonMissing, reason_}});
        return;
    }
    accept();
}

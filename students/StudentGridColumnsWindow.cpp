/*
 * Lets the user split the student table's columns into a displayed and a candidate list, for one
 * tab at a time. The table's column names are read once at construction. For the chosen tab the
 * displayed list is built from the saved settings first, and the candidates are then worked out
 * from it, so the two loads must run in that order. Moves change the two list widgets alone;
 * nothing is stored until the save, which writes the displayed names in their order from top to
 * bottom.
 */
#include "StudentGridColumnsWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "Database.h"
#include "Messages.h"
#include "PersonList.h"

namespace {

// A combo that asks for its items anew each time its list drops down.
class RefilledComboBox : public QComboBox {
  public:
    RefilledComboBox(std::function<QStringList()> items, QWidget* parent)
        : QComboBox(parent), items_(items) {}

    // Keeps the choice by its text, because its position can change when the captions do. If the
    // old caption is gone, the box stays on the first new entry.
    void Refill() {
        const QString current = currentText();
        // Clearing and filling move the current index; with signals blocked, listeners do not take
        // that for a choice.
        const QSignalBlocker quiet(this);
        clear();
        // An empty std::function would throw when called, so a missing source counts as an empty
        // list.
        addItems(items_ ? items_() : QStringList());
        const int index = findText(current);
        if (index >= 0) setCurrentIndex(index);
    }

    // The refill must come before the base call, which opens the list with the items present at
    // that moment.
    void showPopup() override {
        Refill();
        QComboBox::showPopup();
    }

  private:
    std::function<QStringList()> items_;
};

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
    return items;
}

// Appends the name unless the list holds it already.
void AddOnce(QListWidget* list, const QString& name) {
    // The comparison is for the whole text, so a name that is merely part of another does not
    // count as present.
    if (list->findItems(name, Qt::MatchExactly).isEmpty()) list->addItem(name);
}

}  // namespace

StudentGridColumnsWindow::StudentGridColumnsWindow(Connection& connection,
                                                   std::function<QStringList()> tabCaptions,
                                                   std::function<void()> reloadList, QWidget* parent)
    : QDialog(parent),
      connection_(connection),
      tabCaptions_(std::move(tabCaptions)),
      reloadList_(std::move(reloadList)) {
    setObjectName(QStringLiteral("StudentGridColumnsWindow"));
    setWindowTitle(QStringLiteral("表单显示项目配置"));

    // The combo gets its own copy of the callback, which stays usable for as long as the combo
    // exists.
    auto* combo = new RefilledComboBox(tabCaptions_, this);
    combo->setObjectName(QStringLiteral("组合框_选项卡名称"));
    combo->Refill();
    if (combo->count() == 0) combo->addItem(QStringLiteral("所有"));
    // findText gives -1 when there is no such caption; max turns that into 0, the first tab.
    combo->setCurrentIndex(std::max(0, combo->findText(QStringLiteral("所有"))));
    tabChoice_ = combo;

    auto* candidateGroup = new QGroupBox(QStringLiteral("待选择项目"), this);
    candidates_ = new QListWidget(candidateGroup);
    candidates_->setObjectName(QStringLiteral("列表框_待选择项目"));
    (new QVBoxLayout(candidateGroup))->addWidget(candidates_);
    displayedGroup_ = new QGroupBox(this);
    displayedGroup_->setObjectName(QStringLiteral("分组框6"));
    displayed_ = new QListWidget(displayedGroup_);
    displayed_->setObjectName(QStringLiteral("列表框_表单显示项目"));
    (new QVBoxLayout(displayedGroup_))->addWidget(displayed_);

    auto* all = MakeButton(QStringLiteral("按钮_全选"), QStringLiteral("全选"), this);
    auto* clear = MakeButton(QStringLiteral("按钮_清空"), QStringLiteral("清空"), this);
    auto* right = MakeButton(QStringLiteral("按钮_右移"), QStringLiteral(">>>"), this);
    auto* left = MakeButton(QStringLiteral("按钮_左移"), QStringLiteral("<<<"), this);
    auto* up = MakeButton(QStringLiteral("按钮_上移"), QStringLiteral("上移"), this);
    auto* down = MakeButton(QStringLiteral("按钮_下移"), QStringLiteral("下移"), this);
    auto* save = MakeButton(QStringLiteral("按钮_保存配置"), QStringLiteral("保存配置"), this);

    auto* tabRow = new QHBoxLayout;
    tabRow->addWidget(new QLabel(QStringLiteral("选择拟配置的选项卡"), this));
    tabRow->addWidget(tabChoice_, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* button : {all, right, left, clear}) moves->addWidget(button);
    moves->addStretch(1);
    auto* order = new QVBoxLayout;
    order->addStretch(1);
    order->addWidget(up);
    order->addWidget(down);
    order->addStretch(1);
    order->addWidget(save);
    auto* lists = new QHBoxLayout;
    lists->addWidget(candidateGroup, 1);
    lists->addLayout(moves);
    lists->addWidget(displayedGroup_, 1);
    lists->addLayout(order);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tabRow);
    layout->addLayout(lists, 1);
    resize(560, 460);

    // activated is emitted for a choice by the user, not for setCurrentIndex, so the constructor
    // has to do the first load itself. Choosing a tab rebuilds both lists and drops moves that
    // were not saved.
    connect(tabChoice_, &QComboBox::activated, this, [this] {
        LoadDisplayedColumnItems();
        LoadCandidateColumnItems();
    });
    connect(right, &QPushButton::clicked, this, &StudentGridColumnsWindow::MoveRight);
    connect(left, &QPushButton::clicked, this, &StudentGridColumnsWindow::MoveLeft);
    connect(up, &QPushButton::clicked, this, &StudentGridColumnsWindow::MoveUp);
    connect(down, &QPushButton::clicked, this, &StudentGridColumnsWindow::MoveDown);
    connect(all, &QPushButton::clicked, this, &StudentGridColumnsWindow::DisplayAll);
    connect(clear, &QPushButton::clicked, this, &StudentGridColumnsWindow::ClearDisplayed);
    connect(save, &QPushButton::clicked, this, &StudentGridColumnsWindow::SaveDisplayedColumnItems);
    connect(candidates_, &QListWidget::itemDoubleClicked, this, &StudentGridColumnsWindow::MoveRight);
    connect(displayed_, &QListWidget::itemDoubleClicked, this, &StudentGridColumnsWindow::MoveLeft);

    // Must run before the two loads, which both work from tableColumns_.
    TableColumnNames(connection_, persons::Students(), tableColumns_);
    LoadDisplayedColumnItems();
    LoadCandidateColumnItems();
}

QStringList StudentGridColumnsWindow::DisplayedItems() const { return Items(displayed_); }

QStringList StudentGridColumnsWindow::CandidateItems() const { return Items(candidates_); }

void StudentGridColumnsWindow::LoadDisplayedColumnItems() {
    displayed_->clear();
    // The saved list of the tab and the columns of the table go in together, and the result
    // decides names and order.
    displayed_->addItems(
        DisplayedColumnItems(persons::Students(), tableColumns_,
                             ReadTabColumnList(persons::Students(), tabChoice_->currentText())));
    UpdateCaption();
}

void StudentGridColumnsWindow::LoadCandidateColumnItems() {
    candidates_->clear();
    // Works from the displayed list as it stands on screen, including moves not yet saved.
    candidates_->addItems(CandidateColumnItems(persons::Students(), tableColumns_, DisplayedItems()));
    UpdateCaption();
}

void StudentGridColumnsWindow::SaveDisplayedColumnItems() {
    const QString tab = tabChoice_->currentText();
    // On failure the lists stay as they are, so the user can try again, and the student list is
    // not reloaded.
    if (!SaveTabColumnList(persons::Students(), tab, DisplayedItems())) {
        messages::ShowMessage(QStringLiteral("表单显示项目保存失败！"), this);
        return;
    }
    messages::ShowMessage(tab + QStringLiteral("表单显示项目保存完毕！主界面刷新后可显示新配置效果！"), this);
    if (reloadList_) reloadList_();
}

void StudentGridColumnsWindow::MoveRight() {
    QListWidgetItem* item = candidates_->currentItem();
    // A list can have a current item that is not selected, so both are checked before anything
    // moves.
    if (!item || !item->isSelected()) return;
    // The text is copied over before the item is deleted. takeItem removes the item from the list
    // and passes its ownership to the caller, hence the delete.
    AddOnce(displayed_, item->text());
    delete candidates_->takeItem(candidates_->row(item));
    SelectFirstItems();
    UpdateCaption();
}

void StudentGridColumnsWindow::MoveLeft() {
    QListWidgetItem* item = displayed_->currentItem();
    if (!item || !item->isSelected()) return;
    // The name goes to the end of the candidates; its regular place returns when the candidates
    // are loaded again.
    AddOnce(candidates_, item->text());
    delete displayed_->takeItem(displayed_->row(item));
    SelectFirstItems();
    UpdateCaption();
}

void StudentGridColumnsWindow::MoveUp() {
    const int row = displayed_->currentRow();
    // Covers both the first row and -1, which stands for no current row, so currentItem is not
    // null in the second test.
    if (row <= 0 || !displayed_->currentItem()->isSelected()) return;
    // The item is taken out before the insertion happens. With A, B, C and row 1, taking B leaves
    // A, C, and inserting at 0 gives B, A, C.
    displayed_->insertItem(row - 1, displayed_->takeItem(row));
    displayed_->setCurrentRow(row - 1);
    UpdateCaption();
}

void StudentGridColumnsWindow::MoveDown() {
    const int row = displayed_->currentRow();
    if (row < 0 || row >= displayed_->count() - 1 || !displayed_->currentItem()->isSelected()) return;
    // The target row counts after the removal. With A, B, C and row 0, taking A leaves B, C, and
    // inserting at 1 gives B, A, C.
    displayed_->insertItem(row + 1, displayed_->takeItem(row));
    displayed_->setCurrentRow(row + 1);
    UpdateCaption();
}

void StudentGridColumnsWindow::DisplayAll() {
    // The names displayed keep their places; the former candidates follow in their order.
    for (const QString& name : CandidateItems()) AddOnce(displayed_, name);
    candidates_->clear();
    UpdateCaption();
}

// With nothing displayed, the candidates are worked out afresh instead of being moved over one by
// one. That load also updates the caption.
void StudentGridColumnsWindow::ClearDisplayed() {
    displayed_->clear();
    LoadCandidateColumnItems();
}

void StudentGridColumnsWindow::SelectFirstItems() {
    // A list with a single entry is left without this selection, so a repeated click on a move
    // button stops there until the user selects the entry.
    for (QListWidget* list : {candidates_, displayed_})
        if (list->count() > 1) list->setCurrentRow(0);
}

void StudentGridColumnsWindow::UpdateCaption() {
    displayedGroup_->setTitle(QStringLiteral("表单显示项目(%1)").arg(displayed_->count()));
}

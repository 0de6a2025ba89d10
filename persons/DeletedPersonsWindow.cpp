/*
 * Lists deleted persons of one kind and lets the user search them, tick rows, and restore the
 * ticked persons or delete them for good. The kind_ description supplies the texts, the person
 * data and the purge function, so the same window serves different kinds. Searching sets search_
 * and each action ends in LoadDeletedPersons, which reads the list again under that search. The
 * ticks live only in the grid, so a reload starts from a freshly filled list.
 */
#include "DeletedPersonsWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <algorithm>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "InstitutionTree.h"
#include "ListGrid.h"
#include "Messages.h"
#include "WorkspaceWindow.h"

namespace {

constexpr int kDesignedWidth = 920;
constexpr int kDesignedHeight = 580;
constexpr int kTabsHeight = 92;        // 高级选择夹1 as designed
constexpr int kSearchAreaHeight = 92;  // 分组框2 as designed

// The label has no parent at first; adding it to a row makes it a child of the widget that the row
// lays out.
QLabel* MakeLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Builds the command page, the search area and the list, then connects them. The list is loaded
// last, since LoadDeletedPersons fills and clears grid_ without testing that it exists.
DeletedPersonsWindow::DeletedPersonsWindow(const DeletedPersonsKind& kind, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), kind_(kind) {
    setObjectName(kind_.objectName);
    setWindowTitle(kind_.title);
    // Closing frees the window, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(720, 360);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("高级选择夹1"));
    auto* page = new QWidget;
    auto* pageRow = new QHBoxLayout(page);
    restoreButton_ = MakeButton(QStringLiteral("超级按钮_恢复数据"), QStringLiteral("恢复数据"), page);
    purgeButton_ = MakeButton(QStringLiteral("超级按钮_彻底删除"), QStringLiteral("彻底删除"), page);
    for (QPushButton* button : {restoreButton_, purgeButton_}) button->setMinimumSize(100, 34);
    // The texts shown are also the mode values: PurgeDeletedPersons compares the chosen text with
    // PurgeWithLedgersMode and passes it on to the purge function.
    purgeMode_ = MakeChoices(kind_.purgeModeName, {PurgeKeepLedgersMode, PurgeWithLedgersMode}, 0, page);
    pageRow->addWidget(restoreButton_);
    pageRow->addWidget(purgeButton_);
    pageRow->addSpacing(16);
    pageRow->addWidget(MakeLabel(QStringLiteral("请选择彻底删除学生的模式"), purgeMode_));
    pageRow->addWidget(purgeMode_);
    pageRow->addStretch(1);
    tabs_->addTab(page, QStringLiteral("基本操作"));

    searchArea_ = MakeArea(QStringLiteral("分组框2"), {}, this);
    auto* searchRow = new QHBoxLayout(searchArea_);
    auto* keywordArea = MakeArea(QStringLiteral("分组框5"), QStringLiteral("关键词查询"), searchArea_);
    auto* keywordRow = new QHBoxLayout(keywordArea);
    searchField_ =
        MakeChoices(QStringLiteral("组合框_查询字段"), DeletedPersonSearchFields(), 0, keywordArea);
    keyword_ = MakeEditBox(QStringLiteral("编辑框_关键词"), {}, keywordArea);
    searchButton_ = MakeButton(QStringLiteral("按钮_关键词查询"), QStringLiteral("关键词查询"), keywordArea);
    keywordRow->addWidget(MakeLabel(QStringLiteral("关键词字段"), searchField_));
    keywordRow->addWidget(searchField_);
    keywordRow->addWidget(MakeLabel(QStringLiteral("查询关键词"), keyword_));
    keywordRow->addWidget(keyword_, 1);
    keywordRow->addWidget(searchButton_);
    refreshButton_ = MakeButton(QStringLiteral("按钮_清除查询状态"), QStringLiteral("刷新"), searchArea_);
    tickAllButton_ = MakeButton(QStringLiteral("按钮_执行全选"), QStringLiteral("执行全选"), searchArea_);
    untickAllButton_ = MakeButton(QStringLiteral("按钮_清除全选"), QStringLiteral("清除全选"), searchArea_);
    // The keyword area takes all the spare width; the three buttons beside it keep their own.
    searchRow->addWidget(keywordArea, 1);
    searchRow->addWidget(refreshButton_);
    searchRow->addWidget(tickAllButton_);
    searchRow->addWidget(untickAllButton_);

    listArea_ = MakeArea(QStringLiteral("分组框3"), {}, this);
    grid_ = MakeGrid(QStringLiteral("高级表格1"), listArea_);

    connect(restoreButton_, &QPushButton::clicked, this, &DeletedPersonsWindow::RestoreDeletedPersons);
    connect(purgeButton_, &QPushButton::clicked, this, &DeletedPersonsWindow::PurgeDeletedPersons);
    connect(searchButton_, &QPushButton::clicked, this, &DeletedPersonsWindow::SearchByKeyword);
    connect(keyword_, &QLineEdit::returnPressed, this, &DeletedPersonsWindow::SearchByKeyword);
    connect(refreshButton_, &QPushButton::clicked, this, &DeletedPersonsWindow::ClearSearch);
    // Wrapped in a lambda because clicked carries the button's checked state, which would arrive
    // as false if the signal were joined straight to TickAll.
    connect(tickAllButton_, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(untickAllButton_, &QPushButton::clicked, this, [this] { TickAll(false); });

    // Centred in the main window.
    if (!workspace::CentreOverMainWindow(this, mainWindow, QSize(kDesignedWidth, kDesignedHeight)))
        resize(kDesignedWidth, kDesignedHeight);
    // Laid out before the first fill, so that the list opens on its first column.
    LayOut();
    LoadDeletedPersons();
}

// The three areas have no common layout, so each new size has to be worked out again here.
void DeletedPersonsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

// Stacks tabs, search area and list with gaps of 4. bottom() of a QRect is its last pixel row,
// hence the + 1: the tabs cover 2 to 93, the search area starts at 98 and the list at 194.
void DeletedPersonsWindow::LayOut() {
    const int w = width();
    // The list's height counts the window frame, as the designed layout does; it never runs past the
    // window's bottom.
    const int h = std::max(frameGeometry().height(), height());
    tabs_->setGeometry(10, 2, w - 20, kTabsHeight);
    searchArea_->setGeometry(tabs_->x(), tabs_->geometry().bottom() + 1 + 4, tabs_->width(),
                             kSearchAreaHeight);
    const int listTop = searchArea_->geometry().bottom() + 1 + 4;
    // At a height of 580 with a frame of 30 the first term gives 610 - 184 - 50 = 376 and the
    // second 580 - 194 - 4 = 382, so the list is 376 high. With a frame of more than 36 the second
    // term takes over and keeps the list inside the window.
    const int listHeight = std::min(h - (kTabsHeight + kSearchAreaHeight) - 50, height() - listTop - 4);
    listArea_->setGeometry(searchArea_->x(), listTop, searchArea_->width(), std::max(40, listHeight));
    grid_->setGeometry(4, 4, listArea_->width() - 8, listArea_->height() - 20);
}

// Without a connection the grid stays as it is. If the query fails it is emptied, so that no rows
// of an earlier list remain to be ticked.
void DeletedPersonsWindow::LoadDeletedPersons() {
    Connection* connection = app::state().MainConnection;
    if (!connection) return;
    Recordset recordset(*connection);
    if (!OpenDeletedPersons(recordset, *kind_.person, search_)) {
        grid_->ClearGrid();
        return;
    }
    FillGridFromRecordset(*grid_, {}, recordset, true);
    const int widths[] = {40, 48, 100, 90, 170, 50, 70, 110, 220};
    // Stops at the shorter of the grid's columns and the widths given, so a kind with fewer
    // columns is no problem.
    for (int column = 0; column < grid_->ColumnCount() && column < int(std::size(widths)); ++column)
        grid_->SetColumnWidth(column, widths[column]);
    // Persons start at row 1, so a count of 1 means an empty list with nothing to select.
    if (grid_->RowCount() > 1) grid_->SetCurrentCell(1, kKeyColumn);
}

// The search keeps the field's index, not its name, so it depends on the order of
// DeletedPersonSearchFields. The keyword is taken as typed, and only a wholly empty one is
// refused. The search stays in force through restoring and purging until ClearSearch ends it.
void DeletedPersonsWindow::SearchByKeyword() {
    if (searchField_->currentIndex() < 0 || searchField_->currentText().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择查询字段！"), this);
        return;
    }
    if (keyword_->text().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请填写关键词！"), this);
        return;
    }
    search_ = {true, searchField_->currentIndex(), keyword_->text()};
    LoadDeletedPersons();
}

// Only switches the search off; the field and keyword boxes keep what the user entered.
void DeletedPersonsWindow::ClearSearch() {
    search_.active = false;
    LoadDeletedPersons();
}

// Reaches just the rows in the list, so during a search the persons it filtered out are not
// ticked.
void DeletedPersonsWindow::TickAll(bool ticked) {
    for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetCell(row, kTickColumn, CellKindCheck, ticked);
}

// Reads the ticks from the grid at the moment of the call; restore and purge each call it once and
// work on that fixed list.
QStringList DeletedPersonsWindow::TickedKeys() const {
    return CollectCheckedGridKeys(*grid_, kTickColumn, kKeyColumn, grid_->RowCount() - 1);
}

// Tests for ticked rows before asking, so the user is not made to confirm an empty action.
void DeletedPersonsWindow::RestoreDeletedPersons() {
    const QStringList keys = TickedKeys();
    if (keys.isEmpty()) {
        messages::ShowMessage(kind_.restoreNoneText, this);
        return;
    }
    if (!messages::Confirm(kind_.restoreQuestion, this, messages::OkByDefault)) return;
    Connection* connection = app::state().MainConnection;
    // Without a connection a failed outcome is made up on the spot, with all the keys in it, so
    // both cases share the error handling below.
    const PersonsOutcome outcome = connection
                                       ? RestorePersons(*connection, *kind_.person, keys)
                                       : PersonsOutcome{false, {}, {}, keys, QStringLiteral("恢复失败！")};
    if (!outcome.ok) messages::ShowMessage(outcome.message, this);
    // Runs after a failure as well, so that the grid shows what the database now holds. Success
    // needs no message, as the list itself shows it.
    LoadDeletedPersons();
}

// Asks two general questions first, then reads the mode and the ticked keys, then asks a third
// question worded for that mode. Any refusal ends it before data is touched.
void DeletedPersonsWindow::PurgeDeletedPersons() {
    if (!messages::Confirm(kind_.purgeQuestion, this)) return;
    if (!messages::Confirm(kind_.purgeModeQuestion, this)) return;
    // Read once, so the mode named in the last question is the one carried out. Any text other
    // than PurgeWithLedgersMode leads to the question about keeping the ledgers.
    const QString mode = purgeMode_->currentText();
    const QStringList keys = TickedKeys();
    if (keys.isEmpty()) {
        messages::ShowMessage(kind_.purgeNoneText, this);
        return;
    }
    if (!messages::Confirm(mode == PurgeWithLedgersMode ? kind_.purgeWithQuestion : kind_.purgeKeepQuestion,
                           this))
        return;
    Connection* connection = app::state().MainConnection;
    if (!connection) {
        messages::ShowMessage(messages::DeleteFailedText, this);
        return;
    }
    // The purge function comes from kind_, unlike restoring, where one shared function is given
    // the person data.
    const PersonsOutcome outcome = kind_.purge(*connection, keys, mode);
    messages::ShowMessage(outcome.ok ? QStringLiteral("删除完毕！！") : outcome.message, this);
    LoadDeletedPersons();
}

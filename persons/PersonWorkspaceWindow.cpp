#include "PersonWorkspaceWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "Clock.h"
#include "ControlMakers.h"
#include "Database.h"
#include "GridFiller.h"
#include "InstitutionTree.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PickList.h"

namespace {

const QString kAll = QStringLiteral("所有");
const QString kOpen = QStringLiteral("<<");
const QString kShut = QStringLiteral(">>");

Connection* MainConnection() { return app::state().MainConnection; }

}  // namespace

PersonWorkspaceWindow::PersonWorkspaceWindow(const PersonWorkspaceKind& kind, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), kind_(kind), mainWindow_(mainWindow), institutionPath_(kAll) {
    setObjectName(kind_.objectName);
    setWindowTitle(kind_.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kind_.sizes.minimum);
    BuildNavigation();
    BuildSearchArea();
    body_ = MakeArea(kind_.bodyName, {}, this);
    BuildLeftPane();
    BuildCentre();
    BuildRightPane();
}

void PersonWorkspaceWindow::Start() {
    LayOut();
    BuildCategoryTabs();
    FillTree();
    InstitutionChosen();
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { InstitutionChosen(); });
}

// ---------------------------------------------------------------- building

void PersonWorkspaceWindow::BuildNavigation() {
    navigation_ = new QTabWidget(this);
    navigation_->setObjectName(kind_.navigationName);
    for (const PersonWorkspacePage& page : kind_.pages) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(4, 4, 4, 4);
        for (const PersonWorkspaceCommand& command : page.commands) {
            auto* button =
                MakeButton(QString::fromUtf8(command.name), QString::fromUtf8(command.caption), widget);
            button->setMinimumSize(96, kind_.sizes.commandHeight);
            connect(button, &QPushButton::clicked, this, command.run);
            row->addWidget(button);
        }
        row->addStretch(1);
        navigation_->addTab(widget, page.title);
    }
    navigation_->setCurrentIndex(0);
}

void PersonWorkspaceWindow::BuildSearchArea() {
    const PersonTable& person = *kind_.person;
    searchArea_ = MakeArea(QStringLiteral("分组框1"), {}, this);
    dateField_ =
        MakeChoices(QStringLiteral("组合框_日期类型"), kind_.dateFields, kind_.dateField, searchArea_);
    fromBox_ =
        new DateTextBox(QStringLiteral("编辑框_起始日期"), QStringLiteral("日期框_起始日期"), searchArea_);
    toBox_ =
        new DateTextBox(QStringLiteral("编辑框_终止日期"), QStringLiteral("日期框_终止日期"), searchArea_);
    for (DateTextBox* box : {fromBox_, toBox_}) {
        box->setMinimumWidth(120);
        box->SetPickerTabStop();
    }
    auto* dateSearch = MakeButton(QStringLiteral("按钮_时段查询"), QStringLiteral("时段查询"), searchArea_);
    auto* combined = MakeButton(QStringLiteral("按钮_时段和关键词组合查询"),
                                QStringLiteral("时段和关键词组合查询"), searchArea_);
    auto* keywordGroup = MakeArea(QStringLiteral("分组框_关键词查询"), kind_.keywordAreaTitle, searchArea_);
    auto* keywordRow = new QHBoxLayout(keywordGroup);
    searchField_ =
        MakeChoices(QStringLiteral("组合框_查询字段"), person.searchColumns, kind_.searchField, keywordGroup);
    keyword_ = MakeEditBox(QStringLiteral("编辑框_关键词"), {}, keywordGroup);
    auto* keywordSearch = MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("关键词查询"), keywordGroup);
    keywordRow->addWidget(searchField_);
    keywordRow->addWidget(keyword_, 1);
    keywordRow->addWidget(keywordSearch);
    auto* refresh = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), searchArea_);
    sortField_ = MakeChoices(QStringLiteral("组合框_排序字段"), person.sortColumns, 0, searchArea_);
    sortOrder_ = MakeChoices(QStringLiteral("组合框_排序方式"),
                             {QStringLiteral("正序"), QStringLiteral("倒序")}, 0, searchArea_);
    QList<QWidget*> stops;
    stops << dateField_ << fromBox_->TextBox() << fromBox_->Picker() << toBox_->TextBox() << toBox_->Picker()
          << dateSearch << combined;

    if (kind_.keywordAreaTitle.isEmpty()) {
        // Two rows: the date search above; the untitled keyword group, refresh, sort and ticks below.
        auto* layout = new QGridLayout(searchArea_);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setVerticalSpacing(4);
        fromBox_->TextBox()->setPlaceholderText(QStringLiteral("起始日期"));
        toBox_->TextBox()->setPlaceholderText(QStringLiteral("终止日期"));
        auto* dateRow = new QHBoxLayout;
        dateRow->addWidget(new QLabel(QStringLiteral("日期类型"), searchArea_));
        dateRow->addWidget(dateField_);
        dateRow->addWidget(new QLabel(QStringLiteral("起始"), searchArea_));
        dateRow->addWidget(fromBox_);
        dateRow->addWidget(new QLabel(QStringLiteral("终止"), searchArea_));
        dateRow->addWidget(toBox_);
        dateRow->addWidget(dateSearch);
        dateRow->addWidget(combined);
        dateRow->addStretch(1);
        keywordRow->setContentsMargins(6, 2, 6, 2);
        keyword_->setMinimumWidth(160);
        auto* lowerRow = new QHBoxLayout;
        lowerRow->addWidget(keywordGroup, 1);
        lowerRow->addWidget(refresh);
        lowerRow->addWidget(new QLabel(QStringLiteral("排序"), searchArea_));
        lowerRow->addWidget(sortField_);
        lowerRow->addWidget(sortOrder_);
        stops << searchField_ << keyword_ << keywordSearch << refresh << sortField_ << sortOrder_;
        if (kind_.tickButtons) {
            auto* tickAll =
                MakeButton(QStringLiteral("按钮_执行全选"), QStringLiteral("执行全选"), searchArea_);
            auto* tickNone =
                MakeButton(QStringLiteral("按钮_清除全选"), QStringLiteral("清除全选"), searchArea_);
            lowerRow->addWidget(tickAll);
            lowerRow->addWidget(tickNone);
            stops << tickAll << tickNone;
            connect(tickAll, &QPushButton::clicked, this, [this] { TickAll(true); });
            connect(tickNone, &QPushButton::clicked, this, [this] { TickAll(false); });
        }
        layout->addLayout(dateRow, 0, 0);
        layout->addLayout(lowerRow, 1, 0);
    } else {
        // One row, for a titled keyword group: the date boxes, the date buttons and the sort boxes each
        // in a column of two, then the keyword group and refresh.
        auto* row = new QHBoxLayout(searchArea_);
        row->setContentsMargins(6, 4, 6, 4);
        keywordRow->setContentsMargins(6, 2, 6, 2);
        auto* dates = new QGridLayout;
        dates->addWidget(dateField_, 0, 0, 1, 2);
        dates->addWidget(new QLabel(QStringLiteral("起始")), 1, 0);
        dates->addWidget(fromBox_, 1, 1);
        dates->addWidget(new QLabel(QStringLiteral("终止")), 1, 2);
        dates->addWidget(toBox_, 1, 3);
        row->addLayout(dates);
        auto* dateButtons = new QVBoxLayout;
        dateButtons->addWidget(dateSearch);
        dateButtons->addWidget(combined);
        row->addLayout(dateButtons);
        auto* order = new QVBoxLayout;
        order->addWidget(sortField_);
        order->addWidget(sortOrder_);
        row->addLayout(order);
        row->addWidget(keywordGroup, 1);
        row->addWidget(refresh);
        stops << sortField_ << sortOrder_ << searchField_ << keyword_ << keywordSearch << refresh;
    }
    // The date boxes are two stops each, the edit box and then its picker.
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) QWidget::setTabOrder(stops[i], stops[i + 1]);

    connect(keywordSearch, &QPushButton::clicked, this, [this] { Search(SearchMode::Keyword); });
    connect(keyword_, &QLineEdit::returnPressed, this, [this] { Search(SearchMode::Keyword); });
    connect(dateSearch, &QPushButton::clicked, this, [this] { Search(SearchMode::DateRange); });
    connect(combined, &QPushButton::clicked, this, [this] { Search(SearchMode::KeywordAndDateRange); });
    connect(refresh, &QPushButton::clicked, this, [this] { Search(SearchMode::None); });
}

void PersonWorkspaceWindow::BuildLeftPane() {
    leftPane_ = MakeArea(QStringLiteral("分组框_左侧目录区"), {}, body_);
    leftTitle_ = new QLabel(QStringLiteral("管理机构列表"), leftPane_);
    leftTitle_->setObjectName(QStringLiteral("标签_左侧栏标题"));
    leftFold_ = MakeButton(QStringLiteral("按钮_左伸缩"), kOpen, leftPane_);
    tree_ = new QTreeWidget(leftPane_);
    tree_->setObjectName(QStringLiteral("树型框1"));
    tree_->setHeaderHidden(true);
    connect(leftFold_, &QPushButton::clicked, this, [this] { Fold(true); });
}

void PersonWorkspaceWindow::BuildCentre() {
    centre_ = MakeArea(kind_.centreName, {}, body_);
    classifyFrame_ = new QFrame(centre_);
    classifyFrame_->setObjectName(QStringLiteral("外形框1"));
    auto* classifyRow = new QHBoxLayout(classifyFrame_);
    classifyRow->setContentsMargins(2, 0, 2, 0);
    classify_ = MakeChoices(QStringLiteral("组合框_分类方式"), {QStringLiteral("类别")}, 0, classifyFrame_);
    classifyRow->addWidget(new QLabel(QStringLiteral("分类方式"), classifyFrame_));
    classifyRow->addWidget(classify_);
    classifyRow->addStretch(1);
    categoryTabs_ = new QTabBar(centre_);
    categoryTabs_->setObjectName(kind_.categoryTabsName);
    categoryTabs_->setExpanding(false);
    categoryTabs_->setUsesScrollButtons(true);
    grid_ = MakeGrid(QStringLiteral("高级表格1"), centre_);
    countLabel_ = new QLabel(centre_);
    countLabel_->setObjectName(QStringLiteral("透明标签_汇总显示"));

    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("右键菜单"));
    gridMenu_->addAction(kind_.widthsMenuText, this, &PersonWorkspaceWindow::SaveColumnWidths);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
    connect(categoryTabs_, &QTabBar::currentChanged, this, &PersonWorkspaceWindow::CategoryChosen);
    connect(grid_, &ListGrid::SelectionChanged, this, &PersonWorkspaceWindow::PersonSelected);
}

void PersonWorkspaceWindow::BuildRightPane() {
    rightPane_ = MakeArea(QStringLiteral("分组框_右侧附属区"), {}, body_);
    rightFold_ = MakeButton(QStringLiteral("按钮_右伸缩"), kShut, rightPane_);
    rightTitle_ = new QLabel(QStringLiteral("附属信息区"), rightPane_);
    rightTitle_->setObjectName(QStringLiteral("标签_右侧栏标题"));
    connect(rightFold_, &QPushButton::clicked, this, [this] { Fold(false); });
    basicBox_ = MakeArea(kind_.basicName, kind_.basicTitle, rightPane_);
    detailBox_ = MakeArea(kind_.detailName, kind_.detailTitle, rightPane_);
    detailTabs_ = new QTabBar(detailBox_);
    detailTabs_->setObjectName(QStringLiteral("高级选择夹1"));
    for (const QString& caption : kind_.detailTabs) detailTabs_->addTab(caption);
    detailTabs_->setExpanding(false);
    detailGrid_ = MakeGrid(kind_.detailGridName, detailBox_);
    connect(detailTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!loading_ && tab >= 0) ReloadDetailTab();
    });
}

void PersonWorkspaceWindow::BuildCategoryTabs() {
    loading_ = true;
    while (categoryTabs_->count() > 0) categoryTabs_->removeTab(categoryTabs_->count() - 1);
    categoryTabs_->addTab(kAll);
    categoryCodes_ = {QString()};
    if (classify_->currentText() == QStringLiteral("类别") && MainConnection() && kind_.categories) {
        QList<CodePickEntry> categories;
        CodePickEntries(*MainConnection(), *kind_.categories, categories);
        for (const CodePickEntry& category : categories) {
            categoryTabs_->addTab(category.name);
            categoryCodes_.append(category.code);
        }
    }
    categoryTabs_->setCurrentIndex(0);
    loading_ = false;
}

void PersonWorkspaceWindow::FillTree() {
    if (!MainConnection()) return;
    Recordset recordset(*MainConnection());
    FillInstitutionTree(tree_, recordset, kAll);
    tree_->expandAll();
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

// ---------------------------------------------------------------- layout

void PersonWorkspaceWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void PersonWorkspaceWindow::LayOut() {
    const PersonWorkspaceSizes& s = kind_.sizes;
    const int w = width();
    navigation_->setGeometry(2, 0, w - 10, s.navigationHeight);
    searchArea_->setGeometry(2, navigation_->geometry().bottom() + 1 + 2, w - 10, 90);
    const int bodyTop = searchArea_->geometry().bottom() + 1 + 4;
    body_->setGeometry(2, bodyTop, w - 10,
                       std::max(s.bodyMinimumHeight, height() - bodyTop - s.bodyBottomMargin));
    const int bodyWidth = body_->width();
    const int paneHeight = body_->height() - 12 - 8;

    const int right =
        rightFolded_ ? bodyWidth - s.foldButtonWidth - s.rightFoldedInset : bodyWidth - s.rightPaneWidth - 2;
    rightPane_->setGeometry(right, 12, s.rightPaneWidth, paneHeight);
    rightFold_->setGeometry(2, s.foldButtonTop, s.foldButtonWidth, 24);
    rightTitle_->setGeometry(rightFold_->geometry().right() + 1 + 2, 10,
                             s.rightPaneWidth - s.foldButtonWidth - 2, s.titleHeight);
    LayOutRightPane(paneHeight);

    const int left = leftFolded_ ? s.foldButtonWidth + s.leftFoldedInset - s.leftPaneWidth : 2;
    leftPane_->setGeometry(left, 12, s.leftPaneWidth, paneHeight);
    leftFold_->setGeometry(s.leftPaneWidth - s.foldButtonWidth - 2, s.foldButtonTop, s.foldButtonWidth, 24);
    leftTitle_->setGeometry(s.titleIndent, 10, s.leftPaneWidth - s.foldButtonWidth - s.titleMargin,
                            s.titleHeight);
    tree_->setGeometry(2, s.treeTop, s.leftPaneWidth - s.treeMargin, paneHeight - s.treeTop - s.treeBottom);

    const int centreLeft = left + s.leftPaneWidth + 4;
    centre_->setGeometry(centreLeft, 12, std::max(100, right - centreLeft - s.centreRightGap), paneHeight);
    const int centreWidth = centre_->width();
    classifyFrame_->setGeometry(5, 12, centreWidth - s.classifyMargin, s.classifyHeight);
    const int stripWidth = centreWidth - 5 - 10;
    const int stripHeight = !s.fixedTabStrip ? categoryTabs_->sizeHint().height()
                            : stripWidth <= 876 && categoryTabs_->count() >= 9 ? 54
                                                                               : 27;
    categoryTabs_->setGeometry(5, classifyFrame_->geometry().bottom() + 1 + 2, stripWidth, stripHeight);
    const int gridTop = categoryTabs_->geometry().bottom() + 1 + 4;
    grid_->setGeometry(5, gridTop, stripWidth,
                       std::max(s.gridMinimumHeight, paneHeight - gridTop - s.gridBottom));
    countLabel_->setGeometry(5, grid_->geometry().bottom() + 1 + 2,
                             s.countWidth > 0 ? s.countWidth : stripWidth, s.countHeight);

    // A folded pane keeps only its fold button in view.
    for (QWidget* part : {static_cast<QWidget*>(basicBox_), static_cast<QWidget*>(detailBox_),
                          static_cast<QWidget*>(rightTitle_)})
        part->setVisible(!rightFolded_);
    for (QWidget* part : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(leftTitle_)})
        part->setVisible(!leftFolded_);
}

void PersonWorkspaceWindow::LayOutRightPane(int paneHeight) {
    const PersonWorkspaceSizes& s = kind_.sizes;
    basicBox_->setGeometry(6, s.basicTop, s.rightPaneWidth - s.basicMargin, s.basicHeight);
    const int detailTop = basicBox_->geometry().bottom() + 1 + 4;
    detailBox_->setGeometry(6, detailTop, basicBox_->width(),
                            std::max(s.detailMinimumHeight, paneHeight - detailTop - 4));
    detailTabs_->setGeometry(6, s.detailTabsTop, detailBox_->width() - 12,
                             s.detailTabsHeight > 0 ? s.detailTabsHeight : detailTabs_->sizeHint().height());
    const int gridTop = detailTabs_->geometry().bottom() + 1 + 1;
    detailGrid_->setGeometry(
        6, gridTop, detailBox_->width() - 12,
        std::max(s.detailGridMinimumHeight, detailBox_->height() - gridTop - s.detailGridBottom));
}

// The fold state is held apart from the caption, which only shows it.
void PersonWorkspaceWindow::Fold(bool left) {
    bool& folded = left ? leftFolded_ : rightFolded_;
    folded = !folded;
    if (left)
        leftFold_->setText(folded ? kShut : kOpen);
    else
        rightFold_->setText(folded ? kOpen : kShut);
    LayOut();
}

// ---------------------------------------------------------------- list

QStringList PersonWorkspaceWindow::CategoryTabCaptions() const {
    QStringList captions;
    for (int i = 0; i < categoryTabs_->count(); ++i) captions.append(categoryTabs_->tabText(i));
    return captions;
}

int PersonWorkspaceWindow::CurrentCategoryTab() const { return std::max(0, categoryTabs_->currentIndex()); }

QString PersonWorkspaceWindow::CurrentTabCaption() const {
    return categoryTabs_->tabText(CurrentCategoryTab());
}

void PersonWorkspaceWindow::InstitutionChosen() {
    institutionPath_ = InstitutionPath(tree_->currentItem());
    ReloadPersonList();
}

void PersonWorkspaceWindow::CategoryChosen(int tab) {
    if (loading_ || tab < 0) return;
    detailGrid_->ClearGrid();
    LoadPersonList(tab);
}

void PersonWorkspaceWindow::ReloadPersonList() { LoadPersonList(CurrentCategoryTab()); }

void PersonWorkspaceWindow::LoadPersonList(int tab) {
    const PersonTable& person = *kind_.person;
    // A reload forgets the person that was current; the first row is chosen again below.
    app::state().*kind_.selectedNumber = QString();
    ShowPersonDetails({});
    detailGrid_->ClearGrid();
    Connection* connection = MainConnection();
    if (!connection) return;
    if (tableColumns_.isEmpty()) TableColumnNames(*connection, person, tableColumns_);

    PersonListRequest request;
    request.columns =
        ResolveListColumns(person, tableColumns_, ReadTabColumnList(person, categoryTabs_->tabText(tab)));
    request.institutionPath = institutionPath_;
    if (tab > 0 && tab < categoryCodes_.size()) request.categoryCode = categoryCodes_.at(tab);
    // The search conditions are the ones the last search button took and checked; boxes changed since
    // count only at the next search, so a command's reload never runs on unchecked dates.
    request.searchMode = searchMode_;
    request.searchField = search_.field;
    request.keyword = search_.keyword;
    request.dateField = search_.dateField;
    request.from = search_.from;
    request.to = search_.to;
    request.sortField = sortField_->currentIndex();
    request.descending = sortOrder_->currentIndex() != 0;
    request.today = CurrentDate();

    Recordset recordset(*connection);
    loading_ = true;
    if (!OpenPersonList(recordset, person, request)) {
        // A list that cannot be read shows nothing: rows of other conditions would be taken for these.
        grid_->ClearGrid();
        loading_ = false;
        countLabel_->setText(QStringLiteral("当前数据条数：0"));
        messages::ShowMessage(kind_.listFailedText, this);
        return;
    }
    FillGridFromRecordset(*grid_, {}, recordset, true);
    grid_->FitColumnsToTexts(kKeyColumn);
    ApplyColumnWidths();
    countLabel_->setText(QStringLiteral("当前数据条数：%1").arg(grid_->RowCount() - 1));
    if (grid_->RowCount() > 1) grid_->SetCurrentCell(1, kKeyColumn);
    loading_ = false;
    PersonSelected();
}

void PersonWorkspaceWindow::ApplyColumnWidths() {
    grid_->RestoreColumnWidths(ReadTabColumnWidths(*kind_.person, CurrentTabCaption()));
}

void PersonWorkspaceWindow::SaveColumnWidths() {
    const bool saved = SaveTabColumnWidths(*kind_.person, CurrentTabCaption(), grid_->ColumnWidthsText());
    messages::ShowMessage(saved ? QStringLiteral("【成功】表单自定义列宽保存成功！")
                                : QStringLiteral("【失败】表单自定义列宽保存失败！"),
                          this);
}

QString PersonWorkspaceWindow::CurrentPersonNumber() const {
    const int row = grid_->CurrentRow();
    return row > 0 ? grid_->CellText(row, kKeyColumn) : QString();
}

QString PersonWorkspaceWindow::ChosenPersonNumber() const { return grid_->ChosenText(kKeyColumn); }

void PersonWorkspaceWindow::PersonSelected() {
    if (loading_) return;
    const QString number = CurrentPersonNumber();
    app::state().*kind_.selectedNumber = number;
    ShowPersonDetails(number);
    ReloadDetailTab();
}

void PersonWorkspaceWindow::ReloadDetailTab() {
    detailGrid_->ClearGrid();
    const QString number = CurrentPersonNumber();
    if (!number.isEmpty() && MainConnection()) LoadDetailTab(detailTabs_->currentIndex(), number);
}

void PersonWorkspaceWindow::Search(SearchMode mode) {
    const SearchCheck check =
        CheckListSearch(mode, keyword_->text(), fromBox_->TextBox()->text(), toBox_->TextBox()->text());
    if (!check.ok) {
        messages::ShowMessage(check.message, this);
        return;
    }
    search_ = {searchField_->currentIndex(), keyword_->text(), dateField_->currentIndex(), check.from,
               check.to};
    searchMode_ = mode;
    ReloadPersonList();
}

void PersonWorkspaceWindow::TickAll(bool ticked) {
    ListGrid::BulkUpdate bulk(*grid_);
    for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetCell(row, kTickColumn, CellKindCheck, ticked);
}

bool PersonWorkspaceWindow::RefuseUnlessAdministrator(const QString& refusal) {
    if (app::state().CurrentUserName == QStringLiteral("admin")) return false;
    messages::ShowMessage(refusal, this);
    return true;
}

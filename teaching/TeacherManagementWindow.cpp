#include "TeacherManagementWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "AppState.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "Database.h"
#include "DeletedTeachersWindow.h"
#include "ExcelDatasetImportWindow.h"
#include "ExportProgressWindow.h"
#include "GridFiller.h"
#include "InstitutionTree.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonList.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "PickList.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "TeacherEditWindow.h"
#include "TeacherLessonRecordsWindow.h"
#include "TeacherRecords.h"
#include "TeachingPlanEditWindow.h"
#include "TeachingPlanHistoryWindow.h"
#include "WorkspaceWindow.h"

namespace {

constexpr int kDesignedWidth = 1280;
constexpr int kDesignedHeight = 720;
constexpr int kNavigationHeight = 78;
constexpr int kSearchHeight = 90;
constexpr int kLeftPaneWidth = 210;
constexpr int kRightPaneWidth = 550;
constexpr int kSummaryHeight = 176;
constexpr int kFoldButtonWidth = 30;
constexpr int kFrameHeight = 30;

const QString kAdmin = QStringLiteral("admin");
const QString kChooseData = QStringLiteral("请先选择数据！");
const QString kAll = QStringLiteral("所有");
const QString kExportName = QStringLiteral("教师信息");

Connection* MainConnection() { return app::state().MainConnection; }

// The history grids' index column is 30 pixels, too narrow for "合计": the totals row's label runs on
// over the hidden key column and the next one, both empty in that row.
void SpanTotalsLabel(ListGrid& grid) {
    grid.clearSpans();
    const int last = grid.RowCount() - 1;
    if (last >= 1 && grid.ColumnCount() > 2 && grid.CellText(last, 0) == QStringLiteral("合计"))
        grid.setSpan(last - 1, 0, 1, 3);
}

}  // namespace

TeacherManagementWindow::TeacherManagementWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
    setObjectName(QStringLiteral("TeacherManagementWindow"));
    setWindowTitle(QStringLiteral("教师管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(980, 520);
    institutionPath_ = kAll;

    BuildNavigation();
    BuildSearchArea();
    body_ = MakeArea(QStringLiteral("分组框2"), {}, this);
    BuildLeftPane();
    BuildCentre();
    BuildRightPane();

    if (!workspace::CentreOverMainWindow(this, mainWindow, QSize(kDesignedWidth, kDesignedHeight)))
        resize(kDesignedWidth, kDesignedHeight);
    LayoutTeacherWindow();

    LoadTeacherCategoryTabs();
    if (Connection* connection = MainConnection()) {
        Recordset recordset(*connection);
        FillInstitutionTree(tree_, recordset, kAll);
        if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
    }
    RefreshTeacherList(categoryTabIndex_);
}

void TeacherManagementWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<TeacherManagementWindow>(mainWindow);
}

// ---------------------------------------------------------------- building

void TeacherManagementWindow::BuildNavigation() {
    navigation_ = new QTabWidget(this);
    navigation_->setObjectName(QStringLiteral("高级选择夹_教师管理导航"));
    struct Command {
        const char* name;
        const char* caption;
        void (TeacherManagementWindow::*run)();
    };
    const auto addPage = [this](const QString& caption, std::initializer_list<Command> commands) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        for (const Command& command : commands) {
            QPushButton* button =
                MakeButton(QString::fromUtf8(command.name), QString::fromUtf8(command.caption), page);
            button->setMinimumSize(96, 36);
            connect(button, &QPushButton::clicked, this, command.run);
            row->addWidget(button);
        }
        row->addStretch(1);
        navigation_->addTab(page, caption);
    };
    addPage(QStringLiteral("主页"),
            {{"超级按钮_新增教师", "新增教师", &TeacherManagementWindow::NewTeacher},
             {"超级按钮_修改教师", "修改教师", &TeacherManagementWindow::ModifyTeacher},
             {"超级按钮_删除教师", "删除教师", &TeacherManagementWindow::SoftDeleteSelectedTeachers},
             {"超级按钮_新增排课", "新增排课", &TeacherManagementWindow::NewPlan},
             {"超级按钮_排课历史", "排课历史", &TeacherManagementWindow::OpenPlanHistory},
             {"超级按钮_教学记录", "教学记录", &TeacherManagementWindow::OpenLessonRecords},
             {"超级按钮_已删除教师", "已删除教师", &TeacherManagementWindow::OpenDeletedTeachers}});
    addPage(QStringLiteral("数据"),
            {{"超级按钮_条码打印", "条码打印", &TeacherManagementWindow::PrintTeacherLabels},
             {"超级按钮_导入人员", "导入教师", &TeacherManagementWindow::ImportTeachers},
             {"超级按钮_导出学生", "导出表单", &TeacherManagementWindow::ExportGrid},
             {"超级按钮_表单选择导出", "表单选择导出", &TeacherManagementWindow::ExportTickedRows},
             {"超级按钮_清空教师数据", "清空教师数据", &TeacherManagementWindow::WipeTeachers}});
    navigation_->setCurrentIndex(0);
}

void TeacherManagementWindow::BuildSearchArea() {
    searchArea_ = MakeArea(QStringLiteral("分组框1"), {}, this);
    auto* row = new QHBoxLayout(searchArea_);

    auto* dates = new QGridLayout;
    dateField_ =
        MakeChoices(QStringLiteral("组合框_日期类型"), persons::Teachers().dateColumns, 0, searchArea_);
    fromBox_ =
        new DateTextBox(QStringLiteral("编辑框_起始日期"), QStringLiteral("日期框_起始日期"), searchArea_);
    toBox_ =
        new DateTextBox(QStringLiteral("编辑框_终止日期"), QStringLiteral("日期框_终止日期"), searchArea_);
    for (DateTextBox* box : {fromBox_, toBox_}) box->setMinimumWidth(120);
    dates->addWidget(dateField_, 0, 0, 1, 2);
    dates->addWidget(new QLabel(QStringLiteral("起始")), 1, 0);
    dates->addWidget(fromBox_, 1, 1);
    dates->addWidget(new QLabel(QStringLiteral("终止")), 1, 2);
    dates->addWidget(toBox_, 1, 3);
    row->addLayout(dates);
    auto* dateButtons = new QVBoxLayout;
    QPushButton* dateSearch =
        MakeButton(QStringLiteral("按钮_时段查询"), QStringLiteral("时段查询"), searchArea_);
    QPushButton* bothSearch = MakeButton(QStringLiteral("按钮_时段和关键词组合查询"),
                                         QStringLiteral("时段和关键词组合查询"), searchArea_);
    dateButtons->addWidget(dateSearch);
    dateButtons->addWidget(bothSearch);
    row->addLayout(dateButtons);

    auto* order = new QVBoxLayout;
    sortField_ =
        MakeChoices(QStringLiteral("组合框_排序字段"), persons::Teachers().sortColumns, 0, searchArea_);
    sortOrder_ = MakeChoices(QStringLiteral("组合框_排序方式"),
                             {QStringLiteral("正序"), QStringLiteral("倒序")}, 0, searchArea_);
    order->addWidget(sortField_);
    order->addWidget(sortOrder_);
    row->addLayout(order);

    QGroupBox* keywordArea =
        MakeArea(QStringLiteral("分组框_关键词查询"), QStringLiteral("关键词查询"), searchArea_);
    auto* keywordRow = new QHBoxLayout(keywordArea);
    searchField_ =
        MakeChoices(QStringLiteral("组合框_查询字段"), persons::Teachers().searchColumns, 2, keywordArea);
    keyword_ = MakeEditBox(QStringLiteral("编辑框_关键词"), {}, keywordArea);
    QPushButton* keywordSearch =
        MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("关键词查询"), keywordArea);
    keywordRow->addWidget(searchField_);
    keywordRow->addWidget(keyword_, 1);
    keywordRow->addWidget(keywordSearch);
    row->addWidget(keywordArea, 1);
    QPushButton* refresh = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), searchArea_);
    row->addWidget(refresh);

    connect(keywordSearch, &QPushButton::clicked, this, [this] { Search(searchmodes::Keyword); });
    connect(keyword_, &QLineEdit::returnPressed, this, [this] { Search(searchmodes::Keyword); });
    connect(dateSearch, &QPushButton::clicked, this, [this] { Search(searchmodes::DateRange); });
    connect(bothSearch, &QPushButton::clicked, this, [this] { Search(searchmodes::KeywordAndDateRange); });
    connect(refresh, &QPushButton::clicked, this, [this] { Search(searchmodes::None); });
}

void TeacherManagementWindow::BuildLeftPane() {
    leftPane_ = MakeArea(QStringLiteral("分组框_左侧目录区"), {}, body_);
    leftTitle_ = new QLabel(QStringLiteral("管理机构列表"), leftPane_);
    leftTitle_->setObjectName(QStringLiteral("标签_左侧栏标题"));
    leftFold_ = MakeButton(QStringLiteral("按钮_左伸缩"), QStringLiteral("<<"), leftPane_);
    tree_ = new QTreeWidget(leftPane_);
    tree_->setObjectName(QStringLiteral("树型框1"));
    tree_->setHeaderHidden(true);
    connect(leftFold_, &QPushButton::clicked, this, &TeacherManagementWindow::FoldLeft);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { InstitutionChosen(item); });
    connect(tree_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { InstitutionChosen(item); });
}

void TeacherManagementWindow::BuildCentre() {
    centre_ = MakeArea(QStringLiteral("分组框8"), {}, body_);
    classifyFrame_ = new QFrame(centre_);
    classifyFrame_->setObjectName(QStringLiteral("外形框1"));
    auto* frameRow = new QHBoxLayout(classifyFrame_);
    frameRow->setContentsMargins(2, 0, 2, 0);
    frameRow->addWidget(new QLabel(QStringLiteral("分类方式")));
    frameRow->addWidget(
        MakeChoices(QStringLiteral("组合框_分类方式"), {QStringLiteral("类别")}, 0, classifyFrame_));
    frameRow->addStretch(1);
    categoryTabs_ = new QTabBar(centre_);
    categoryTabs_->setObjectName(QStringLiteral("高级选择夹_教师信息管理"));
    categoryTabs_->setExpanding(false);
    categoryTabs_->addTab(kAll);
    grid_ = MakeGrid(QStringLiteral("高级表格1"), centre_);
    countLabel_ = new QLabel(centre_);
    countLabel_->setObjectName(QStringLiteral("透明标签_汇总显示"));

    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("右键菜单"));
    gridMenu_->addAction(QStringLiteral("保存表单列宽配置"), this,
                         &TeacherManagementWindow::SaveTeacherColumnWidths);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid_->viewport()->mapToGlobal(at)); });
    connect(categoryTabs_, &QTabBar::currentChanged, this, &TeacherManagementWindow::CategoryChosen);
    connect(grid_, &ListGrid::SelectionChanged, this, [this] {
        if (!loadingList_) TeacherSelected();
    });
}

void TeacherManagementWindow::BuildRightPane() {
    rightPane_ = MakeArea(QStringLiteral("分组框_右侧附属区"), {}, body_);
    rightFold_ = MakeButton(QStringLiteral("按钮_右伸缩"), QStringLiteral(">>"), rightPane_);
    rightTitle_ = new QLabel(QStringLiteral("附属信息区"), rightPane_);
    rightTitle_->setObjectName(QStringLiteral("标签_右侧栏标题"));
    connect(rightFold_, &QPushButton::clicked, this, &TeacherManagementWindow::FoldRight);

    summaryBox_ = MakeArea(QStringLiteral("分组框_教师基本信息"), QStringLiteral("教师基本信息"), rightPane_);
    auto* summary = new QGridLayout(summaryBox_);
    photo_ = new PhotoBox(summaryBox_);
    photo_->setObjectName(QStringLiteral("图片框_照片"));
    photo_->setFixedSize(110, 136);
    summary->addWidget(photo_, 0, 0, 4, 1);
    const auto addBox = [&](int row, const QString& name, const QString& label) {
        auto* box = MakeEditBox(name, {}, summaryBox_);
        SetReadOnlyBox(box);
        PlaceLabelled(summary, row, 1, label, box);
        return box;
    };
    idNumberBox_ = addBox(0, QStringLiteral("编辑框_身份证号"), QStringLiteral("身份证号"));
    phoneBox_ = addBox(1, QStringLiteral("编辑框_电话"), QStringLiteral("联系电话"));
    weChatBox_ = addBox(2, QStringLiteral("编辑框_微信账号"), QStringLiteral("微信账号"));
    addressBox_ = addBox(3, QStringLiteral("编辑框_现居住地"), QStringLiteral("住址"));
    summary->setColumnStretch(2, 1);

    historyBox_ = MakeArea(QStringLiteral("分组框_教学历史记录"), QStringLiteral("教学历史"), rightPane_);
    historyTabs_ = new QTabBar(historyBox_);
    historyTabs_->setObjectName(QStringLiteral("高级选择夹1"));
    historyTabs_->addTab(QStringLiteral("授课计划"));
    historyTabs_->addTab(QStringLiteral("教学记录"));
    historyGrid_ = MakeGrid(QStringLiteral("高级表格_教学历史记录"), historyBox_);

    historyMenu_ = new QMenu(this);
    historyMenu_->setObjectName(QStringLiteral("右键菜单2"));
    historyMenu_->addAction(QStringLiteral("修改排课"), this, &TeacherManagementWindow::ModifyPlan);
    historyMenu_->addAction(QStringLiteral("删除排课"), this, &TeacherManagementWindow::DeletePlan);
    historyGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(historyGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (historyTabs_->currentIndex() == 0) historyMenu_->popup(historyGrid_->viewport()->mapToGlobal(at));
    });
    connect(historyTabs_, &QTabBar::currentChanged, this, &TeacherManagementWindow::HistoryTabChosen);
    // The last choice is recorded for whoever reads it; the commands here read the grid itself.
    connect(historyGrid_, &ListGrid::SelectionChanged, this,
            [this] { app::state().SelectedPlanNumber = CurrentPlanNumber(); });
}

// ---------------------------------------------------------------- layout

void TeacherManagementWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutTeacherWindow();
}

void TeacherManagementWindow::LayoutTeacherWindow() {
    const int w = width();
    navigation_->setGeometry(2, 0, w - 10, kNavigationHeight);
    searchArea_->setGeometry(2, navigation_->geometry().bottom() + 1 + 2, w - 10, kSearchHeight);
    const int bodyTop = searchArea_->geometry().bottom() + 1 + 4;
    body_->setGeometry(2, bodyTop, w - 10, std::max(200, height() - bodyTop - 6));
    const int bodyWidth = body_->width();
    const int paneHeight = body_->height() - 12 - 8;

    const int rightLeft = rightFolded_ ? bodyWidth - kFoldButtonWidth - 4 : bodyWidth - kRightPaneWidth - 2;
    rightPane_->setGeometry(rightLeft, 12, kRightPaneWidth, paneHeight);
    rightFold_->setGeometry(2, 10, kFoldButtonWidth, 24);
    rightTitle_->setGeometry(rightFold_->geometry().right() + 1 + 2, 10,
                             kRightPaneWidth - kFoldButtonWidth - 2, 24);

    const int leftLeft = leftFolded_ ? kFoldButtonWidth + 4 - kLeftPaneWidth : 2;
    leftPane_->setGeometry(leftLeft, 12, kLeftPaneWidth, paneHeight);
    leftFold_->setGeometry(kLeftPaneWidth - kFoldButtonWidth - 2, 10, kFoldButtonWidth, 24);
    leftTitle_->setGeometry(2 + 4, 10, kLeftPaneWidth - kFoldButtonWidth - 10, 24);
    tree_->setGeometry(2, 40, kLeftPaneWidth - 6, paneHeight - 46);

    const int centreLeft = leftPane_->geometry().right() + 1 + 4;
    centre_->setGeometry(centreLeft, 12, std::max(100, rightLeft - centreLeft - 4), paneHeight);
    const int centreWidth = centre_->width();
    classifyFrame_->setGeometry(5, 12, centreWidth - 15, kFrameHeight);
    categoryTabs_->setGeometry(5, classifyFrame_->geometry().bottom() + 1 + 2, centreWidth - 15,
                               categoryTabs_->sizeHint().height());
    const int gridTop = categoryTabs_->geometry().bottom() + 1 + 4;
    grid_->setGeometry(5, gridTop, centreWidth - 15, std::max(60, centre_->height() - gridTop - 30));
    countLabel_->setGeometry(5, grid_->geometry().bottom() + 1 + 2, centreWidth - 15, 22);

    summaryBox_->setGeometry(6, 40, kRightPaneWidth - 12, kSummaryHeight);
    const int historyTop = summaryBox_->geometry().bottom() + 1 + 4;
    historyBox_->setGeometry(6, historyTop, kRightPaneWidth - 12, std::max(80, paneHeight - historyTop - 4));
    historyTabs_->setGeometry(6, 24, historyBox_->width() - 12, historyTabs_->sizeHint().height());
    const int historyGridTop = historyTabs_->geometry().bottom() + 1 + 1;
    historyGrid_->setGeometry(6, historyGridTop, historyBox_->width() - 12,
                              std::max(40, historyBox_->height() - historyGridTop - 8));
    // Folded panes keep only their fold button in view.
    for (QWidget* part : {static_cast<QWidget*>(summaryBox_), static_cast<QWidget*>(historyBox_),
                          static_cast<QWidget*>(rightTitle_)})
        part->setVisible(!rightFolded_);
    for (QWidget* part : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(leftTitle_)})
        part->setVisible(!leftFolded_);
}

void TeacherManagementWindow::FoldLeft() {
    leftFolded_ = leftFold_->text() == QStringLiteral("<<");
    leftFold_->setText(leftFolded_ ? QStringLiteral(">>") : QStringLiteral("<<"));
    LayoutTeacherWindow();
}

void TeacherManagementWindow::FoldRight() {
    rightFolded_ = rightFold_->text() == QStringLiteral(">>");
    rightFold_->setText(rightFolded_ ? QStringLiteral("<<") : QStringLiteral(">>"));
    LayoutTeacherWindow();
}

// ---------------------------------------------------------------- list

void TeacherManagementWindow::LoadTeacherCategoryTabs() {
    const QSignalBlocker blocker(categoryTabs_);
    while (categoryTabs_->count() > 1) categoryTabs_->removeTab(categoryTabs_->count() - 1);
    categoryCodes_ = {QString()};
    QList<CodePickEntry> entries;
    if (Connection* connection = MainConnection())
        CodePickEntries(*connection, picklists::TeacherCategoryTabs(), entries);
    for (const CodePickEntry& entry : entries) {
        categoryTabs_->addTab(entry.name);
        categoryCodes_.append(entry.code);
    }
    categoryTabs_->setCurrentIndex(0);
    categoryTabIndex_ = 0;
}

QString TeacherManagementWindow::CurrentTabCaption() const {
    return categoryTabs_->tabText(std::max(0, categoryTabs_->currentIndex()));
}

void TeacherManagementWindow::RefreshTeacherList(int tabIndex) {
    Connection* connection = MainConnection();
    if (!connection) return;
    if (tableColumns_.isEmpty()) TableColumnNames(*connection, persons::Teachers(), tableColumns_);
    PersonListRequest request;
    request.columns = ResolveListColumns(persons::Teachers(), tableColumns_,
                                         ReadTabColumnList(persons::Teachers(), CurrentTabCaption()));
    request.institutionPath = institutionPath_;
    if (tabIndex > 0 && tabIndex < categoryCodes_.size()) request.categoryCode = categoryCodes_.at(tabIndex);
    // The search conditions are the ones the last search button took; boxes changed since count only
    // at the next search, so a command's reload never fails on them.
    request.searchMode = searchMode_;
    request.searchField = search_.field;
    request.keyword = search_.keyword;
    request.dateField = search_.dateField;
    request.from = search_.from;
    request.to = search_.to;
    request.sortField = sortField_->currentIndex();
    request.descending = sortOrder_->currentIndex() == 1;
    request.today = CurrentDate();
    Recordset recordset(*connection);
    if (!OpenPersonList(recordset, persons::Teachers(), request)) {
        messages::ShowMessage(QStringLiteral("教师列表查询失败！"), this);
        return;
    }
    loadingList_ = true;
    FillGridFromRecordset(*grid_, {}, recordset, true);
    grid_->FitColumnsToTexts(2);
    if (grid_->RowCount() > 1) grid_->SetCurrentCell(1, 2);
    loadingList_ = false;
    ApplySavedTeacherColumnWidths();
    countLabel_->setText(QStringLiteral("当前数据条数：%1").arg(grid_->RowCount() - 1));
    TeacherSelected();
}

void TeacherManagementWindow::ApplySavedTeacherColumnWidths() {
    grid_->RestoreColumnWidths(ReadTabColumnWidths(persons::Teachers(), CurrentTabCaption()));
}

void TeacherManagementWindow::SaveTeacherColumnWidths() {
    const bool saved =
        SaveTabColumnWidths(persons::Teachers(), CurrentTabCaption(), grid_->ColumnWidthsText());
    messages::ShowMessage(saved ? QStringLiteral("【成功】表单自定义列宽保存成功！")
                                : QStringLiteral("【失败】表单自定义列宽保存失败！"),
                          this);
}

void TeacherManagementWindow::Search(int mode) {
    const SearchCheck check =
        CheckListSearch(mode, keyword_->text(), fromBox_->TextBox()->text(), toBox_->TextBox()->text());
    if (!check.ok) {
        messages::ShowMessage(check.message, this);
        return;
    }
    search_ = {searchField_->currentIndex(), keyword_->text(), dateField_->currentIndex(), check.from,
               check.to};
    searchMode_ = mode;
    ReloadList();
}

void TeacherManagementWindow::InstitutionChosen(QTreeWidgetItem* item) {
    if (!item) return;
    institutionPath_ = InstitutionPath(item);
    ReloadList();
}

void TeacherManagementWindow::CategoryChosen(int index) {
    categoryTabIndex_ = std::max(0, index);
    historyGrid_->ClearGrid();
    RefreshTeacherList(categoryTabIndex_);
}

QString TeacherManagementWindow::CurrentTeacherNumber() const {
    const int row = grid_->CurrentRow();
    return row > 0 ? grid_->CellText(row, 2) : QString();
}

QString TeacherManagementWindow::CurrentPlanNumber() const {
    const int row = historyGrid_->CurrentRow();
    if (historyTabs_->currentIndex() != 0 || row <= 0 || row >= historyGrid_->RowCount() - 1) return {};
    return historyGrid_->CellText(row, 1);
}

QString TeacherManagementWindow::ChosenTeacherNumber() const { return grid_->ChosenText(2); }

QString TeacherManagementWindow::ChosenPlanNumber() const {
    return historyTabs_->currentIndex() == 0 ? historyGrid_->ChosenText(1) : QString();
}

void TeacherManagementWindow::TeacherSelected() {
    app::state().SelectedTeacherNumber = CurrentTeacherNumber();
    ShowTeacherSummary();
    ReloadHistory();
}

void TeacherManagementWindow::ShowTeacherSummary() {
    TeacherSummary summary;
    const QString number = CurrentTeacherNumber();
    if (Connection* connection = MainConnection(); connection && !number.isEmpty())
        ReadTeacherSummary(*connection, number, summary);
    idNumberBox_->setText(summary.idNumber);
    phoneBox_->setText(number.isEmpty() ? QString()
                                        : summary.mobile + QStringLiteral("/") + summary.secondPhone);
    weChatBox_->setText(summary.weChat);
    addressBox_->setText(summary.address);
    if (summary.photo.isEmpty()) {
        photo_->ClearPhoto();
    } else {
        photo_->SetPhoto(summary.photo);
    }
}

void TeacherManagementWindow::HistoryTabChosen() {
    app::state().SelectedPlanNumber.clear();
    ReloadHistory();
}

void TeacherManagementWindow::ReloadHistory() {
    if (historyTabs_->currentIndex() == 0) {
        LoadTeacherPlansTab();
    } else {
        LoadTeacherLessonRecordsTab();
    }
}

void TeacherManagementWindow::LoadTeacherPlansTab() {
    Connection* connection = MainConnection();
    const QString teacher = CurrentTeacherNumber();
    Recordset recordset;
    if (connection) recordset.AttachRecordset(*connection);
    if (!connection || teacher.isEmpty() || !OpenTeacherPlans(recordset, teacher, QStringLiteral("班名"))) {
        historyGrid_->ClearGrid();
        return;
    }
    FillGridFromRecordset(*historyGrid_, {QStringLiteral("总课时数"), QStringLiteral("剩余时数")}, recordset,
                          false);
    historyGrid_->SetColumnWidths({30, 0, 150, 90, 80, 55, 55});
    SpanTotalsLabel(*historyGrid_);
    app::state().SelectedPlanNumber = CurrentPlanNumber();
}

void TeacherManagementWindow::LoadTeacherLessonRecordsTab() {
    Connection* connection = MainConnection();
    const QString teacher = CurrentTeacherNumber();
    Recordset recordset;
    if (connection) recordset.AttachRecordset(*connection);
    if (!connection || teacher.isEmpty() || !OpenTeacherLessonRecords(recordset, teacher)) {
        historyGrid_->ClearGrid();
        return;
    }
    FillGridFromRecordset(*historyGrid_, {QStringLiteral("教学时数")}, recordset, false);
    historyGrid_->SetColumnWidths({30, 0, 60, 60, 60, 60, 80, 170});
    SpanTotalsLabel(*historyGrid_);
    app::state().SelectedPlanNumber.clear();
}

// ---------------------------------------------------------------- commands

void TeacherManagementWindow::NewTeacher() {
    app::state().EditMode = app::EditMode::New;
    TeacherEditWindow editor(app::EditMode::New, {}, this);
    editor.exec();
    ReloadList();
}

void TeacherManagementWindow::ModifyTeacher() {
    const QString teacher = ChosenTeacherNumber();
    if (teacher.isEmpty()) {
        messages::ShowMessage(QStringLiteral("没有数据被选择，不能执行此操作！"), this);
        return;
    }
    app::state().EditMode = app::EditMode::Modify;
    TeacherEditWindow editor(app::EditMode::Modify, teacher, this);
    editor.exec();
    ReloadList();
}

void TeacherManagementWindow::SoftDeleteSelectedTeachers() {
    if (app::state().CurrentUserName != kAdmin) {
        messages::ShowMessage(SoftDeleteRefusedText, this);
        return;
    }
    const QStringList keys = CollectSelectedGridKeys(*grid_);
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要删除的教师！"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选中的全部教师么？"), this)) return;
    const PersonWriteResult result = MainConnection()
                                         ? SoftDeletePersons(*MainConnection(), persons::Teachers(), keys)
                                         : PersonWriteResult{false, messages::DeleteFailedText};
    if (!result.ok) messages::ShowMessage(result.message, this);
    ReloadList();
}

void TeacherManagementWindow::WipeTeachers() {
    if (app::state().CurrentUserName != kAdmin) {
        messages::ShowMessage(WipeRefusedText, this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("当前操作会清空全部教师数据，清空后不能恢复。现在确定要清空么？"),
                           this))
        return;
    const TeachingResult result = MainConnection()
                                      ? WipeAllTeachers(*MainConnection())
                                      : TeachingResult{false, QStringLiteral("教师信息清空执行失败！")};
    messages::ShowMessage(result.message, this);
}

void TeacherManagementWindow::PrintTeacherLabels() {
    const QStringList keys = CollectCheckedGridKeys(*grid_, 0, 2, grid_->RowCount() - 1);
    if (keys.isEmpty()) {
        messages::ShowMessage(kChooseData, this);
        return;
    }
    Report report;
    PrepareTeacherLabels(report, keys, MainConnection());
    report.PrintPreview(this);
}

void TeacherManagementWindow::NewPlan() {
    const QString teacher = ChosenTeacherNumber();
    if (teacher.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请先选择教师！"), this);
        return;
    }
    TeachingPlanEditWindow::Open(this, {app::EditMode::New, app::PlanEditorOrigin::Teacher, {}, {}, teacher});
    ReloadHistory();
}

void TeacherManagementWindow::ModifyPlan() {
    const QString plan = ChosenPlanNumber();
    if (plan.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要修改的授课计划!"), this);
        return;
    }
    TeachingPlanEditWindow::Open(
        this, {app::EditMode::Modify, app::PlanEditorOrigin::Teacher, plan, {}, CurrentTeacherNumber()});
    ReloadHistory();
}

void TeacherManagementWindow::DeletePlan() {
    const QString plan = ChosenPlanNumber();
    if (plan.isEmpty()) {
        messages::ShowMessage(kChooseData, this);
        return;
    }
    if (!MainConnection() || !messages::Confirm(PlanDeleteQuestion(*MainConnection(), plan), this))
        return;
    const TeachingResult result = DeleteTeachingPlan(*MainConnection(), plan);
    if (!result.ok) messages::ShowMessage(result.message, this);
    ReloadHistory();
}

void TeacherManagementWindow::OpenPlanHistory() {
    TeachingPlanHistoryWindow window(ChosenTeacherNumber(), this);
    window.exec();
}

void TeacherManagementWindow::OpenLessonRecords() {
    TeacherLessonRecordsWindow window(ChosenTeacherNumber(), this);
    window.exec();
}

void TeacherManagementWindow::OpenDeletedTeachers() { DeletedTeachersWindow::Open(parentWidget()); }

void TeacherManagementWindow::ImportTeachers() {
    if (!MainConnection()) return;
    ExcelDatasetImportWindow window(*MainConnection(), ImportTargetTable::Teachers, this);
    window.exec();
    ReloadList();
}

void TeacherManagementWindow::ExportGrid() { RunGridExport(this, *grid_, kExportName); }

void TeacherManagementWindow::ExportTickedRows() { RunCheckedGridRowsExport(this, *grid_, kExportName); }

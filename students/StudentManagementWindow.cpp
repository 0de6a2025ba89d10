#include "StudentManagementWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "AppState.h"
#include "BatchClassAssignmentWindow.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "Database.h"
#include "DeletedStudentsWindow.h"
#include "ExcelDatasetImportWindow.h"
#include "ExportProgressWindow.h"
#include "GridFiller.h"
#include "ImportModeWindow.h"
#include "InstitutionTree.h"
#include "LessonChargeHistoryWindow.h"
#include "ListGrid.h"
#include "Messages.h"
#include "PersonList.h"
#include "PersonPieces.h"
#include "PersonRecords.h"
#include "PickList.h"
#include "PurchaseListWindow.h"
#include "Report.h"
#include "ReportPrinting.h"
#include "StudentClassMembershipWindow.h"
#include "StudentCustomExportWindow.h"
#include "StudentDetails.h"
#include "StudentEditWindow.h"
#include "StudentExcelImportWindow.h"
#include "StudentGridColumnsWindow.h"
#include "StudentLedger.h"
#include "TopUpHistoryWindow.h"
#include "TopUpWindow.h"
#include "WorkspaceWindow.h"

namespace {

// What the exported workbooks of this window are named after.
const QString kExportName = QStringLiteral("学生信息");

constexpr int kDesignedWidth = 1280;
constexpr int kDesignedHeight = 760;
constexpr int kSearchAreaHeight = 90;
constexpr int kNavigationHeight = 96;
constexpr int kLeftPanelWidth = 200;
constexpr int kRightPanelWidth = 400;
constexpr int kFoldButtonWidth = 24;
constexpr int kBasicInfoHeight = 220;

const QString kAll = QStringLiteral("所有");
const QString kNothingChosen = QStringLiteral("没有数据被选择，不能执行此操作！");

Connection* MainConnection() { return app::state().MainConnection; }

bool IsAdministrator() { return app::state().CurrentUserName == QStringLiteral("admin"); }

// A date box whose chosen day goes into its edit box as date text.
QDateEdit* MakeDatePicker(const QString& name, QLineEdit* target, QWidget* parent) {
    auto* picker = new QDateEdit(CurrentDate(), parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const auto write = [target](const QDate& day) {
        target->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
    };
    QObject::connect(picker, &QDateEdit::userDateChanged, target, write);
    // A click on the day already shown changes nothing, and is still a choice.
    QObject::connect(picker->calendarWidget(), &QCalendarWidget::clicked, target, write);
    return picker;
}

}  // namespace

StudentManagementWindow::StudentManagementWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("StudentManagementWindow"));
    setWindowTitle(QStringLiteral("学生管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(980, 560);
    if (MainConnection()) TableColumnNames(*MainConnection(), persons::Students(), tableColumns_);

    BuildNavigation();
    BuildSearchArea();
    BuildInformationArea();
    resize(kDesignedWidth, kDesignedHeight);
    LayoutStudentManagementWindow();

    BuildStudentCategoryTabs();
    FillTree();
    SelectStudentInstitutionFilter();

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SelectStudentInstitutionFilter(); });
    connect(categoryTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (loading_ || tab < 0) return;
        detailGrid_->ClearGrid();
        LoadStudentList(tab);
    });
    connect(grid_, &ListGrid::SelectionChanged, this, [this] { StudentSelected(); });
    connect(detailTabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (!loading_ && tab >= 0) LoadStudentDetailTab(tab);
    });
}

void StudentManagementWindow::BuildNavigation() {
    navigation_ = new QTabWidget(this);
    navigation_->setObjectName(QStringLiteral("高级选择夹_学生管理导航"));
    struct Command {
        const char* name;
        const char* caption;
        void (StudentManagementWindow::*run)();
    };
    const auto page = [this](const QString& title, std::initializer_list<Command> commands) {
        auto* widget = new QWidget;
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(4, 4, 4, 4);
        for (const Command& command : commands) {
            auto* button =
                MakeButton(QString::fromUtf8(command.name), QString::fromUtf8(command.caption), widget);
            button->setMinimumSize(96, 52);
            connect(button, &QPushButton::clicked, this, command.run);
            row->addWidget(button);
        }
        row->addStretch(1);
        navigation_->addTab(widget, title);
    };
    page(QStringLiteral("主页"),
         {{"超级按钮_新增学生", "新增学生", &StudentManagementWindow::NewStudent},
          {"超级按钮_修改学生", "修改学生", &StudentManagementWindow::ModifyStudent},
          {"超级按钮_删除学生", "删除学生", &StudentManagementWindow::DeleteStudents},
          {"超级按钮_缴费充值", "缴费充值", &StudentManagementWindow::TopUp},
          {"超级按钮_充值清算", "充值清算", &StudentManagementWindow::SettleBalances},
          {"超级按钮_教学班调整", "教学班调整", &StudentManagementWindow::AdjustClasses},
          {"超级按钮_充值历史明细", "充值历史明细", &StudentManagementWindow::ShowTopUpHistory},
          {"超级按钮_上课消费明细", "上课消费明细", &StudentManagementWindow::ShowLessonCharges},
          {"超级按钮_非课程消费管理", "非课程消费管理", &StudentManagementWindow::ManagePurchases},
          {"超级按钮_打印证卡", "打印证卡", &StudentManagementWindow::PrintStudentCards}});
    page(QStringLiteral("数据"),
         {{"超级按钮_导入人员", "导入人员", &StudentManagementWindow::ImportStudents},
          {"超级按钮_导出学生", "导出表单", &StudentManagementWindow::ExportGrid},
          {"超级按钮_表单选择导出", "表单选择导出", &StudentManagementWindow::ExportTickedRows},
          {"超级按钮_从数据库导出", "从数据库导出", &StudentManagementWindow::ExportWholeTable},
          {"超级按钮_自定义导出", "自定义导出", &StudentManagementWindow::OpenCustomExport},
          {"超级按钮_表项配置", "表项配置", &StudentManagementWindow::ConfigureColumns},
          {"超级按钮_已删除学生", "已删除学生", &StudentManagementWindow::ShowDeletedStudents},
          {"超级按钮_清空学生数据", "清空学生数据", &StudentManagementWindow::ClearAllStudentData}});
    navigation_->setCurrentIndex(0);
}

void StudentManagementWindow::BuildSearchArea() {
    searchArea_ = MakeArea(QStringLiteral("分组框1"), {}, this);
    auto* layout = new QGridLayout(searchArea_);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setVerticalSpacing(4);

    dateType_ = MakeChoices(QStringLiteral("组合框_日期类型"),
                            {QStringLiteral("出生日期"), QStringLiteral("入学日期")}, 1, searchArea_);
    fromText_ = MakeEditBox(QStringLiteral("编辑框_起始日期"), {}, searchArea_);
    toText_ = MakeEditBox(QStringLiteral("编辑框_终止日期"), {}, searchArea_);
    fromText_->setPlaceholderText(QStringLiteral("起始日期"));
    toText_->setPlaceholderText(QStringLiteral("终止日期"));
    fromPicker_ = MakeDatePicker(QStringLiteral("日期框_起始日期"), fromText_, searchArea_);
    toPicker_ = MakeDatePicker(QStringLiteral("日期框_终止日期"), toText_, searchArea_);
    auto* dateSearch = MakeButton(QStringLiteral("按钮_时段查询"), QStringLiteral("时段查询"), searchArea_);
    auto* combined = MakeButton(QStringLiteral("按钮_时段和关键词组合查询"),
                                QStringLiteral("时段和关键词组合查询"), searchArea_);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("日期类型"), searchArea_));
    dateRow->addWidget(dateType_);
    dateRow->addWidget(new QLabel(QStringLiteral("起始"), searchArea_));
    dateRow->addWidget(fromText_);
    dateRow->addWidget(fromPicker_);
    dateRow->addWidget(new QLabel(QStringLiteral("终止"), searchArea_));
    dateRow->addWidget(toText_);
    dateRow->addWidget(toPicker_);
    dateRow->addWidget(dateSearch);
    dateRow->addWidget(combined);
    dateRow->addStretch(1);

    // Untitled (its button says what it does): a title takes the height the boxes need in the 90 pixels.
    auto* keywordGroup = MakeArea(QStringLiteral("分组框_关键词查询"), {}, searchArea_);
    auto* keywordRow = new QHBoxLayout(keywordGroup);
    keywordRow->setContentsMargins(6, 2, 6, 2);
    searchField_ = MakeChoices(QStringLiteral("组合框_查询字段"),
                               {QStringLiteral("学生编号"), QStringLiteral("姓名"), QStringLiteral("性别")},
                               1, keywordGroup);
    keyword_ = MakeEditBox(QStringLiteral("编辑框_关键词"), {}, keywordGroup);
    keyword_->setMinimumWidth(160);
    auto* keywordSearch = MakeButton(QStringLiteral("按钮_查询"), QStringLiteral("关键词查询"), keywordGroup);
    keywordRow->addWidget(searchField_);
    keywordRow->addWidget(keyword_, 1);
    keywordRow->addWidget(keywordSearch);

    auto* refresh = MakeButton(QStringLiteral("按钮_刷新"), QStringLiteral("刷新"), searchArea_);
    sortField_ = MakeChoices(QStringLiteral("组合框_排序字段"),
                             {QStringLiteral("学生编号"), QStringLiteral("姓名")}, 0, searchArea_);
    sortOrder_ = MakeChoices(QStringLiteral("组合框_排序方式"),
                             {QStringLiteral("正序"), QStringLiteral("倒序")}, 0, searchArea_);
    auto* tickAll = MakeButton(QStringLiteral("按钮_执行全选"), QStringLiteral("执行全选"), searchArea_);
    auto* tickNone = MakeButton(QStringLiteral("按钮_清除全选"), QStringLiteral("清除全选"), searchArea_);
    auto* lowerRow = new QHBoxLayout;
    lowerRow->addWidget(keywordGroup, 1);
    lowerRow->addWidget(refresh);
    lowerRow->addWidget(new QLabel(QStringLiteral("排序"), searchArea_));
    lowerRow->addWidget(sortField_);
    lowerRow->addWidget(sortOrder_);
    lowerRow->addWidget(tickAll);
    lowerRow->addWidget(tickNone);
    layout->addLayout(dateRow, 0, 0);
    layout->addLayout(lowerRow, 1, 0);
    ChainTabsByLayout(layout);

    connect(keywordSearch, &QPushButton::clicked, this, [this] { Search(searchmodes::Keyword); });
    connect(keyword_, &QLineEdit::returnPressed, this, [this] { Search(searchmodes::Keyword); });
    connect(dateSearch, &QPushButton::clicked, this, [this] { Search(searchmodes::DateRange); });
    connect(combined, &QPushButton::clicked, this, [this] { Search(searchmodes::KeywordAndDateRange); });
    connect(refresh, &QPushButton::clicked, this, [this] { Search(searchmodes::None); });
    connect(tickAll, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(tickNone, &QPushButton::clicked, this, [this] { TickAll(false); });
}

void StudentManagementWindow::BuildInformationArea() {
    infoArea_ = MakeArea(QStringLiteral("分组框_信息区"), {}, this);

    leftPanel_ = MakeArea(QStringLiteral("分组框_左侧目录区"), {}, infoArea_);
    leftTitle_ = new QLabel(QStringLiteral("管理机构列表"), leftPanel_);
    leftTitle_->setObjectName(QStringLiteral("标签_左侧栏标题"));
    leftFold_ = MakeButton(QStringLiteral("按钮_左伸缩"), QStringLiteral("<<"), leftPanel_);
    tree_ = new QTreeWidget(leftPanel_);
    tree_->setObjectName(QStringLiteral("树型框1"));
    tree_->setHeaderHidden(true);

    centre_ = MakeArea(QStringLiteral("分组框_中间主体区"), {}, infoArea_);
    classifyFrame_ = new QFrame(centre_);
    classifyFrame_->setObjectName(QStringLiteral("外形框1"));
    auto* classifyRow = new QHBoxLayout(classifyFrame_);
    classifyRow->setContentsMargins(0, 0, 0, 0);
    classify_ = MakeChoices(QStringLiteral("组合框_分类方式"), {QStringLiteral("类别")}, 0, classifyFrame_);
    classifyRow->addWidget(new QLabel(QStringLiteral("分类方式"), classifyFrame_));
    classifyRow->addWidget(classify_);
    classifyRow->addStretch(1);
    categoryTabs_ = new QTabBar(centre_);
    categoryTabs_->setObjectName(QStringLiteral("高级选择夹_学生信息管理"));
    categoryTabs_->setExpanding(false);
    categoryTabs_->setUsesScrollButtons(true);
    grid_ = new ListGrid(centre_);
    grid_->setObjectName(QStringLiteral("高级表格1"));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    countLabel_ = new QLabel(centre_);
    countLabel_->setObjectName(QStringLiteral("透明标签_汇总显示"));
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("右键菜单"));
    gridMenu_->addAction(QStringLiteral("保存当前表单列宽配置"), this,
                         &StudentManagementWindow::SaveStudentGridColumnWidths);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid_->viewport()->mapToGlobal(at)); });

    rightPanel_ = MakeArea(QStringLiteral("分组框_右侧附属区"), {}, infoArea_);
    rightFold_ = MakeButton(QStringLiteral("按钮_右伸缩"), QStringLiteral(">>"), rightPanel_);
    rightTitle_ = new QLabel(QStringLiteral("附属信息区"), rightPanel_);
    rightTitle_->setObjectName(QStringLiteral("标签_右侧栏标题"));
    basicInfo_ = MakeArea(QStringLiteral("分组框_人员基本信息"), QStringLiteral("学生基本信息"), rightPanel_);
    auto* form = new QGridLayout(basicInfo_);
    identityBox_ = MakeEditBox(QStringLiteral("编辑框_身份证号"), {}, basicInfo_);
    phoneBox_ = MakeEditBox(QStringLiteral("编辑框_电话"), {}, basicInfo_);
    parentBox_ = MakeEditBox(QStringLiteral("编辑框_家长姓名"), {}, basicInfo_);
    addressBox_ = MakeEditBox(QStringLiteral("编辑框_现居住地"), {}, basicInfo_);
    const QList<QPair<QString, QLineEdit*>> boxes = {{QStringLiteral("身份证号"), identityBox_},
                                                     {QStringLiteral("联系电话"), phoneBox_},
                                                     {QStringLiteral("家长信息"), parentBox_},
                                                     {QStringLiteral("住址"), addressBox_}};
    for (int i = 0; i < boxes.size(); ++i) {
        SetReadOnlyBox(boxes[i].second);
        form->addWidget(new QLabel(boxes[i].first, basicInfo_), i, 0);
        form->addWidget(boxes[i].second, i, 1);
    }
    photo_ = new QLabel(basicInfo_);
    photo_->setObjectName(QStringLiteral("图片框_照片"));
    photo_->setFixedSize(120, 160);
    photo_->setFrameShape(QFrame::StyledPanel);
    photo_->setAlignment(Qt::AlignCenter);
    form->addWidget(photo_, 0, 2, 4, 1);

    detailArea_ = MakeArea(QStringLiteral("分组框_附属信息"), {}, rightPanel_);
    detailTabs_ = new QTabBar(detailArea_);
    detailTabs_->setObjectName(QStringLiteral("高级选择夹1"));
    detailTabs_->addTab(QStringLiteral("充值记录"));
    detailTabs_->addTab(QStringLiteral("选课情况"));
    detailTabs_->setExpanding(false);
    detailGrid_ = new ListGrid(detailArea_);
    detailGrid_->setObjectName(QStringLiteral("高级表格_附属信息"));

    connect(leftFold_, &QPushButton::clicked, this, [this] {
        leftCollapsed_ = !leftCollapsed_;
        leftFold_->setText(leftCollapsed_ ? QStringLiteral(">>") : QStringLiteral("<<"));
        LayoutStudentManagementWindow();
    });
    connect(rightFold_, &QPushButton::clicked, this, [this] {
        rightCollapsed_ = !rightCollapsed_;
        rightFold_->setText(rightCollapsed_ ? QStringLiteral("<<") : QStringLiteral(">>"));
        LayoutStudentManagementWindow();
    });
}

void StudentManagementWindow::Open(QWidget* mainWindow) {
    workspace::ShowWorkspaceWindow<StudentManagementWindow>(mainWindow,
                                                            QSize(kDesignedWidth, kDesignedHeight));
}

StudentManagementWindow* StudentManagementWindow::OpenWindow(QWidget* mainWindow) {
    return workspace::OpenWindowOf<StudentManagementWindow>(mainWindow);
}

void StudentManagementWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutStudentManagementWindow();
}

void StudentManagementWindow::LayoutStudentManagementWindow() {
    const int w = width();
    const int h = height();
    navigation_->setGeometry(2, 0, w - 10, kNavigationHeight);
    searchArea_->setGeometry(2, navigation_->geometry().bottom() + 1 + 2, navigation_->width(),
                             kSearchAreaHeight);
    const int infoTop = searchArea_->geometry().bottom() + 1 + 4;
    infoArea_->setGeometry(2, infoTop, searchArea_->width(), std::max(100, h - infoTop - 10));

    const int infoWidth = infoArea_->width();
    const int panelHeight = infoArea_->height() - 12 - 8;
    const int right = rightCollapsed_ ? infoWidth - kFoldButtonWidth : infoWidth - kRightPanelWidth - 2;
    const int left = leftCollapsed_ ? -kLeftPanelWidth + kFoldButtonWidth : 2;

    rightPanel_->setGeometry(right, 12, kRightPanelWidth, panelHeight);
    rightFold_->setGeometry(2, 8, kFoldButtonWidth, 24);
    rightTitle_->setGeometry(rightFold_->geometry().right() + 1 + 2, 10,
                             kRightPanelWidth - kFoldButtonWidth - 2, 20);
    basicInfo_->setGeometry(6, rightTitle_->geometry().bottom() + 1 + 2, kRightPanelWidth - 10,
                            kBasicInfoHeight);
    const int detailTop = basicInfo_->geometry().bottom() + 1 + 4;
    detailArea_->setGeometry(6, detailTop, basicInfo_->width(), std::max(60, panelHeight - detailTop - 4));
    detailTabs_->setGeometry(6, 16, detailArea_->width() - 12, 27);
    const int detailGridTop = detailTabs_->geometry().bottom() + 1 + 1;
    detailGrid_->setGeometry(6, detailGridTop, detailArea_->width() - 12,
                             std::max(20, detailArea_->height() - detailGridTop - 10));

    leftPanel_->setGeometry(left, 12, kLeftPanelWidth, panelHeight);
    leftFold_->setGeometry(kLeftPanelWidth - kFoldButtonWidth - 2, 8, kFoldButtonWidth, 24);
    leftTitle_->setGeometry(2, 10, kLeftPanelWidth - kFoldButtonWidth - 4, 20);
    const int treeTop = leftTitle_->geometry().bottom() + 1 + 2 + 4;
    tree_->setGeometry(2, treeTop, kLeftPanelWidth - 2 - 10, panelHeight - treeTop - 10);
    tree_->setVisible(!leftCollapsed_);

    const int centreLeft = left + kLeftPanelWidth + 4;
    centre_->setGeometry(centreLeft, 12, std::max(100, right - centreLeft - 8), panelHeight);
    const int centreWidth = centre_->width();
    classifyFrame_->setGeometry(5, 12, centreWidth - 10, 26);
    const int stripWidth = centreWidth - 5 - 10;
    const int stripHeight = stripWidth <= 876 && categoryTabs_->count() >= 9 ? 54 : 27;
    categoryTabs_->setGeometry(5, classifyFrame_->geometry().bottom() + 1 + 2, stripWidth, stripHeight);
    const int gridTop = categoryTabs_->geometry().bottom() + 1 + 4;
    grid_->setGeometry(5, gridTop, stripWidth, std::max(40, panelHeight - gridTop - 40));
    countLabel_->setGeometry(5, grid_->geometry().bottom() + 1 + 2, 300, 24);
}

void StudentManagementWindow::BuildStudentCategoryTabs() {
    loading_ = true;
    while (categoryTabs_->count() > 0) categoryTabs_->removeTab(categoryTabs_->count() - 1);
    categoryTabs_->addTab(kAll);
    if (classify_->currentText() == QStringLiteral("类别") && MainConnection()) {
        QList<CodePickEntry> categories;
        CodePickEntries(*MainConnection(), picklists::StudentCategoryTabs(), categories);
        for (const CodePickEntry& category : categories) {
            const int tab = categoryTabs_->addTab(category.name);
            categoryTabs_->setTabData(tab, category.code);
        }
    }
    categoryTabs_->setCurrentIndex(0);
    loading_ = false;
}

void StudentManagementWindow::FillTree() {
    if (!MainConnection()) return;
    Recordset recordset(*MainConnection());
    FillInstitutionTree(tree_, recordset, kAll);
    tree_->expandAll();
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

QStringList StudentManagementWindow::CategoryTabCaptions() const {
    QStringList captions;
    for (int i = 0; i < categoryTabs_->count(); ++i) captions.append(categoryTabs_->tabText(i));
    return captions;
}

int StudentManagementWindow::CurrentCategoryTab() const { return std::max(0, categoryTabs_->currentIndex()); }

void StudentManagementWindow::SelectStudentInstitutionFilter() {
    institutionPath_ = InstitutionPath(tree_->currentItem());
    LoadStudentList(CurrentCategoryTab());
}

void StudentManagementWindow::RefreshStudentList() { LoadStudentList(CurrentCategoryTab()); }

void StudentManagementWindow::LoadStudentList(int tab) {
    // A reload forgets the student that was current; the first row is chosen again below.
    app::state().SelectedStudentNumber.clear();
    ClearStudentDetails();
    Connection* connection = MainConnection();
    if (!connection) return;
    if (tableColumns_.isEmpty()) TableColumnNames(*connection, persons::Students(), tableColumns_);

    const QString caption = categoryTabs_->tabText(tab);
    PersonListRequest request;
    request.columns = ResolveListColumns(persons::Students(), tableColumns_,
                                         ReadTabColumnList(persons::Students(), caption));
    request.institutionPath = institutionPath_;
    request.categoryCode = tab > 0 ? categoryTabs_->tabData(tab).toString() : QString();
    request.searchMode = searchMode_;
    request.searchField = searchField_->currentIndex();
    request.keyword = searchMode_ == searchmodes::KeywordAndDateRange ? keyword_->text() : searchKeyword_;
    request.dateField = dateType_->currentIndex();
    if (searchMode_ == searchmodes::DateRange || searchMode_ == searchmodes::KeywordAndDateRange) {
        ReadDateText(fromText_->text().trimmed(), &request.from);
        ReadDateText(toText_->text().trimmed(), &request.to);
    }
    request.sortField = sortField_->currentIndex();
    request.descending = sortOrder_->currentIndex() != 0;
    request.today = CurrentDate();

    Recordset recordset(*connection);
    loading_ = true;
    if (!OpenPersonList(recordset, persons::Students(), request)) {
        grid_->ClearGrid();
        loading_ = false;
        countLabel_->setText(QStringLiteral("当前数据条数：0"));
        messages::ShowMessage(QStringLiteral("学生列表读取失败！"), this);
        return;
    }
    FillGridFromRecordset(*grid_, {}, recordset, true);
    grid_->FitColumnsToTexts(2);
    ApplyStudentGridColumnWidths(tab);
    countLabel_->setText(QStringLiteral("当前数据条数：%1").arg(grid_->RowCount() - 1));
    if (grid_->RowCount() > 1) grid_->SetCurrentCell(1, 2);
    loading_ = false;
    StudentSelected();
}

void StudentManagementWindow::ApplyStudentGridColumnWidths(int tab) {
    grid_->RestoreColumnWidths(ReadTabColumnWidths(persons::Students(), categoryTabs_->tabText(tab)));
}

void StudentManagementWindow::SaveStudentGridColumnWidths() {
    const bool saved = SaveTabColumnWidths(persons::Students(), categoryTabs_->tabText(CurrentCategoryTab()),
                                           grid_->ColumnWidthsText());
    messages::ShowMessage(saved ? QStringLiteral("【成功】表单自定义列宽保存成功！")
                                : QStringLiteral("【失败】表单自定义列宽保存失败！"),
                          this);
}

QString StudentManagementWindow::CurrentStudentNumber() const {
    const int row = grid_->CurrentRow();
    return row > 0 ? grid_->CellText(row, 2) : QString();
}

void StudentManagementWindow::StudentSelected() {
    if (loading_) return;
    const QString number = CurrentStudentNumber();
    app::state().SelectedStudentNumber = number;
    if (number.isEmpty()) {
        ClearStudentDetails();
        return;
    }
    ShowStudentDetails();
    LoadStudentDetailTab(detailTabs_->currentIndex());
}

void StudentManagementWindow::ClearStudentDetails() {
    for (QLineEdit* box : {identityBox_, phoneBox_, parentBox_, addressBox_}) box->clear();
    photo_->clear();
    detailGrid_->ClearGrid();
}

void StudentManagementWindow::ShowStudentDetails() {
    StudentDetails details;
    if (MainConnection()) ReadStudentDetails(*MainConnection(), CurrentStudentNumber(), details);
    identityBox_->setText(details.identityNumber);
    phoneBox_->setText(StudentPhoneText(details));
    parentBox_->setText(StudentParentText(details));
    addressBox_->setText(details.address);
    // Decoded at the box's size: a large stored photo is not decoded whole at every selection.
    const QImage picture = DecodePhoto(details.photo, photo_->size());
    if (!picture.isNull())
        photo_->setPixmap(QPixmap::fromImage(picture).scaled(photo_->size(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
    else
        photo_->clear();
}

void StudentManagementWindow::LoadStudentDetailTab(int tab) {
    detailGrid_->ClearGrid();
    const QString number = CurrentStudentNumber();
    if (number.isEmpty() || !MainConnection()) return;
    Recordset recordset(*MainConnection());
    const bool opened =
        tab == 1 ? OpenStudentTeachingPlans(recordset, number) : OpenRecentStudentTopUps(recordset, number);
    if (!opened) return;
    FillGridFromRecordset(*detailGrid_, {QStringLiteral("充值金额")}, recordset, false);
    detailGrid_->FitColumnsToTexts(2);
    detailGrid_->SetColumnWidth(1, 0);
}

void StudentManagementWindow::Search(int mode) {
    const SearchCheck check = CheckListSearch(mode, keyword_->text(), fromText_->text(), toText_->text());
    if (!check.ok) {
        messages::ShowMessage(check.message, this);
        return;
    }
    if (mode == searchmodes::Keyword) searchKeyword_ = keyword_->text();
    searchMode_ = mode;
    RefreshStudentList();
}

void StudentManagementWindow::TickAll(bool ticked) {
    ListGrid::BulkUpdate bulk(*grid_);
    for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetCell(row, 0, CellKindCheck, ticked);
}

// ---------------------------------------------------------------- commands

QString StudentManagementWindow::ChosenStudentNumber() const { return grid_->ChosenText(2); }

QString StudentManagementWindow::RequireCurrentStudent() {
    const QString number = ChosenStudentNumber();
    if (number.isEmpty()) messages::ShowMessage(kNothingChosen, this);
    return number;
}

void StudentManagementWindow::NewStudent() {
    app::state().EditMode = app::EditMode::New;
    StudentEditWindow editor(app::EditMode::New, {}, this);
    editor.exec();
    RefreshStudentList();
}

void StudentManagementWindow::ModifyStudent() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    app::state().EditMode = app::EditMode::Modify;
    StudentEditWindow editor(app::EditMode::Modify, number, this);
    editor.exec();
    RefreshStudentList();
}

void StudentManagementWindow::DeleteStudents() {
    if (!IsAdministrator()) {
        messages::ShowMessage(QStringLiteral("对不起，你没有删除会员权，请联系管理员授予。"), this);
        return;
    }
    const QStringList keys = CollectSelectedGridKeys(*grid_);
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请选择要删除的学生！"), this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("确定要删除当前选中的全部学生么？"), this) || !MainConnection())
        return;
    const PersonWriteResult result = SoftDeletePersons(*MainConnection(), persons::Students(), keys);
    RefreshStudentList();
    if (!result.ok) messages::ShowMessage(result.message, this);
}

void StudentManagementWindow::TopUp() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    app::state().EditMode = app::EditMode::New;
    OpenTopUpWindow(number);
    RefreshStudentList();
}

void StudentManagementWindow::SettleBalances() {
    const QStringList keys = CollectSelectedGridKeys(*grid_);
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("当前没有数据被选择，请选择数据后再操作！"), this);
        return;
    }
    if (!MainConnection()) return;
    const LedgerResult result = SettleStudentBalances(*MainConnection(), keys);
    RefreshStudentList();
    if (!result.ok && !result.message.isEmpty()) messages::ShowMessage(result.message, this);
}

void StudentManagementWindow::AdjustClasses() {
    const QStringList ticked = CollectCheckedGridKeys(*grid_, 0, 2, grid_->RowCount() - 1);
    if (!ticked.isEmpty()) {
        OpenBatchClassAssignmentWindow(ticked, this);
        return;
    }
    const QString number = ChosenStudentNumber();
    if (number.isEmpty()) {
        messages::ShowMessage(QStringLiteral("没有学生被选择，不能执行此操作！"), this);
        return;
    }
    OpenStudentClassMembershipWindow(number, this);
}

// The three ledger windows can change the student's balance (a modify, a delete, a purchase): the list
// reloads when they close so that it shows the balance as it now is, keeping the student and the ticks.
void StudentManagementWindow::ShowTopUpHistory() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    OpenTopUpHistoryWindow(number);
    ReloadKeepingChoice(number);
}

void StudentManagementWindow::ShowLessonCharges() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    OpenLessonChargeHistoryWindow(number);
    ReloadKeepingChoice(number);
}

void StudentManagementWindow::ManagePurchases() {
    const QString number = RequireCurrentStudent();
    if (number.isEmpty()) return;
    OpenPurchaseListWindow(number);
    ReloadKeepingChoice(number);
}

void StudentManagementWindow::ReloadKeepingChoice(const QString& studentNumber) {
    QSet<QString> ticked;
    for (int row = 1; row < grid_->RowCount(); ++row)
        if (grid_->IsTicked(row, 0)) ticked.insert(grid_->CellText(row, 2));
    RefreshStudentList();
    // Cell by cell: a bulk update would reset the grid and lose its current row.
    int chosen = 0;
    for (int row = 1; row < grid_->RowCount(); ++row) {
        const QString key = grid_->CellText(row, 2);
        if (ticked.contains(key)) grid_->SetCell(row, 0, CellKindCheck, true);
        if (key == studentNumber) chosen = row;
    }
    if (chosen > 0) grid_->SetCurrentCell(chosen, 2);
}

void StudentManagementWindow::PrintStudentCards() {
    const QStringList keys = CollectCheckedGridKeys(*grid_, 0, 2, grid_->RowCount() - 1);
    if (keys.isEmpty()) {
        messages::ShowMessage(QStringLiteral("请先选择数据！"), this);
        return;
    }
    Report report;
    PrepareStudentCards(report, keys);
    report.PrintPreview(this);
}

void StudentManagementWindow::ConfigureColumns() {
    if (!MainConnection()) return;
    StudentGridColumnsWindow window(
        *MainConnection(), [this] { return CategoryTabCaptions(); }, [this] { RefreshStudentList(); }, this);
    window.exec();
}

void StudentManagementWindow::ShowDeletedStudents() {
    DeletedStudentsWindow::Open(mainWindow_ ? mainWindow_ : this);
}

void StudentManagementWindow::ClearAllStudentData() {
    if (!IsAdministrator()) {
        messages::ShowMessage(QStringLiteral("此操作 属危险操作，只能由具有最高管理权的 admin账户来操作！"),
                              this);
        return;
    }
    if (!messages::Confirm(QStringLiteral("当前操作会清空全部学生数据，清空后不能恢复。现在确定要清空么？"),
                           this) ||
        !MainConnection())
        return;
    const bool cleared = ClearAllStudents(*MainConnection());
    RefreshStudentList();
    messages::ShowMessage(
        cleared ? QStringLiteral("学生信息清空执行完成！") : QStringLiteral("学生信息清空执行失败！"), this);
}

void StudentManagementWindow::OpenTopUpWindow(const QString& studentNumber) {
    TopUpWindow window(app::EditMode::New, studentNumber, {}, this);
    window.exec();
}

void StudentManagementWindow::OpenTopUpHistoryWindow(const QString& studentNumber) {
    TopUpHistoryWindow window(studentNumber, this);
    window.exec();
}

void StudentManagementWindow::OpenLessonChargeHistoryWindow(const QString& studentNumber) {
    LessonChargeHistoryWindow window(studentNumber, this);
    window.exec();
}

void StudentManagementWindow::OpenPurchaseListWindow(const QString& studentNumber) {
    PurchaseListWindow window(studentNumber, this);
    window.exec();
}

// The workbook exchange comes with the workbook windows.
void StudentManagementWindow::ImportStudents() {
    if (!MainConnection()) return;
    ImportModeWindow mode(app::state().ImportAsDataSet, this);
    mode.exec();
    app::state().ImportAsDataSet = mode.ImportAsDataSet();
    if (app::state().ImportAsDataSet) {
        ExcelDatasetImportWindow window(*MainConnection(), ImportTargetTable::Students, this,
                                        [this] { RefreshStudentList(); });
        window.exec();
    } else {
        StudentExcelImportWindow window(
            *MainConnection(), [this] { RefreshStudentList(); }, this);
        window.exec();
    }
}

void StudentManagementWindow::ExportGrid() { RunGridExport(this, *grid_, kExportName); }

void StudentManagementWindow::ExportTickedRows() { RunCheckedGridRowsExport(this, *grid_, kExportName); }

void StudentManagementWindow::ExportWholeTable() {
    if (MainConnection()) RunAllStudentsExport(this, *MainConnection());
}

void StudentManagementWindow::OpenCustomExport() {
    if (!MainConnection()) return;
    StudentCustomExportWindow window(*MainConnection(), this);
    window.exec();
}

void RefreshStudentList(QWidget* mainWindow) {
    if (StudentManagementWindow* window = StudentManagementWindow::OpenWindow(mainWindow))
        window->RefreshStudentList();
}

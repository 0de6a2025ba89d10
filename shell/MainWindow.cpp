/*
 * Builds the main window in code: the menus, a painted workspace with seven picture buttons, and
 * the status bar. Menu items and buttons all lead to Activate with their object name, which asks
 * the rights gate first and then runs the opener for that name. The window owns the main
 * Connection and Recordset and lends them out as raw pointers in app::state() until it is
 * destroyed. It is constructed before the user is known; FinishStartUp fills in what depends on
 * the login. The free functions at the end reach the window through a file-level pointer and do
 * nothing while there is none.
 */
#include "MainWindow.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSvgRenderer>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "Gates.h"
#include "MainLayout.h"
#include "Messages.h"
#include "Openers.h"
#include "Organisation.h"
#include "Paths.h"
#include "StartUp.h"
#include "WorkspaceWindow.h"

namespace {

// Set by the constructor and cleared by the destructor; with several windows the one built last
// counts.
MainWindow* theMainWindow = nullptr;

const QString kProductName = QStringLiteral("Corvanta");

QColor FocusRingColour() { return QColor(0x12, 0x3f, 0x8c); }

// A workspace button that shows only its picture; it lifts a little under the mouse.
class PictureButton : public QAbstractButton {
  public:
    PictureButton(const QString& picturePath, QWidget* parent)
        : QAbstractButton(parent), picture_(picturePath, this) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        // Tab focus only, so a mouse click does not leave the dashed focus ring on the button.
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return {200, 200}; }

  protected:
    // Paints in layers: the picture, a white veil under the mouse or with focus, then the focus
    // ring. Pressing moves picture and veil by (1, 2), but the ring is taken from rect() and stays
    // put.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF area = rect();
        if (isDown()) area.translate(1, 2);
        if (picture_.isValid()) picture_.render(&painter, area);
        if (underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            // The veil's opacity is 36 of 255 normally and 60 while pressed, so a press shows even
            // when the pointer was already over the button.
            painter.setBrush(QColor(255, 255, 255, isDown() ? 60 : 36));
            painter.drawRoundedRect(area.adjusted(6, 6, -8, -8), 26, 26);
        }
        // The keyboard's place must show on any picture: a dark ring round the button.
        if (hasFocus()) {
            painter.setPen(QPen(FocusRingColour(), 3, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            // The 3 pixel pen is centred 3 pixels inside the edge and covers 1.5 to 4.5, so the
            // widget's border does not clip it.
            painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 28, 28);
        }
    }
    // Enter clicks at once on the key press. Auto-repeats are passed to the base class, so holding
    // the key down does not run the opener again and again.
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    // This and the next three handlers ask for a repaint because paintEvent depends on hasFocus()
    // and underMouse(). update() only schedules the painting, so it may stand before the base
    // call.
    void focusInEvent(QFocusEvent* event) override {
        update();
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        QAbstractButton::focusOutEvent(event);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

  private:
    // Both a member and a child of the button. The member is destroyed before the QObject base
    // deletes its children and takes itself off that list, so it is not deleted twice.
    QSvgRenderer picture_;
};

// The window's face under the banner: a quiet blue wash.
class Workspace : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Made anew at each paint so the wash follows the current height; at 600 pixels the
        // lightest tone lies at 132.
        QLinearGradient wash(0, 0, 0, height());
        wash.setColorAt(0.0, QColor(0xdc, 0xe8, 0xf6));
        wash.setColorAt(0.22, QColor(0xf4, 0xf8, 0xfc));
        wash.setColorAt(1.0, QColor(0xe6, 0xee, 0xf7));
        painter.fillRect(rect(), wash);
    }
};

// An initializer_list does not own its elements. Initialise a definition in place, as the static
// table in BuildMenus does, so that the arrays behind it live as long as the table.
struct MenuDefinition {
    const char* title;
    std::initializer_list<const char*> items;
};

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      connection_(std::make_unique<Connection>()),
      recordset_(std::make_unique<Recordset>()) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Corvanta1.0"));
    // The two are joined before they are published, so whoever takes them from app::state() finds
    // an attached pair. The connection has not been opened at this point.
    recordset_->AttachRecordset(*connection_);
    app::state().MainConnection = connection_.get();
    app::state().MainRecordset = recordset_.get();
    theMainWindow = this;

    BuildMenus();
    BuildWorkspace();

    statusBar()->setObjectName(QStringLiteral("状态条1"));
    userPane_ = MakeTextLabel(QStringLiteral("状态条1_当前用户"), {}, this);
    userPane_->setContentsMargins(6, 0, 6, 0);
    statusBar()->addWidget(userPane_, 1);

    RegisterShellOpeners();
    // Sizing follows BuildWorkspace because resizeEvent leads to PlaceControls, which dereferences
    // both labels and all seven buttons.
    setMinimumSize(1000, 600);
    resize(1108, 662);
}

// Each shared pointer is cleared only if it still points to this window's object, so a newer
// window's registration survives. This runs before the members are destroyed, so no pointer to a
// freed connection or recordset stays behind.
MainWindow::~MainWindow() {
    if (theMainWindow == this) theMainWindow = nullptr;
    if (app::state().MainConnection == connection_.get()) app::state().MainConnection = nullptr;
    if (app::state().MainRecordset == recordset_.get()) app::state().MainRecordset = nullptr;
}

void MainWindow::BuildMenus() {
    // Each text serves as caption, object name and the key given to the gate and the opener.
    // Rewording an item here therefore changes which rule and which opener it meets.
    static const MenuDefinition menus[] = {
        {"系统功能", {"数据备份", "数据恢复", "用户密码修改", "退出系统", "系统初始化"}},
        {"系统设置", {"使用单位设置", "系统用户管理"}},
        {"基础信息管理",
         {"管理机构设置", "学生类别设置", "教师类别设置", "学期管理", "教学时段管理", "课程信息管理",
          "授课教室管理", "授课类型管理"}},
        {"系统帮助", {"关于软件"}},
    };
    for (const MenuDefinition& definition : menus) {
        const QString title = QString::fromUtf8(definition.title);
        QMenu* menu = menuBar()->addMenu(title);
        menu->setObjectName(title);
        for (const char* item : definition.items) {
            const QString name = QString::fromUtf8(item);
            QAction* action = menu->addAction(name);
            action->setObjectName(name);
            // The name is captured by value, since the loop's variable is gone when the action
            // fires.
            connect(action, &QAction::triggered, this, [this, name] { Activate(name); });
        }
    }
}

void MainWindow::BuildWorkspace() {
    auto* workspace = new Workspace(this);
    setCentralWidget(workspace);

    banner_ = MakeTextLabel(QStringLiteral("透明标签1"), {}, workspace);
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setAttribute(Qt::WA_TranslucentBackground);
    QFont bannerFont = banner_->font();
    bannerFont.setPointSize(26);
    bannerFont.setBold(true);
    banner_->setFont(bannerFont);
    QPalette bannerPalette = banner_->palette();
    bannerPalette.setColor(QPalette::WindowText, QColor(0x1d, 0x4a, 0x86));
    banner_->setPalette(bannerPalette);
    // Left edge and width are provisional: PlaceControls recomputes them and keeps the top and
    // height. The banner ends at 14 + 56 = 70, where the version label begins.
    banner_->setGeometry(0, 14, 1108, 56);
    banner_->setText(kProductName);

    version_ = new QLabel(QStringLiteral("V1.0"), workspace);
    version_->setObjectName(QStringLiteral("透明标签2"));
    version_->setAlignment(Qt::AlignCenter);
    version_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette versionPalette = version_->palette();
    versionPalette.setColor(QPalette::WindowText, QColor(0x5a, 0x74, 0x96));
    version_->setPalette(versionPalette);
    version_->setGeometry(0, 70, 120, 24);

    // Pictures and captions share the index of buttons_, one less than the button's number: index
    // 3 is 图形按钮4, with main_finance.svg and 财务数据. Keep both lists in the same order.
    static const char* pictures[7] = {"main_students.svg", "main_teachers.svg", "main_plans.svg",
                                      "main_finance.svg",  "main_classes.svg",  "main_signin.svg",
                                      "main_review.svg"};
    // What a screen reader says for a button that shows only a picture: the caption on the picture.
    static const char* captions[7] = {"学生管理",   "教师管理", "授课计划", "财务数据",
                                      "教学班管理", "课堂签到", "课时复核"};
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("图形按钮%1").arg(i + 1);
        auto* button = new PictureButton(
            ProgramFile(QStringLiteral("images/") + QString::fromUtf8(pictures[i])), workspace);
        button->setObjectName(name);
        button->setAccessibleName(QString::fromUtf8(captions[i]));
        button->setToolTip(QString::fromUtf8(captions[i]));
        // There is no layout manager; PlaceControls reads this size and hands it to
        // LayoutMainWindow.
        button->resize(200, 200);
        connect(button, &QAbstractButton::clicked, this, [this, name] { Activate(name); });
        buttons_[i] = button;
    }
    // Tab goes row by row as the buttons stand: 1, 2, 5 above; 3, 6, 7, 4 below.
    for (int i = 0; i + 1 < 7; ++i)
        setTabOrder(buttons_[kButtonScreenOrder[i]], buttons_[kButtonScreenOrder[i + 1]]);
}

// Feeds the present geometry in and writes the result back, so it can run at every resize. Width
// and height are those of the whole window, menu and status bar included, not of the workspace the
// controls lie in.
void MainWindow::PlaceControls() {
    MainLayoutInput input;
    input.width = width();
    input.height = height();
    input.banner = banner_->geometry();
    input.version = version_->geometry();
    for (int i = 0; i < 7; ++i) input.buttons[i] = buttons_[i]->size();
    const MainLayoutResult placed = LayoutMainWindow(input);
    banner_->setGeometry(placed.banner);
    version_->setGeometry(placed.version);
    for (int i = 0; i < 7; ++i) buttons_[i]->setGeometry(placed.buttons[i]);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlaceControls();
}

// Closes without asking. The statistics are refreshed while the connection is still open, and a
// failure there does not hold up the exit. quit() is called outright instead of waiting for the
// last window to close.
void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (app::state().MainConnection && app::state().MainConnection->IsOpen())
        OptimiseDatabase(*app::state().MainConnection);
    QCoreApplication::quit();
}

// Needs the login to be applied, as it shows CurrentUserName. The organisation pane is created on
// the first call only, so a second call does not add another; ReloadOrganisation comes last
// because it fills that pane.
void MainWindow::FinishStartUp() {
    app::State& state = app::state();
    state.ImportTableNames = DefaultImportTableNames();
    userPane_->setText(QStringLiteral("当前用户：") + state.CurrentUserName);
    if (!organisationPane_) {
        organisationPane_ = MakeTextLabel(QStringLiteral("状态条1_使用单位"), {}, this);
        organisationPane_->setFixedWidth(200);
        organisationPane_->setContentsMargins(6, 0, 6, 0);
        statusBar()->addPermanentWidget(organisationPane_);
    }
    ReloadOrganisation();
}

// Uses the name already in the state without touching the database; an empty name leaves the
// product name alone.
void MainWindow::RefreshBanner() { banner_->setText(app::state().OrganisationName + kProductName); }

void MainWindow::ReloadOrganisation() {
    if (app::state().MainConnection) LoadOrganisationName(*app::state().MainConnection);
    // The pane does not exist until FinishStartUp has run, so an earlier reload changes only the
    // state and the banner.
    if (organisationPane_) organisationPane_->setText(app::state().OrganisationName);
    RefreshBanner();
}

// The common way in for menu items and workspace buttons. Connect a new control here and not to
// RunOpener, or it skips the rights check. An empty refusal means the user may pass; otherwise the
// message is shown and nothing opens.
void MainWindow::Activate(const QString& controlName) {
    const QString refusal = GateRefusalForCurrentUser(controlName);
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        return;
    }
    RunOpener(controlName, this);
}

void RefreshMainBanner() {
    if (theMainWindow) theMainWindow->RefreshBanner();
}

// Unlike RefreshMainBanner this reads the organisation from the database again and updates the
// status bar too.
void ReloadMainOrganisation() {
    if (theMainWindow) theMainWindow->ReloadOrganisation();
}

// The organisation is reloaded first, so the reopened workspace windows come up after the state
// holds the restored name.
void ReloadMainWindowAfterRestore() {
    if (!theMainWindow) return;
    theMainWindow->ReloadOrganisation();
    workspace::ReopenWorkspaceWindows(theMainWindow);
}

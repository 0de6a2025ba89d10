/*
 * Lets the user choose between the embedded database and SQL Server, opens the chosen one on the
 * caller's connection and records the choice. The constructor fills the form from the stored
 * settings, and the connect button or Enter leads through ConnectDatabaseCommand to one of two
 * branches. Both branches hand the opening routines an Observer() that shows progress windows and
 * a CompletionAsker() that puts questions to the user. Messages come before CloseNotices(), so a
 * creation log stays readable behind them. After success the choice is stored and guard_ finishes
 * the dialog with Connected; a failure leaves the form open for another try.
 */
#include "ConnectionSettingsWindow.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "AppState.h"
#include "CloseGuard.h"
#include "ConnectionHelpWindow.h"
#include "Messages.h"
#include "NoticeWindows.h"
#include "Paths.h"

namespace {

// These captions double as state: ToggleHelp compares the button's text with kShowHelp to decide
// whether to open or close, so the button has to start with exactly this text.
const QString kShowHelp = QStringLiteral("显示帮助");
const QString kHideHelp = QStringLiteral("关闭帮助");

QLabel* RowLabel(QWidget* parent, const QString& text, int top) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(30, top, 116, 28);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* RowBox(QWidget* parent, const QString& name, int top) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(150, top, 240, 28);
    return box;
}

// The three buttons share one row: lefts of 46, 162 and 278 with a width of 104 give gaps of 12
// and equal margins of 46 in the 428 wide window.
QPushButton* Button(QWidget* parent, const QString& name, const QString& text, int left) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(left, 262, 104, 32);
    // In a QDialog, Enter clicks an auto-default button. With that left on, Enter in a box could
    // press a button in addition to the returnPressed connection made in the constructor.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

ConnectionSettingsWindow::ConnectionSettingsWindow(Connection& connection, ServerConnector* connector,
                                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), connection_(connection), connector_(connector) {
    // A connector passed in stays the caller's and has to outlive the window. With null,
    // ownConnector_ holds one built on connection_, and connector_ merely points to it, so later
    // code uses connector_ in both cases.
    if (!connector_) {
        ownConnector_ = std::make_unique<ConnectionConnector>(connection_);
        connector_ = ownConnector_.get();
    }
    setObjectName(QStringLiteral("ConnectionSettingsWindow"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    setFixedSize(428, 329);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("ConnectionSettingsWindow { background: #eef5f8; border: 1px solid #1b5a76; }"
                       "QLabel, QRadioButton { font-size: 14px; color: #1b4f66; }"
                       "QLineEdit { font-size: 14px; padding: 0 4px; }"
                       "QPushButton { font-size: 14px; }"));

    auto* heading = new QLabel(QStringLiteral("Corvanta\r\n数据库连接设置"), this);
    heading->setObjectName(QStringLiteral("标签_标题"));
    heading->setGeometry(1, 1, 426, 62);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d5f7a,"
                       " stop:1 #22877f); color: #f4fbfc; font-size: 17px; font-weight: bold;"));

    embedded_ = new QRadioButton(QStringLiteral("内置数据库"), this);
    embedded_->setObjectName(QStringLiteral("单选框_内置数据库"));
    embedded_->setGeometry(60, 72, 150, 26);
    server_ = new QRadioButton(QStringLiteral("SQL Server数据库"), this);
    server_->setObjectName(QStringLiteral("单选框_SQLServer"));
    server_->setGeometry(220, 72, 180, 26);
    // The group makes the two choices exclusive, so a change in either direction also toggles
    // embedded_. That is why one toggled connection, on embedded_ alone, is enough.
    auto* choice = new QButtonGroup(this);
    choice->addButton(embedded_);
    choice->addButton(server_);

    RowLabel(this, QStringLiteral("服务器名或IP："), 106);
    serverBox_ = RowBox(this, QStringLiteral("编辑框_服务器地址"), 106);
    RowLabel(this, QStringLiteral("数据库用户名："), 142);
    userBox_ = RowBox(this, QStringLiteral("编辑框_数据库用户名"), 142);
    RowLabel(this, QStringLiteral("数据库密码："), 178);
    passwordBox_ = RowBox(this, QStringLiteral("编辑框_数据库密码"), 178);
    passwordBox_->setEchoMode(QLineEdit::Password);

    embeddedNote_ = new QLabel(this);
    embeddedNote_->setObjectName(QStringLiteral("标签_内置数据库"));
    embeddedNote_->setGeometry(30, 212, 368, 44);
    embeddedNote_->setWordWrap(true);
    embeddedNote_->setStyleSheet(QStringLiteral("font-size: 12px; color: #4f6f7c;"));
    // The path is spelled out here, while ConnectEmbedded opens EmbeddedDatabasePath(); moving the
    // database means changing both.
    embeddedNote_->setText(QStringLiteral("内置数据库是程序旁的文件 %1，无需设置，只供本机使用。")
                               .arg(QDir::toNativeSeparators(QStringLiteral("data/corvandb.sqlite"))));

    auto* connectButton = Button(this, QStringLiteral("按钮_连接"), QStringLiteral("连接"), 46);
    auto* cancelButton = Button(this, QStringLiteral("按钮_取消"), QStringLiteral("取消"), 162);
    help_ = Button(this, QStringLiteral("按钮_帮助"), kShowHelp, 278);

    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("标签1"));
    hint->setGeometry(1, 302, 426, 22);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: #6b8c99;"));
    guard_ = new CloseGuard(this, hint);
    new WindowDragger(this);

    connect(connectButton, &QPushButton::clicked, this, &ConnectionSettingsWindow::ConnectDatabaseCommand);
    connect(cancelButton, &QPushButton::clicked, this, &ConnectionSettingsWindow::Cancel);
    connect(help_, &QPushButton::clicked, this, &ConnectionSettingsWindow::ToggleHelp);
    connect(embedded_, &QRadioButton::toggled, this, &ConnectionSettingsWindow::UpdateChoice);
    // Enter in a box connects, as 连接 does.
    for (QLineEdit* box : {serverBox_, userBox_, passwordBox_})
        connect(box, &QLineEdit::returnPressed, this, &ConnectionSettingsWindow::ConnectDatabaseCommand);

    const ServerSettings stored = ReadServerSettings();
    serverBox_->setText(stored.server);
    userBox_->setText(stored.user);
    passwordBox_->setText(stored.password);
    app::State& state = app::state();
    // The shared state takes the stored server values at once, before any connection is tried.
    state.DatabaseServer = serverBox_->text();
    state.DatabaseUser = userBox_->text();
    state.DatabasePassword = passwordBox_->text();
    (state.UseEmbeddedDatabase ? embedded_ : server_)->setChecked(true);
    // Needed when server_ was the one checked above: embedded_ was unchecked already, so its
    // toggled signal did not fire and the boxes and note would not have been set up.
    UpdateChoice();
}

ConnectionSettingsWindow::~ConnectionSettingsWindow() {
    // Runs before the base class deletes the child widgets, so a Closed signal raised here still
    // finds help_ alive.
    if (helpWindow_) helpWindow_->close();
}

void ConnectionSettingsWindow::UpdateChoice() {
    const bool useServer = server_->isChecked();
    serverBox_->setEnabled(useServer);
    userBox_->setEnabled(useServer);
    passwordBox_->setEnabled(useServer);
    embeddedNote_->setVisible(!useServer);
}

// The callbacks capture this and work on notice_ and creation_, so the observer must not be used
// after the window is gone.
SetupObserver ConnectionSettingsWindow::Observer() {
    SetupObserver observer;
    observer.connectingStarted = [this] {
        // The notice is created on demand and reused if a second start arrives before a finish.
        if (!notice_) notice_ = std::make_unique<ConnectingNoticeWindow>(this);
        notice_->ShowNow();
    };
    observer.connectingFinished = [this] { notice_.reset(); };
    observer.creationStarted = [this] {
        creation_ = std::make_unique<DatabaseCreationWindow>(this);
        creation_->ShowNow();
    };
    observer.creationLog = [this](const QString& entry) {
        if (creation_) creation_->AppendLog(entry);
    };
    // A failed creation leaves its log on screen until its messages have been read.
    observer.creationFinished = [this](bool ok) {
        if (ok) creation_.reset();
    };
    return observer;
}

CompletionConfirmation ConnectionSettingsWindow::CompletionAsker() {
    // Returns the user's answer to a question built from the missing items; OK is the preselected
    // button.
    return [this](const QStringList& missing) {
        return messages::Confirm(CompletionQuestion(missing), this, messages::OkByDefault);
    };
}

// Also removes a creation log that a failed creation left open, so call it after the messages have
// been shown. Calling it with nothing open does no harm.
void ConnectionSettingsWindow::CloseNotices() {
    notice_.reset();
    creation_.reset();
}

void ConnectionSettingsWindow::ConnectDatabaseCommand() {
    // Refused while the help window is showing; this covers both the button and Enter, which share
    // this slot.
    if (helpWindow_ && helpWindow_->isVisible()) {
        messages::ShowMessage(QStringLiteral("请先关闭数据库接接帮助说明"), this);
        return;
    }
    if (embedded_->isChecked()) {
        ConnectEmbedded();
    } else {
        ConnectServer();
    }
}

void ConnectionSettingsWindow::ConnectEmbedded() {
    SetupObserver observer = Observer();
    observer.openAnyway = [this](const QString& question) { return messages::Confirm(question, this); };
    const EmbeddedOpenResult result = OpenEmbeddedDatabase(connection_, EmbeddedDatabasePath(),
                                                           SqliteScriptPath(), observer, CompletionAsker());
    if (!result.ok) {
        // A declined result ends without a message, since the user has just answered no; other
        // failures show their text.
        if (!result.declined) messages::ShowMessage(result.message, this);
        CloseNotices();
        return;
    }
    CloseNotices();
    app::state().UseEmbeddedDatabase = true;
    // A failed save is reported but does not undo the connection: the window still finishes with
    // Connected.
    if (!SaveEmbeddedChoice())
        messages::ShowMessage(QStringLiteral("数据库选择无法保存到设置文件：%1")
                                  .arg(QDir::toNativeSeparators(SettingsFilePath())),
                              this);
    guard_->Finish(ChainResult::Connected);
}

void ConnectionSettingsWindow::ConnectServer() {
    // The boxes are checked from top to bottom and the first empty one stops the attempt. Text is
    // not trimmed, so a single space counts as filled in.
    if (serverBox_->text().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请填写服务器名称或IP地址！"), this);
        return;
    }
    if (userBox_->text().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请填写数据库用户名！"), this);
        return;
    }
    if (passwordBox_->text().isEmpty()) {
        messages::ShowMessage(QStringLiteral("请填写数据库密码！"), this);
        return;
    }
    // Read back after the call for both the state and the settings file, instead of the boxes,
    // because the form that was tried can differ from what was typed.
    ServerSettings settings{serverBox_->text(), userBox_->text(), passwordBox_->text()};
    const ConnectResult result =
        ConnectWithSettings(*connector_, settings, ServerScriptPath(), Observer(), CompletionAsker());
    app::State& state = app::state();
    state.DatabaseServer = settings.server;  // the form last tried, as the toggle left it
    state.DatabaseUser = settings.user;
    state.DatabasePassword = settings.password;
    // Over the creation log when it is still up, so the message is not hidden behind it.
    QWidget* over = creation_ ? static_cast<QWidget*>(creation_.get()) : this;
    // Messages may come with success as well as failure. The loop must precede CloseNotices(),
    // which destroys the creation window that over may point to.
    for (const QString& message : result.messages) messages::ShowMessage(message, over);
    CloseNotices();
    // After a failure the state keeps the values just tried, but UseEmbeddedDatabase and the
    // settings file stay as they were.
    if (!result.ok) return;

    state.UseEmbeddedDatabase = false;
    if (!SaveServerSettings(settings))
        messages::ShowMessage(QStringLiteral("数据库连接设置无法保存到设置文件：%1")
                                  .arg(QDir::toNativeSeparators(SettingsFilePath())),
                              this);
    guard_->Finish(ChainResult::Connected);
}

void ConnectionSettingsWindow::Cancel() {
    if (messages::Confirm(QStringLiteral("确定要取消登录么？"), this, messages::OkByDefault))
        guard_->Finish(ChainResult::EndProgram);
}

void ConnectionSettingsWindow::ToggleHelp() {
    if (help_->text() == kShowHelp) {
        // A new help window is made for each showing. The Closed connection restores the caption
        // when the user closes the help directly, so the next click opens it again.
        helpWindow_ = new ConnectionHelpWindow(this);
        connect(helpWindow_, &ConnectionHelpWindow::Closed, this, [this] { help_->setText(kShowHelp); });
        helpWindow_->show();
        help_->setText(kHideHelp);
    } else {
        if (helpWindow_) helpWindow_->close();
        help_->setText(kShowHelp);
    }
}

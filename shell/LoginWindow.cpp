/*
 * Builds the login dialog at fixed pixel positions and turns each button's way out into one
 * ChainResult handed to the guard. The constructor cuts the window's outline from its rendered
 * picture, fills the name list from the connection and presets the last login name; paintEvent
 * later draws the copy kept in picture_. Login sends the typed texts to AuthenticateUser and
 * finishes only after ApplyLogin, while a refused login leaves the window open for another try.
 * Cancelling asks first; going to the database settings does not.
 */
#include "LoginWindow.h"

#include <QBitmap>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>

#include "AppState.h"
#include "Authentication.h"
#include "CloseGuard.h"
#include "Database.h"
#include "Messages.h"
#include "Paths.h"
#include "Settings.h"

namespace {

// The picture is stretched to this size and the child controls have absolute rectangles, so
// changing either number means moving those controls too.
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// colours holds three parts split by "|": line, fill and hover fill. In "#0f5a52|#d8efeb|#c3e6e0"
// the first part colours border and text, and also becomes the background while the button is
// pressed. A part left out comes back from section() as an empty string and leaves its rule
// without a colour.
QToolButton* PictureButton(QWidget* parent, const QString& name, const QString& text, const QString& image,
                           const QRect& place, const QString& colours) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(text);
    button->setIcon(QIcon(ProgramFile(QStringLiteral("images/") + image)));
    button->setIconSize(QSize(26, 26));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Reachable by Tab, but a mouse click does not take the focus out of the text fields.
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(place);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; background: %2;"
                       " color: %1; font-size: 15px; padding: 2px 10px; }"
                       "QToolButton:hover { background: %3; }"
                       "QToolButton:pressed { background: %1; color: #f4fbfc; }")
            .arg(colours.section(u'|', 0, 0), colours.section(u'|', 1, 1), colours.section(u'|', 2, 2)));
    return button;
}

QLabel* FormLabel(QWidget* parent, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: #1b4f66; font-size: 15px; background: transparent;"));
    return label;
}

}  // namespace

// The image is made in device pixels and then labelled with the ratio: 600x400 at 1.5 gives
// 900x600 pixels that still draw as 600x400.
QImage RenderLoginPicture(const QSize& size, qreal pixelRatio) {
    QSvgRenderer renderer(ProgramFile(QStringLiteral("images/login.svg")));
    if (!renderer.isValid()) return {};
    QImage image(size * pixelRatio, QImage::Format_ARGB32);
    // What the picture leaves uncovered stays pure white, the colour ApplyPicture cuts out of the
    // window.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size) * pixelRatio));
    // Painting ends before the ratio is set. With the ratio set beforehand the painter would scale
    // by it, and the target rectangle, already in device pixels, would be enlarged twice.
    painter.end();
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

LoginWindow::LoginWindow(Connection& connection, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), connection_(connection) {
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("用户登录"));
    // Must come before ApplyPicture, which renders at size().
    setFixedSize(kWidth, kHeight);
    setModal(true);

    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("标签1"));
    hint->setGeometry(290, 350, 250, 22);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint->setStyleSheet(QStringLiteral("color: #6b8c99; font-size: 12px; background: transparent;"));
    guard_ = new CloseGuard(this, hint);
    new WindowDragger(this);

    ApplyPicture();

    const QString boxStyle = QStringLiteral("font-size: 15px; padding: 0 6px;");
    FormLabel(this, QStringLiteral("用户名称："), QRect(268, 150, 90, 32));
    // The combo only offers the known names; Login reads the line edit lying on it. The combo
    // spans x 362 to 558 and the edit 362 to 542, which leaves 16 pixels of the drop-down button
    // to click.
    names_ = new QComboBox(this);
    names_->setObjectName(QStringLiteral("组合框_用户名称"));
    names_->setGeometry(362, 150, 196, 32);
    names_->setStyleSheet(QStringLiteral("font-size: 15px;"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("编辑框_用户名称"));
    name_->setGeometry(362, 150, 180, 32);  // over the combo's text part, its drop-down button beside
    name_->setStyleSheet(boxStyle);
    name_->raise();

    FormLabel(this, QStringLiteral("登录密码："), QRect(268, 198, 90, 32));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("编辑框_登录密码"));
    password_->setGeometry(362, 198, 196, 32);
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(boxStyle);
    password_->setText(InitialLoginPasswordText());

    auto* login = PictureButton(this, QStringLiteral("图形按钮_登录"), QStringLiteral("登录"),
                                QStringLiteral("login_enter.svg"), QRect(296, 256, 124, 44),
                                QStringLiteral("#0f5a52|#d8efeb|#c3e6e0"));
    auto* cancel = PictureButton(this, QStringLiteral("图形按钮_取消登录"), QStringLiteral("取消"),
                                 QStringLiteral("login_cancel.svg"), QRect(434, 256, 124, 44),
                                 QStringLiteral("#8a2f2f|#f6e4e4|#efd2d2"));
    auto* settings = PictureButton(this, QStringLiteral("图形按钮_数据库设置"), QStringLiteral("数据库设置"),
                                   QStringLiteral("login_database.svg"), QRect(296, 310, 150, 36),
                                   QStringLiteral("#1d4f7a|#e2ecf5|#d0e0ee"));
    settings->setIconSize(QSize(22, 22));
    // The appended rule has the same selector, so it overrides the 15px font and keeps the other
    // properties of the first rule.
    settings->setStyleSheet(settings->styleSheet() + QStringLiteral("QToolButton { font-size: 13px; }"));

    connect(login, &QToolButton::clicked, this, &LoginWindow::Login);
    connect(cancel, &QToolButton::clicked, this, &LoginWindow::CancelLogin);
    connect(settings, &QToolButton::clicked, this, &LoginWindow::OpenDatabaseSettings);
    connect(password_, &QLineEdit::returnPressed, this, &LoginWindow::Login);
    // textActivated fires only on a choice by the user, so refilling the list or clearing its
    // selection in FillNames never overwrites the name field.
    connect(names_, &QComboBox::textActivated, name_, &QLineEdit::setText);

    FillNames();
    name_->setText(LastLoginName());
    if (app::state().MainRecordset) app::state().MainRecordset->AttachRecordset(connection_);

    // Tab runs from name through password, login and cancel to settings. The focus starts in the
    // name field when no last name was found, otherwise in the password field.
    setTabOrder(name_, password_);
    setTabOrder(password_, login);
    setTabOrder(login, cancel);
    setTabOrder(cancel, settings);
    (name_->text().isEmpty() ? name_ : password_)->setFocus();
}

// Renders the picture twice: at ratio 1 for the mask, because setMask counts in logical pixels,
// and at the screen's ratio for the copy that is painted, so it stays sharp on a scaled display.
// Only exact white is cut, so a pure white spot inside the picture becomes a hole as well, while
// near-white edge pixels stay.
void LoginWindow::ApplyPicture() {
    const QImage outline = RenderLoginPicture(size());
    if (outline.isNull()) return;  // without its picture the window stays a plain rectangle
    // Pure white is see-through; everything else belongs to the window.
    setMask(QPixmap::fromImage(outline).createMaskFromColor(Qt::white, Qt::MaskInColor));
    picture_ = QPixmap::fromImage(RenderLoginPicture(size(), devicePixelRatioF()));
}

void LoginWindow::FillNames() {
    names_->clear();
    names_->addItems(LoginNames(connection_));
    // Adding items to an empty combo selects the first one; this takes that selection back.
    names_->setCurrentIndex(-1);
}

void LoginWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Without a picture no mask was set either, so the whole rectangle has to be filled.
    if (picture_.isNull()) {
        painter.fillRect(rect(), QColor(0xe3, 0xef, 0xf3));
        return;
    }
    painter.drawPixmap(0, 0, picture_);
}

void LoginWindow::Login() {
    const LoginResult result = AuthenticateUser(connection_, name_->text(), password_->text());
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    // The login is applied before Finish, so its data are in place when the start-up chain moves
    // on.
    ApplyLogin(result);
    guard_->Finish(ChainResult::LoggedIn);
}

void LoginWindow::CancelLogin() {
    if (messages::Confirm(QStringLiteral("确定要取消登录么？"), this, messages::OkByDefault))
        guard_->Finish(ChainResult::EndProgram);
}

void LoginWindow::OpenDatabaseSettings() { guard_->Finish(ChainResult::OpenSettings); }

/*
 * Provides two frameless notices that stay on top while a long start-up step holds the event loop.
 * ShowNow centres, shows and raises a notice, then paints it at once, because no ordinary paint
 * event would get through during that step.
 */
#include "NoticeWindows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr Qt::WindowFlags kNoticeFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// repaint draws immediately and processEvents handles what the window system has pending. User
// input is left out, so no click or key can start something else in the middle of the step.
void PaintNow(QWidget* window) {
    window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The class name as selector keeps the border off the child widgets. A plain QWidget subclass
// needs WA_StyledBackground to draw a style sheet background.
void StyleNotice(QWidget* window) {
    window->setAttribute(Qt::WA_StyledBackground);
    window->setStyleSheet(QStringLiteral("%1 { background: #eef5f8; border: 1px solid #4a7f95; }")
                              .arg(QString::fromLatin1(window->metaObject()->className())));
}

}  // namespace

// A hidden parent counts as none. A 612 x 336 window on a 1920 x 1040 area goes to 653, 351;
// without any screen it stays where it is.
void CentreWindow(QWidget* window) {
    QRect area;
    if (QWidget* parent = window->parentWidget(); parent && parent->isVisible()) {
        area = parent->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

ConnectingNoticeWindow::ConnectingNoticeWindow(QWidget* parent) : QWidget(parent, kNoticeFlags) {
    StyleNotice(this);
    setFixedSize(380, 116);
    auto* label = new QLabel(QStringLiteral("正在努力登录服务器......"), this);
    label->setObjectName(QStringLiteral("标签_提示"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 3);
    label->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

void ConnectingNoticeWindow::ShowNow() {
    CentreWindow(this);
    show();
    raise();
    PaintNow(this);
}

DatabaseCreationWindow::DatabaseCreationWindow(QWidget* parent) : QWidget(parent, kNoticeFlags) {
    StyleNotice(this);
    setFixedSize(612, 336);
    auto* label = new QLabel(QStringLiteral("数据库创建中，请等待...."), this);
    label->setObjectName(QStringLiteral("标签_提示"));
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 2);
    label->setFont(font);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("编辑框_状态"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(log_, 1);
}

void DatabaseCreationWindow::ShowNow() {
    CentreWindow(this);
    show();
    raise();
    PaintNow(this);
}

void DatabaseCreationWindow::AppendLog(const QString& entry) {
    // A separator goes before each entry except the first.
    if (!log_->document()->isEmpty()) log_->appendPlainText(QStringLiteral("————————————————"));
    log_->appendPlainText(entry);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
    // While hidden the text is only collected; once visible each entry is painted at once.
    if (isVisible()) PaintNow(this);
}

QString DatabaseCreationWindow::LogText() const { return log_->toPlainText(); }

/*
 * Puts a notice on screen while slow work holds the GUI thread. InstallBusyNotices registers an
 * observer with the busy scopes; when the outermost scope begins, the observer creates a
 * BusyNotice, whose window is shown and painted before the work goes on. When that scope ends the
 * notice is destroyed and takes its window with it.
 */
#include "BusyNoticeWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <memory>

#include "BusyScope.h"

namespace {
int openNotices = 0;
}

BusyNoticeWindow::BusyNoticeWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("BusyNoticeWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("BusyNoticeWindow { background: #fdf8e8; border: 1px solid #9a7b2f; }"));
    setFixedSize(614, 131);
    auto* label = new QLabel(NoticeText(), this);
    label->setObjectName(QStringLiteral("透明标签1"));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(font.pointSize() + 6);
    label->setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(label);
    ++openNotices;
}

BusyNoticeWindow::~BusyNoticeWindow() { --openNotices; }

QString BusyNoticeWindow::NoticeText() { return QStringLiteral("正在执行，请稍候...."); }

int BusyNoticeWindow::OpenCount() { return openNotices; }

void BusyNoticeWindow::ShowNow() {
    QRect over;
    if (QWidget* owner = parentWidget(); owner && owner->isVisible()) {
        over = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    // The fixed size makes rect() right before the first show: its centre is (306, 65), so an area
    // centred on (960, 540) puts the corner at (654, 475).
    if (over.isValid()) move(over.center() - rect().center());
    show();
    repaint();
    // Lets the platform bring the painted window to the screen. Clicks and keys stay queued, so no
    // second action can start inside the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyNotice::BusyNotice(QWidget* parent) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    window_ = new BusyNoticeWindow(parent ? parent : QApplication::activeWindow());
    window_->ShowNow();
}

// The pointer is null when the parent has already destroyed the window, and deleting null does
// nothing.
BusyNotice::~BusyNotice() { delete window_.data(); }

namespace {
class NoticeObserver : public BusyObserver {
  public:
    void BusyBegins() override { notice_ = std::make_unique<BusyNotice>(); }
    void BusyEnds() override { notice_.reset(); }

  private:
    std::unique_ptr<BusyNotice> notice_;
};
}  // namespace

void InstallBusyNotices() {
    static NoticeObserver observer;
    SetBusyObserver(&observer);
}

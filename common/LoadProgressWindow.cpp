/*
 * Keeps a small modal notice on screen while a long load runs and turns a press of its button into
 * a stop signal. The loading code calls Proceed again and again on the GUI thread; each call
 * updates the count and runs the waiting events, and its result says whether to go on.
 * UseLoadProgressNotice registers a maker with the database code, which gets a NoticeWatch that
 * owns one window and forwards the calls to it.
 */
#include "LoadProgressWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Database.h"

LoadProgressWindow::LoadProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("LoadProgressWindow"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LoadProgressWindow { background: #fdf8e8; border: 1px solid #9a7b2f; }"));
    // Only the notice takes input while the load runs: a click elsewhere would start other work.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(420, 120);
    auto* text = text_ = new QLabel(NoticeText(), this);
    text->setObjectName(QStringLiteral("标签_提示"));
    rows_ = new QLabel(this);
    rows_->setObjectName(QStringLiteral("标签_行数"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("进度条_读取"));
    bar_->setRange(0, 0);  // the number of rows is known only at the end
    bar_->setTextVisible(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮_取消"));
    cancel->setDefault(true);
    // The click just sets a flag and interrupts nothing. The load ends when its own code sees
    // Proceed return false, and as the flag is not reset, a cancelled window stays cancelled.
    connect(cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(text, 1);
    top->addWidget(rows_);
    layout->addLayout(top);
    layout->addWidget(bar_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

QString LoadProgressWindow::NoticeText() { return QStringLiteral("正在读取数据，请稍候...."); }

void LoadProgressWindow::SetTexts(const QString& notice, const QString& counted) {
    text_->setText(notice);
    counted_ = counted;
}

bool LoadProgressWindow::Proceed(qint64 rowsRead) {
    if (!isVisible()) {
        QRect over;
        if (QWidget* owner = parentWidget(); owner && owner->isVisible())
            over = owner->frameGeometry();
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            over = screen->availableGeometry();
        if (over.isValid()) move(over.center() - rect().center());
        show();
    }
    rows_->setText(counted_.arg(rowsRead));
    // The load keeps the event loop from running, so without this call neither the new count would
    // be painted nor the click delivered.
    QCoreApplication::processEvents();
    return !cancelled_;
}

namespace {

class NoticeWatch : public LoadWatch {
  public:
    NoticeWatch() : window_(new LoadProgressWindow(QApplication::activeWindow())) {}
    ~NoticeWatch() override { delete window_.data(); }
    // A window destroyed together with its parent reads as null here and stops the load in the
    // same way as a cancel.
    bool Proceed(qint64 rowsRead) override { return window_ && window_->Proceed(rowsRead); }

  private:
    QPointer<LoadProgressWindow> window_;  // its parent may go first
};

}  // namespace

void UseLoadProgressNotice() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetLoadWatchMaker([]() -> std::unique_ptr<LoadWatch> {
        // With a plain QCoreApplication no widget may be created, so the load gets no watch.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
        return std::make_unique<NoticeWatch>();
    });
}

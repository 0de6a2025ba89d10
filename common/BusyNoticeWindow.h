#pragma once

// The small notice "正在执行，请稍候...." shown while a recomputation runs on the GUI thread.

#include <QPointer>
#include <QWidget>

class BusyNoticeWindow : public QWidget {
    Q_OBJECT

  public:
    explicit BusyNoticeWindow(QWidget* parent = nullptr);
    ~BusyNoticeWindow() override;

    static QString NoticeText();
    // Notices open at this moment (tests look at it).
    static int OpenCount();

    // Shows the notice over its parent and paints it at once: the work that follows holds the event loop.
    void ShowNow();
};

// Shows a BusyNoticeWindow for its lifetime, over the active window. Without a widget application
// (command-line tools) it shows nothing.
class BusyNotice {
  public:
    explicit BusyNotice(QWidget* parent = nullptr);
    ~BusyNotice();
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;

  private:
    QPointer<BusyNoticeWindow> window_;  // its parent may go first
};

// Makes every BusyScope of the logic show a BusyNotice over the active window, for the program's life.
void InstallBusyNotices();

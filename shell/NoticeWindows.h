#pragma once

// The notice windows of the start-up: shown by the routine that needs them and closed by it again.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// "正在努力登录服务器......" while a connection attempt runs.
class ConnectingNoticeWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ConnectingNoticeWindow(QWidget* parent = nullptr);
    // Shows the window and paints it at once: the attempt that follows blocks the event loop.
    void ShowNow();
};

// "数据库创建中，请等待...." with the creation log.
class DatabaseCreationWindow : public QWidget {
    Q_OBJECT
  public:
    explicit DatabaseCreationWindow(QWidget* parent = nullptr);
    void ShowNow();
    // Appends one entry to 编辑框_状态 and paints it.
    void AppendLog(const QString& entry);
    QString LogText() const;

  private:
    QPlainTextEdit* log_ = nullptr;
};

// Places a window in the middle of its parent, or of the screen without one.
void CentreWindow(QWidget* window);

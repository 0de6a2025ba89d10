#pragma once

// LoginWindow: the last window of the start-up chain. Frameless, its outline follows its picture (white
// is see-through). Finishes with ChainResult::LoggedIn, OpenSettings or EndProgram.

#include <QDialog>
#include <QPixmap>

class CloseGuard;
class Connection;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class LoginWindow : public QDialog {
    Q_OBJECT
  public:
    explicit LoginWindow(Connection& connection, QWidget* parent = nullptr);

  public slots:
    // 图形按钮_登录 and Enter in 编辑框_登录密码.
    void Login();
    // 图形按钮_取消登录.
    void CancelLogin();
    // 图形按钮_数据库设置.
    void OpenDatabaseSettings();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void ApplyPicture();
    void FillNames();

    Connection& connection_;
    CloseGuard* guard_ = nullptr;
    QPixmap picture_;
    QComboBox* names_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
};

// The window's picture (images/login.svg beside the program) at the given size and pixel ratio;
// a null image when the picture is missing.
QImage RenderLoginPicture(const QSize& size, qreal pixelRatio = 1.0);

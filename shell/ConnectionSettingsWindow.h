#pragma once

// ConnectionSettingsWindow: asks for the database — the embedded one, or an SQL Server with its address,
// user and password — connects (creating corvandb when the server lacks it) and stores the accepted
// values. Finishes with ChainResult::Connected or EndProgram.

#include <QDialog>
#include <QPointer>
#include <memory>

#include "DatabaseSetup.h"

class CloseGuard;
class ConnectingNoticeWindow;
class ConnectionHelpWindow;
class DatabaseCreationWindow;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ConnectionSettingsWindow : public QDialog {
    Q_OBJECT
  public:
    // connector: how the server is reached; nullptr means through connection itself.
    explicit ConnectionSettingsWindow(Connection& connection, ServerConnector* connector = nullptr,
                                      QWidget* parent = nullptr);
    ~ConnectionSettingsWindow() override;

  public slots:
    void ConnectDatabaseCommand();  // 按钮_连接
    void Cancel();                  // 按钮_取消
    void ToggleHelp();              // 按钮_帮助

  private:
    void UpdateChoice();
    void ConnectEmbedded();
    void ConnectServer();
    SetupObserver Observer();
    // Asks whether a database lacking tables is to be completed.
    CompletionConfirmation CompletionAsker();
    void CloseNotices();

    Connection& connection_;
    std::unique_ptr<ConnectionConnector> ownConnector_;
    ServerConnector* connector_ = nullptr;
    CloseGuard* guard_ = nullptr;
    QRadioButton* embedded_ = nullptr;
    QRadioButton* server_ = nullptr;
    QLineEdit* serverBox_ = nullptr;
    QLineEdit* userBox_ = nullptr;
    QLineEdit* passwordBox_ = nullptr;
    QLabel* embeddedNote_ = nullptr;
    QPushButton* help_ = nullptr;
    QPointer<ConnectionHelpWindow> helpWindow_;
    std::unique_ptr<ConnectingNoticeWindow> notice_;
    std::unique_ptr<DatabaseCreationWindow> creation_;
};

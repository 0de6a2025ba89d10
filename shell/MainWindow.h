#pragma once

// The program's first and last window: menus, the seven workspace buttons, banner and status bar.
// It owns the shared connection and record set.

#include <QMainWindow>
#include <array>
#include <memory>

class Connection;
class Recordset;
class QAbstractButton;
class QLabel;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Connection& MainConnection() { return *connection_; }
    Recordset& MainRecordset() { return *recordset_; }

    // After a successful login: import table names, organisation name, status bar and banner.
    void FinishStartUp();
    // 透明标签1 := OrganisationName + "Corvanta".
    void RefreshBanner();
    // Reads OrganisationName again and shows it in the banner and the status-bar pane (after a restore).
    void ReloadOrganisation();
    // A menu item or workspace button by its name: the rights gate, then its registered opener.
    void Activate(const QString& controlName);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void BuildWorkspace();
    void PlaceControls();

    std::unique_ptr<Connection> connection_;  // 数据库连接1
    std::unique_ptr<Recordset> recordset_;    // 记录集1
    QLabel* banner_ = nullptr;                // 透明标签1
    QLabel* version_ = nullptr;               // 透明标签2
    std::array<QAbstractButton*, 7> buttons_{};
    QLabel* userPane_ = nullptr;
    QLabel* organisationPane_ = nullptr;
};

// Refreshes the banner of the program's main window (none: nothing happens).
void RefreshMainBanner();
// MainWindow::ReloadOrganisation of the program's main window (none: nothing happens).
void ReloadMainOrganisation();
// After a successful restore: the organisation name again, and every open workspace window opened afresh
// so that none shows rows from before the restore.
void ReloadMainWindowAfterRestore();

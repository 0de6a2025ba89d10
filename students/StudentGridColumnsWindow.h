#pragma once

// 表单显示项目配置: which columns, in which order, the student list shows on one category tab.
// Modal over the student window; saving writes the tab's list to the settings file and reloads the list.

#include <QDialog>
#include <QStringList>
#include <functional>

class Connection;
class QComboBox;
class QGroupBox;
class QListWidget;

class StudentGridColumnsWindow : public QDialog {
    Q_OBJECT

  public:
    // tabCaptions gives the captions of the student window's category tabs whenever the tab list drops
    // down; reloadList runs after a successful save.
    StudentGridColumnsWindow(Connection& connection, std::function<QStringList()> tabCaptions,
                             std::function<void()> reloadList, QWidget* parent = nullptr);

    void LoadDisplayedColumnItems();
    void LoadCandidateColumnItems();
    void SaveDisplayedColumnItems();

    QStringList DisplayedItems() const;
    QStringList CandidateItems() const;

  private:
    void MoveRight();
    void MoveLeft();
    void MoveUp();
    void MoveDown();
    void DisplayAll();
    void ClearDisplayed();
    void SelectFirstItems();
    void UpdateCaption();

    Connection& connection_;
    std::function<QStringList()> tabCaptions_;
    std::function<void()> reloadList_;
    QStringList tableColumns_;
    QComboBox* tabChoice_ = nullptr;
    QListWidget* candidates_ = nullptr;
    QListWidget* displayed_ = nullptr;
    QGroupBox* displayedGroup_ = nullptr;
};

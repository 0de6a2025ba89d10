#pragma once

// 已删除学生: the soft-deleted students, restored or purged. A modeless workspace window of the main
// window: created centred in it, deleted when closed, laid out again when resized.

#include <QWidget>

#include "PersonRecords.h"

class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class DeletedStudentsWindow : public QWidget {
    Q_OBJECT

  public:
    explicit DeletedStudentsWindow(QWidget* mainWindow);

    // Shows a new window, or brings forward the one already open over this main window.
    static void Open(QWidget* mainWindow);

    void LoadDeletedStudents();
    void RestoreDeletedStudents();
    void PurgeDeletedStudents();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayOut();
    void SearchByKeyword();
    void ClearSearch();
    void TickAll(bool ticked);
    // The keys of the ticked rows, top to bottom.
    QStringList TickedKeys() const;

    DeletedPersonSearch search_;

    QTabWidget* tabs_ = nullptr;
    QPushButton* restoreButton_ = nullptr;
    QPushButton* purgeButton_ = nullptr;
    QComboBox* purgeMode_ = nullptr;
    QGroupBox* searchArea_ = nullptr;
    QComboBox* searchField_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* tickAllButton_ = nullptr;
    QPushButton* untickAllButton_ = nullptr;
    QGroupBox* listArea_ = nullptr;
    ListGrid* grid_ = nullptr;
};

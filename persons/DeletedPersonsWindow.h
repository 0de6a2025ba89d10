#pragma once

// The list of soft-deleted persons of one person table, restored or purged: the common body of
// 已删除学生 and 已删除教师. A modeless workspace window of the main window: created centred in it,
// deleted when closed, laid out again when resized. What differs between the two (table, texts, the
// purge) comes in a DeletedPersonsKind.

#include <QList>
#include <QWidget>
#include <functional>

#include "PersonRecords.h"

class Connection;
class ListGrid;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

struct DeletedPersonsKind {
    const PersonTable* person = nullptr;
    QString objectName;
    QString title;
    QString purgeModeName;    // 组合框_删除学生模式 / 组合框_删除教师模式
    QString restoreNoneText;  // nothing ticked for the restore
    QString restoreQuestion;
    QString purgeQuestion;      // the first of the purge's questions
    QString purgeModeQuestion;  // the second
    QString purgeNoneText;      // nothing ticked for the purge
    QString purgeWithQuestion;  // the last question in the mode PurgeWithLedgersMode
    QString purgeKeepQuestion;  // the last question in any other mode
    std::function<PersonsOutcome(Connection&, const QStringList& keys, const QString& mode)> purge;
};

class DeletedPersonsWindow : public QWidget {
    Q_OBJECT

  public:
    DeletedPersonsWindow(const DeletedPersonsKind& kind, QWidget* mainWindow);

    void LoadDeletedPersons();
    void RestoreDeletedPersons();
    void PurgeDeletedPersons();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayOut();
    void SearchByKeyword();
    void ClearSearch();
    void TickAll(bool ticked);
    // The keys of the ticked rows, top to bottom.
    QStringList TickedKeys() const;

    DeletedPersonsKind kind_;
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

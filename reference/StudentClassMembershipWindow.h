#pragma once

// The teaching classes one student belongs to in a semester: join ticked classes, remove a membership.

#include <QDialog>
#include <QMap>
#include <QStringList>

class Connection;
class ListGrid;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;

// What both membership windows share: the semester box, the class search and the list of classes to tick.
class JoinableClassesWindow : public QDialog {
    Q_OBJECT

  public:
    void LoadJoinableClasses();

  protected:
    JoinableClassesWindow(Connection& connection, QWidget* parent);

    // The semester code of the chosen entry; "" when none.
    QString ChosenSemesterCode() const;
    // 班号 of the ticked classes, in list order.
    QStringList TickedClassNumbers() const;
    // 班名 of the ticked classes by 班号.
    QMap<QString, QString> TickedClassNames() const;
    // The chosen semester and the ticked classes; false, with the refusal shown, when either is missing.
    bool ReadJoinChoice(QString& semester, QStringList& classes);
    QLayout* SearchRow();
    QLayout* SemesterRow();
    QGroupBox* ClassGroup();

    Connection& connection_;
    QComboBox* semesterCombo_ = nullptr;
    QLineEdit* keywordBox_ = nullptr;
    ListGrid* classGrid_ = nullptr;
    QPushButton* joinButton_ = nullptr;

  private:
    void Search();
    void Refresh();

    bool searchActive_ = false;
    QPushButton* searchButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
};

class StudentClassMembershipWindow : public JoinableClassesWindow {
    Q_OBJECT

  public:
    StudentClassMembershipWindow(Connection& connection, const QString& studentNumber,
                                 QWidget* parent = nullptr);

    void LoadStudentClassMemberships();

  private:
    void JoinChosenClasses();
    void RemoveChosenMembership();

    QLineEdit* numberBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* identityBox_ = nullptr;
    ListGrid* membershipGrid_ = nullptr;
};

// Opens the window modally on the main connection for that student.
void OpenStudentClassMembershipWindow(const QString& studentNumber, QWidget* parent);

#pragma once

// The seven code tables (student and teacher categories, semesters, time slots, courses, classrooms,
// teaching types): one description per table drives the list, the code generator and the writes.

#include <QList>
#include <QString>
#include <QStringList>

#include "EditMode.h"

class Connection;
struct KeyColumn;

enum class ReferenceKind {
    StudentCategory,
    TeacherCategory,
    Semester,
    TimeSlot,
    Course,
    Classroom,
    TeachingType
};

struct ReferenceMember {
    ReferenceKind kind;
    QString windowName;  // objectName of the window
    QString title;
    QString table;
    QString codeColumn;
    QString codePrefix;
    int codeWidth;
    QString nameColumn;
    QString codeBox;
    QString codeLabel;
    QString nameBox;
    QString nameLabel;
    QString listCaption;
    QString emptyNameMessage;
    QStringList extraColumns;  // stored after code and name, in list order
    // Boxes of the further columns: the classroom's one box for its column; the time slot's two times
    // are each typed in an hours box and a minutes box (timeBoxes) instead.
    QStringList extraBoxes;
    QStringList extraLabels;
    bool timeBoxes = false;
};

const QList<ReferenceMember>& ReferenceMembers();
const ReferenceMember& Member(ReferenceKind kind);

// The list of a member: code, name and the further columns, in ascending code order.
QString ReferenceListQuery(const ReferenceMember& member);

// Where a member's codes are held: its own code column first, then the columns of the rows that keep
// naming a code after its row was deleted (plans, memberships, purchases, lessons, charges, persons).
const QList<KeyColumn>& ReferenceCodeColumns(ReferenceKind kind);

// The code for a new row: the prefix and the greatest running number + 1, at least codeWidth digits.
// Only codes made of the prefix and digits (codeWidth or more) count, compared as numbers, so XL100
// follows XL99 and XL101 follows XL100; a code of another form is passed over. Every column of
// ReferenceCodeColumns counts, so a deleted code that rows still hold is not drawn again and its rows
// are not handed to the new row. "" when a query failed.
QString NextReferenceCode(Connection& connection, ReferenceKind kind);

// One row as the edit area holds it; extras are the stored texts of the further columns.
struct ReferenceRow {
    QString code;
    QString name;
    QStringList extras;
};

struct ReferenceWriteResult {
    bool ok = false;
    QString message;  // what to show when not ok
};

// editMode app::EditMode::New inserts the row, app::EditMode::Modify updates the name and further values of
// the row with that code. A write that changed no row (a duplicate code, a row deleted meanwhile) fails.
ReferenceWriteResult SaveReferenceRow(Connection& connection, ReferenceKind kind, app::EditMode editMode,
                                      const ReferenceRow& row);
ReferenceWriteResult DeleteReferenceRow(Connection& connection, ReferenceKind kind, const QString& code);

// A time of the time-slot window: hours, ":" and minutes as typed; split again at the first ":".
QString JoinTimeText(const QString& hours, const QString& minutes);
QStringList SplitTimeText(const QString& time);  // always two entries

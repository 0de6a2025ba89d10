#pragma once

// Program-wide values shared by the windows: login state, edit mode and the last selected keys.

#include <QString>
#include <QStringList>

#include "EditMode.h"

class Connection;
class Recordset;

struct UserRightFlags {
    bool HasSystemSettingsRight = false;
    bool HasUserManagementRight = false;
    bool HasBackupRight = false;
    bool HasRestoreRight = false;
    bool HasSystemInitRight = false;
    bool HasStudentManagementRight = false;
    bool HasTeacherManagementRight = false;
    bool HasClassManagementRight = false;
    bool HasTeachingPlanRight = false;
    bool HasClassSignInRight = false;
    bool HasLessonHourReviewRight = false;
    bool HasFinanceRight = false;
};

// The twelve right columns of 用户权限信息表, in the order the login reads them.
const QStringList& RightColumnNames();
// The flag of the i-th right column (0..11).
bool& RightFlag(UserRightFlags& rights, int index);
bool RightFlag(const UserRightFlags& rights, int index);

namespace app {

// What opened the plan editor, and so which of the plan's class or teacher it keeps fixed.
enum class PlanEditorOrigin { None, Class, Teacher };

struct State {
    Connection* MainConnection = nullptr;
    Recordset* MainRecordset = nullptr;

    QString DatabaseServer;
    QString DatabaseUser;
    QString DatabasePassword;
    bool UseEmbeddedDatabase = false;
    QStringList ImportTableNames;

    QString CurrentUserName;
    QString CurrentUserPasswordCipher;  // the stored password hash of the logged-in account
    UserRightFlags UserRights;

    QString OrganisationName;

    app::EditMode EditMode = app::EditMode::Modify;  // set by an opener just before its editor opens
    QString SelectedStudentNumber;
    QString SelectedTeacherNumber;
    QString SelectedPlanNumber;
    QString SelectedWeeklyLessonNumber;
    QString SelectedClassNumber;
    QString SelectedUserNumber;

    app::PlanEditorOrigin PlanEditorOrigin = app::PlanEditorOrigin::None;
    bool ImportAsDataSet = false;  // the import way chosen last in the import-mode window
    QString TeacherSignInSemester;
};

// The one instance; tests reset it with ResetState().
State& state();
void ResetState();

}  // namespace app

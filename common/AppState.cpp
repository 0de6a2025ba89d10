/*
 * Holds the shared program state and ties each right's index to a column name and a flag. The name
 * list and the switch are parallel tables: a right added or moved in one must change in the other,
 * or a column would set the wrong flag.
 */
#include "AppState.h"

const QStringList& RightColumnNames() {
    static const QStringList names = {"系统设置",     "用户管理",     "数据备份",     "数据恢复",
                                      "系统初始化",   "学生管理",     "教师管理",     "教学班管理",
                                      "授课计划管理", "课堂签到管理", "课时复核管理", "财务数据管理"};
    return names;
}

namespace {
// One body serves both overloads below: auto& becomes bool& or const bool& according to Rights.
template <typename Rights>
auto& FlagAt(Rights& r, int index) {
    switch (index) {
        case 0:
            return r.HasSystemSettingsRight;
        case 1:
            return r.HasUserManagementRight;
        case 2:
            return r.HasBackupRight;
        case 3:
            return r.HasRestoreRight;
        case 4:
            return r.HasSystemInitRight;
        case 5:
            return r.HasStudentManagementRight;
        case 6:
            return r.HasTeacherManagementRight;
        case 7:
            return r.HasClassManagementRight;
        case 8:
            return r.HasTeachingPlanRight;
        case 9:
            return r.HasClassSignInRight;
        case 10:
            return r.HasLessonHourReviewRight;
        // Index 11 lands here, and so does any value out of range.
        default:
            return r.HasFinanceRight;
    }
}
}  // namespace

bool& RightFlag(UserRightFlags& rights, int index) { return FlagAt(rights, index); }
bool RightFlag(const UserRightFlags& rights, int index) { return FlagAt(rights, index); }

namespace app {

State& state() {
    static State instance;
    return instance;
}

// Resets everything except the two database pointers, which are carried over the assignment.
void ResetState() {
    State& s = state();
    Connection* connection = s.MainConnection;
    Recordset* recordset = s.MainRecordset;
    s = State();
    s.MainConnection = connection;
    s.MainRecordset = recordset;
}

}  // namespace app

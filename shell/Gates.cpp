/*
 * Decides whether a user may use a named control and supplies the text to show when not. A table
 * built once maps each control name to a rule, a right to test and a refusal text; GateRefusal
 * looks the name up and weighs the rule against the user, and an empty result means admitted. The
 * current-user variant reads the application state at each call, so changed rights count from the
 * next check.
 */
#include "Gates.h"

#include <QHash>

namespace {

const QString kAdminName = QStringLiteral("admin");

enum class Rule { None, AdminOnly, Flag };

// The defaults make an entry of {} open to everyone. With Rule::Flag, flag must not be null,
// because GateRefusal reads the right through it.
struct Gate {
    Rule rule = Rule::None;
    bool UserRightFlags::*flag = nullptr;
    QString refusal;
};

QString WorkspaceRefusal(const QString& rightName) {
    return QStringLiteral("对不起，只有系统管理员admin或具有【%1】的用户才能操作此项！").arg(rightName);
}

// The static local is filled on the first call and shared by reference afterwards.
const QHash<QString, Gate>& Gates() {
    static const QHash<QString, Gate> gates = [] {
        const QString adminOnlyRight = QStringLiteral("对不起，只有系统管理员admin有此权限！");
        const QString systemSettings = QStringLiteral("对不起，你没有系统设置权，请联系统管理员授予！");
        QHash<QString, Gate> g;
        g.insert(QStringLiteral("数据备份"), {Rule::Flag, &UserRightFlags::HasBackupRight, adminOnlyRight});
        g.insert(QStringLiteral("数据恢复"), {Rule::Flag, &UserRightFlags::HasRestoreRight, adminOnlyRight});
        g.insert(QStringLiteral("用户密码修改"), {});
        g.insert(QStringLiteral("退出系统"), {});
        // The 系统初始化 flag is stored and edited, but only the name admits.
        g.insert(QStringLiteral("系统初始化"),
                 {Rule::AdminOnly, nullptr, QStringLiteral("对不起，只有系统管理员admin才能操作此项！")});
        g.insert(QStringLiteral("使用单位设置"),
                 {Rule::Flag, &UserRightFlags::HasSystemSettingsRight, systemSettings});
        g.insert(QStringLiteral("系统用户管理"), {Rule::Flag, &UserRightFlags::HasUserManagementRight,
                                                  WorkspaceRefusal(QStringLiteral("用户管理权"))});
        // These narrow literals are decoded as UTF-8, so they must be compiled as UTF-8 or the
        // keys will not match the names looked up.
        for (const char* item : {"管理机构设置", "学生类别设置", "教师类别设置", "学期管理", "教学时段管理",
                                 "课程信息管理", "授课教室管理", "授课类型管理"}) {
            g.insert(QString::fromUtf8(item),
                     {Rule::Flag, &UserRightFlags::HasSystemSettingsRight, systemSettings});
        }
        g.insert(QStringLiteral("关于软件"), {});
        const struct {
            const char* button;
            bool UserRightFlags::*flag;
            const char* rightName;
        } workspaces[] = {
            {"图形按钮1", &UserRightFlags::HasStudentManagementRight, "学生管理权"},
            {"图形按钮2", &UserRightFlags::HasTeacherManagementRight, "教师管理权"},
            {"图形按钮3", &UserRightFlags::HasTeachingPlanRight, "授课计划管理权"},
            {"图形按钮4", &UserRightFlags::HasFinanceRight, "财务数据管理权"},
            {"图形按钮5", &UserRightFlags::HasClassManagementRight, "教学班管理权"},
            {"图形按钮6", &UserRightFlags::HasClassSignInRight, "课堂签到管理权"},
            {"图形按钮7", &UserRightFlags::HasLessonHourReviewRight, "课时复核管理权"},
        };
        for (const auto& w : workspaces) {
            g.insert(QString::fromUtf8(w.button),
                     {Rule::Flag, w.flag, WorkspaceRefusal(QString::fromUtf8(w.rightName))});
        }
        return g;
    }();
    return gates;
}

}  // namespace

QString GateRefusal(const QString& controlName, const QString& userName, const UserRightFlags& rights) {
    const auto found = Gates().constFind(controlName);
    // A name without an entry gets the same empty answer as an ungated one, so a misspelt key
    // leaves its control ungated.
    if (found == Gates().constEnd()) return {};
    const Gate& gate = found.value();
    // The comparison is exact and case-sensitive: "Admin" does not count as the administrator.
    const bool isAdmin = userName == kAdminName;
    switch (gate.rule) {
        case Rule::None:
            return {};
        case Rule::AdminOnly:
            return isAdmin ? QString() : gate.refusal;
        case Rule::Flag:
            // The administrator passes before the flag is read; for 图形按钮4, others need
            // HasFinanceRight or get the text naming 财务数据管理权.
            return isAdmin || rights.*gate.flag ? QString() : gate.refusal;
    }
    return {};
}

QString GateRefusalForCurrentUser(const QString& controlName) {
    return GateRefusal(controlName, app::state().CurrentUserName, app::state().UserRights);
}

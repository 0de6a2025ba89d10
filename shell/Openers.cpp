/*
 * Keeps a program-wide table from control names to the functions that open their windows.
 * RegisterShellOpeners fills it when the main window is built, and MainWindow::Activate runs an
 * entry through RunOpener once the gate has passed. No rights are checked here, so a direct call
 * to RunOpener skips the gate.
 */
#include "Openers.h"

#include <QCoreApplication>
#include <QHash>
#include <QWidget>

#include "AboutWindow.h"
#include "BackupWindow.h"
#include "ClassSignInWindow.h"
#include "FinancialDataWindow.h"
#include "InstitutionManagementWindow.h"
#include "LessonHourReviewWindow.h"
#include "Messages.h"
#include "OrganisationSettingsWindow.h"
#include "PasswordChangeWindow.h"
#include "ReferenceDataWindow.h"
#include "RestoreWindow.h"
#include "StudentManagementWindow.h"
#include "SystemInitialisationWindow.h"
#include "TeacherManagementWindow.h"
#include "TeachingClassManagementWindow.h"
#include "TeachingPlanManagementWindow.h"
#include "UserManagementWindow.h"

namespace {

// Created on first use, so it exists whenever a caller registers, even during static
// initialisation.
QHash<QString, Opener>& Registry() {
    static QHash<QString, Opener> registry;
    return registry;
}

}  // namespace

// A second registration replaces the first, and an empty opener removes the entry. RunOpener
// therefore never finds an empty function to call.
void RegisterOpener(const QString& controlName, Opener opener) {
    if (opener) {
        Registry().insert(controlName, std::move(opener));
    } else {
        Registry().remove(controlName);
    }
}

bool HasOpener(const QString& controlName) { return Registry().contains(controlName); }

// Names match exactly and case-sensitively. Returns false for an unknown name, and true once the
// opener has returned, whatever the user did in it.
bool RunOpener(const QString& controlName, QWidget* mainWindow) {
    const auto found = Registry().constFind(controlName);
    if (found == Registry().constEnd()) return false;
    // A copy: the opener may replace its own registration while it runs.
    const Opener opener = found.value();
    opener(mainWindow);
    return true;
}

// Afterwards every name is unknown until it is registered again.
void ClearOpeners() { Registry().clear(); }

// Can be called again, since each name just replaces its own entry. The names must equal those
// MainWindow builds for its menus and buttons.
void RegisterShellOpeners() {
    RegisterOpener(QStringLiteral("用户密码修改"), [](QWidget* mainWindow) {
        PasswordChangeWindow window(mainWindow);
        // exec returns when the dialog closes, so the window can live on the stack.
        window.exec();
    });
    RegisterOpener(QStringLiteral("使用单位设置"), [](QWidget* mainWindow) {
        OrganisationSettingsWindow window(mainWindow);
        window.exec();
    });
    RegisterOpener(QStringLiteral("关于软件"), [](QWidget* mainWindow) {
        AboutWindow window(mainWindow);
        window.exec();
    });
    // Closing the main window ends the program.
    RegisterOpener(QStringLiteral("退出系统"), [](QWidget* mainWindow) {
        if (!messages::Confirm(QStringLiteral("确定要退出系统么？"), mainWindow)) return;
        if (mainWindow) {
            // Goes through MainWindow::closeEvent, which optimises an open database before it
            // quits. Without a window the program quits directly.
            mainWindow->close();
        } else {
            QCoreApplication::quit();
        }
    });

    RegisterOpener(QStringLiteral("数据备份"), &BackupWindow::Open);
    RegisterOpener(QStringLiteral("数据恢复"), &RestoreWindow::Open);
    RegisterOpener(QStringLiteral("系统初始化"), &SystemInitialisationWindow::Open);
    RegisterOpener(QStringLiteral("系统用户管理"), &UserManagementWindow::Open);

    RegisterOpener(QStringLiteral("管理机构设置"), &OpenInstitutionManagementWindow);
    RegisterOpener(QStringLiteral("学生类别设置"), &OpenStudentCategoryManagementWindow);
    RegisterOpener(QStringLiteral("教师类别设置"), &OpenTeacherCategoryManagementWindow);
    RegisterOpener(QStringLiteral("学期管理"), &OpenSemesterManagementWindow);
    RegisterOpener(QStringLiteral("教学时段管理"), &OpenTimeSlotManagementWindow);
    RegisterOpener(QStringLiteral("课程信息管理"), &OpenCourseManagementWindow);
    RegisterOpener(QStringLiteral("授课教室管理"), &OpenClassroomManagementWindow);
    RegisterOpener(QStringLiteral("授课类型管理"), &OpenTeachingTypeManagementWindow);

    // The numbers are the button positions in MainWindow's picture list plus one: 图形按钮5 is index
    // 4, main_classes.svg. Keep both in step.
    RegisterOpener(QStringLiteral("图形按钮1"), &StudentManagementWindow::Open);
    RegisterOpener(QStringLiteral("图形按钮2"), &TeacherManagementWindow::Open);
    RegisterOpener(QStringLiteral("图形按钮3"), &TeachingPlanManagementWindow::Open);
    RegisterOpener(QStringLiteral("图形按钮4"), &FinancialDataWindow::Open);
    RegisterOpener(QStringLiteral("图形按钮5"), &TeachingClassManagementWindow::Open);
    RegisterOpener(QStringLiteral("图形按钮6"), &ClassSignInWindow::Open);
    RegisterOpener(QStringLiteral("图形按钮7"), &LessonHourReviewWindow::Open);
}

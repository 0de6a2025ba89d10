/*
 * Hands the base window the query, the two columns to total and the column widths, once from the
 * constructor; the class column is headed 教学对象 here instead of 班名.
 */
#include "TeachingPlanHistoryWindow.h"

#include "TeacherRecords.h"

TeachingPlanHistoryWindow::TeachingPlanHistoryWindow(const QString& teacherNumber, QWidget* parent)
    : TeacherRecordListWindow(teacherNumber, QStringLiteral("明细记录"), parent) {
    setObjectName(QStringLiteral("TeachingPlanHistoryWindow"));
    setWindowTitle(QStringLiteral("教学计划历史记录"));
    LoadTeacherPlanHistory();
}

void TeachingPlanHistoryWindow::LoadTeacherPlanHistory() {
    FillList(
        [this](Recordset& rs) { return OpenTeacherPlans(rs, TeacherNumber(), QStringLiteral("教学对象")); },
        {QStringLiteral("总课时数"), QStringLiteral("剩余时数")}, {40, 110, 150, 150, 150, 70, 70});
}

#include "BatchClassAssignmentWindow.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ClassMembership.h"
#include "Messages.h"
#include "ReferenceDataWindow.h"

BatchClassAssignmentWindow::BatchClassAssignmentWindow(Connection& connection, const QStringList& studentKeys,
                                                       QWidget* parent)
    : JoinableClassesWindow(connection, parent), studentKeys_(studentKeys) {
    setObjectName(QStringLiteral("BatchClassAssignmentWindow"));
    setWindowTitle(QStringLiteral("批量教学班调整"));
    resize(420, 480);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(SearchRow());
    layout->addWidget(ClassGroup(), 1);
    layout->addLayout(SemesterRow());

    connect(joinButton_, &QPushButton::clicked, this, &BatchClassAssignmentWindow::JoinAll);
    LayOutBeforeShown(this);
    LoadJoinableClasses();
}

void BatchClassAssignmentWindow::JoinAll() {
    QString semester;
    QStringList classes;
    if (!ReadJoinChoice(semester, classes)) return;
    if (!messages::Confirm(QStringLiteral("确定要将当前所选择的全部学生都加入到当前选择的教学班么？"), this,
                           messages::OkByDefault))
        return;
    const JoinResult result = JoinStudentsToClasses(connection_, semester, studentKeys_, classes);
    joinButton_->setEnabled(false);  // once per opening
    messages::ShowMessage(BatchJoinText(result), this);
}

void OpenBatchClassAssignmentWindow(const QStringList& studentKeys, QWidget* parent) {
    Connection* connection = app::state().MainConnection;
    if (!connection) return;
    // exec() returns only once the dialog is closed, so the window can live on the stack and work
    // on the shared connection.
    BatchClassAssignmentWindow window(*connection, studentKeys, parent);
    window.exec();
}

/*
 * The dialog puts a backup in place of the database behind app::state().MainConnection. Choosing a
 * file only fills the path box, and RunRestore reads that box, so typed and chosen paths go
 * through the same checks. The order is fixed: check the choice, ask the user, restore, then
 * reload the main window if the restore succeeded.
 */
#include "RestoreWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "MainWindow.h"
#include "Messages.h"

RestoreWindow::RestoreWindow(QWidget* parent, ConnectStep reconnect)
    : QDialog(parent), reconnect_(std::move(reconnect)) {
    setWindowTitle(QStringLiteral("数据恢复"));
    setFixedSize(542, 175);

    fileBox_ = new QLineEdit(this);
    fileBox_->setObjectName(QStringLiteral("编辑框_备份文件"));
    auto* chooseButton = MakeButton(QStringLiteral("按钮_选择"), QStringLiteral("选择"), this);
    auto* restoreButton = MakeButton(QStringLiteral("按钮_执行恢复"), QStringLiteral("执行恢复"), this);
    busyLabel_ = new QLabel(QStringLiteral("数据恢复中，请稍候....."), this);
    busyLabel_->setObjectName(QStringLiteral("透明标签1"));
    busyLabel_->setAttribute(Qt::WA_TranslucentBackground);
    busyLabel_->setStyleSheet(QStringLiteral("color: #c00000;"));
    // Hidden until RunRestore shows it for the length of the restore.
    busyLabel_->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(fileBox_, 1);
    row->addWidget(chooseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(busyLabel_);
    buttons->addStretch();
    buttons->addWidget(restoreButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择备份文件"), this));
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(chooseButton, &QPushButton::clicked, this, &RestoreWindow::ChooseFile);
    connect(restoreButton, &QPushButton::clicked, this, &RestoreWindow::RunRestore);
    // Enter in the box runs the restore, which asks before it replaces anything.
    connect(fileBox_, &QLineEdit::returnPressed, this, &RestoreWindow::RunRestore);
}

void RestoreWindow::Open(QWidget* parent) {
    RestoreWindow window(parent);
    window.exec();
}

void RestoreWindow::ChooseFile() {
    // 通用对话框1: backup files, default extension bak.
    QString file = messages::ChooseOpenFile(this, QStringLiteral("请选择备份文件"), RestoreChooserFolder(),
                                            QStringLiteral("SQL备份文件 (*.bak)"));
    // An empty name means nothing was chosen, and the box keeps its earlier path.
    if (file.isEmpty()) return;
    // Adds the extension only when that finds a file: "school" becomes "school.bak" if just the
    // latter exists, while "school.old" already has a suffix and stays as it is.
    if (QFileInfo(file).suffix().isEmpty() && !QFileInfo::exists(file) && QFileInfo::exists(file + ".bak"))
        file += QStringLiteral(".bak");
    fileBox_->setText(QFileInfo(file).absoluteFilePath());
}

void RestoreWindow::RunRestore() {
    Connection* connection = app::state().MainConnection;
    if (!connection) {
        messages::ShowMessage(backuptexts::RestoreFailed, this);
        return;
    }
    const QString file = fileBox_->text().trimmed();
    // An empty text means the choice is acceptable. Checking first spares the user a confirmation
    // for a file that would be refused anyway.
    const QString refusal = CheckRestoreChoice(*connection, file);
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        return;
    }
    if (!messages::Confirm(backuptexts::ConfirmRestore, this)) return;

    busyLabel_->show();
    // User input is left out here, so a second click on the button cannot start another restore
    // from inside this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // paint the notice first
    const AdminOutcome outcome = RestoreDatabase(*connection, file, CurrentMoment(), reconnect_);
    busyLabel_->hide();
    // The restored database may name another school and hold other rows than the open windows show.
    if (outcome.ok) ReloadMainWindowAfterRestore();
    // Shown for success and failure alike, after the notice is gone and any reload is done.
    for (const QString& message : outcome.messages) messages::ShowMessage(message, this);
}

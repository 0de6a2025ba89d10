/*
 * A small modal dialog takes a folder, typed or picked through the chooser, and hands it with the
 * main connection and the current moment to BackupDatabase. The button and Enter in the folder box
 * both lead to RunBackup. The outcome's messages are shown one after another, and the window stays
 * open afterwards, so another folder can be tried.
 */
#include "BackupWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "BackupRestore.h"
#include "Clock.h"
#include "ControlMakers.h"
#include "Messages.h"

BackupWindow::BackupWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("备份数据"));
    setFixedSize(545, 150);

    folderBox_ = new QLineEdit(DefaultBackupFolder(), this);
    folderBox_->setObjectName(QStringLiteral("编辑框_备份目录"));
    auto* chooseButton = MakeButton(QStringLiteral("按钮_选择"), QStringLiteral("选择"), this);
    auto* backupButton = MakeButton(QStringLiteral("按钮_执行备份"), QStringLiteral("执行备份"), this);

    auto* row = new QHBoxLayout;
    row->addWidget(folderBox_, 1);
    row->addWidget(chooseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(backupButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("备份文件保存目录"), this));
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(chooseButton, &QPushButton::clicked, this, &BackupWindow::ChooseFolder);
    connect(backupButton, &QPushButton::clicked, this, &BackupWindow::RunBackup);
    connect(folderBox_, &QLineEdit::returnPressed, this, &BackupWindow::RunBackup);
}

void BackupWindow::Open(QWidget* parent) {
    BackupWindow window(parent);
    window.exec();
}

void BackupWindow::ChooseFolder() {
    const QString folder = messages::ChooseFolder(this, QStringLiteral("存放目录"), folderBox_->text());
    // An empty answer from the chooser leaves the typed folder as it was.
    if (!folder.isEmpty()) folderBox_->setText(folder);
}

void BackupWindow::RunBackup() {
    Connection* connection = app::state().MainConnection;
    if (!connection) {
        messages::ShowMessage(backuptexts::BackupFailed, this);
        return;
    }
    const QString folder = folderBox_->text().trimmed();
    const AdminOutcome outcome = BackupDatabase(*connection, folder, CurrentMoment());
    // The trimmed folder is remembered only after success, so the restore's file chooser keeps
    // opening at a place that did receive a backup.
    if (outcome.ok) RememberBackupFolder(folder);
    for (const QString& message : outcome.messages) messages::ShowMessage(message, this);
}

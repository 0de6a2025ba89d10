/*
 * Shows the stored school name in a small modal form and writes an edited one back. The
 * constructor reads the name once into loadedName_; the button and Enter both lead to Save, which
 * hands the box's text and that first-read name to SaveOrganisationName. A refusal or failure is
 * shown and leaves the banner alone, while a successful save ends with its refresh.
 */
#include "OrganisationSettingsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "ControlMakers.h"
#include "Database.h"
#include "MainWindow.h"
#include "Messages.h"
#include "Organisation.h"

OrganisationSettingsWindow::OrganisationSettingsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OrganisationSettingsWindow"));
    setWindowTitle(QStringLiteral("使用单位设置"));
    setModal(true);
    setFixedSize(617, 148);

    // Without a connection loadedName_ stays empty and the window still opens; Save then reports
    // the failure.
    if (Connection* connection = app::state().MainConnection) loadedName_ = ReadOrganisationName(*connection);

    nameBox_ = new QLineEdit(loadedName_, this);
    nameBox_->setObjectName(QStringLiteral("编辑框_使用单位"));
    // Enter in the box saves through returnPressed, once: the button is no default.
    auto* saveButton = MakeButton(QStringLiteral("按钮_确定"), QStringLiteral("确定"), this);
    saveButton->setMinimumWidth(90);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("使用单位"), this));
    row->addWidget(nameBox_, 1);
    row->addWidget(saveButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 0, 28, 0);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();

    connect(saveButton, &QPushButton::clicked, this, &OrganisationSettingsWindow::Save);
    connect(nameBox_, &QLineEdit::returnPressed, this, &OrganisationSettingsWindow::Save);
}

void OrganisationSettingsWindow::Save() {
    Connection* connection = app::state().MainConnection;
    if (!connection) {
        messages::ShowMessage(messages::SaveFailedText, this);
        return;
    }
    const OrganisationSaveResult result = SaveOrganisationName(*connection, loadedName_, nameBox_->text());
    if (!result.ok) {
        messages::ShowMessage(result.message, this);
        return;
    }
    // SaveOrganisationName has put the new name into app::state() by now, so the refresh has to
    // come after it.
    RefreshMainBanner();
}

#include "Messages.h"

#include <QFileDialog>
#include <QMessageBox>

namespace messages {

namespace {
TestResponder* responder = nullptr;

// An empty title would show the program's name in the title bar.
void Untitled(QMessageBox& box) { box.setWindowTitle(QStringLiteral(" ")); }
}  // namespace

void InstallTestResponder(TestResponder* r) { responder = r; }

void ShowMessage(const QString& text, QWidget* parent) {
    if (responder) {
        responder->shown.append(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    Untitled(box);
    box.exec();
}

bool Confirm(const QString& text, QWidget* parent) {
    if (responder) {
        responder->shown.append(text);
        return responder->confirm(text);
    }
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    Untitled(box);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter) {
    if (responder) return responder->chooseFile(caption);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& path, const QString& filter) {
    if (responder) return responder->chooseFile(caption);
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder) {
    if (responder) return responder->chooseFile(caption);
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool ConfirmDefaultNo(const QString& text, QWidget* parent) {
    if (responder) {
        responder->shown.append(text);
        return responder->confirm(text);
    }
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    Untitled(box);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace messages

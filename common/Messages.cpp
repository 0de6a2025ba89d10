#include "Messages.h"

#include <QFileDialog>
#include <QMessageBox>

namespace messages {

namespace {
// Not owned: the object must stay alive until another one or nullptr is installed.
TestResponder* responder = nullptr;

// An empty title would show the program's name in the title bar.
void Untitled(QMessageBox& box) { box.setWindowTitle(QStringLiteral(" ")); }

// A stored name such as "<img src=...>" must read as the name, not load a picture.
void PlainText(QMessageBox& box) { box.setTextFormat(Qt::PlainText); }

std::function<QString()>& FailureCause() {
    static std::function<QString()> cause;
    return cause;
}

// The shared failure texts with their known cause; a text that names its cause already is left alone.
QString WithCause(const QString& text) {
    if ((text != SaveFailedText && text != DeleteFailedText) || !FailureCause()) return text;
    const QString cause = FailureCause()();
    return cause.isEmpty() ? text : text + u'\n' + cause;
}
}  // namespace

void InstallTestResponder(TestResponder* r) { responder = r; }

void SetFailureCause(std::function<QString()> cause) { FailureCause() = std::move(cause); }

void ShowMessage(const QString& shownText, QWidget* parent) {
    const QString text = WithCause(shownText);
    if (responder) {
        responder->shown.append(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    Untitled(box);
    PlainText(box);
    box.exec();
}

bool Confirm(const QString& text, QWidget* parent, DefaultChoice defaultChoice) {
    if (responder) {
        responder->shown.append(text);
        if (defaultChoice == DefaultChoice::Cancel) responder->cancelByDefault.append(text);
        return responder->confirm(text);
    }
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    Untitled(box);
    PlainText(box);
    box.setDefaultButton(defaultChoice == DefaultChoice::Ok ? QMessageBox::Ok : QMessageBox::Cancel);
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

}  // namespace messages

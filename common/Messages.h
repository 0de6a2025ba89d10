#pragma once

// Message boxes and file choosers go through here so tests can answer them.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace messages {

// The failure texts every window shares.
inline const QString SaveFailedText = QStringLiteral("数据保存失败！");
inline const QString DeleteFailedText = QStringLiteral("删除失败！");
inline const QString NothingSelectedText = QStringLiteral("当前没有数据被选择，不能执行此操作！");

// Information box with OK, no title.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// Confirmation with OK and Cancel, no title; true when OK was chosen.
bool Confirm(const QString& text, QWidget* parent = nullptr);

// File and folder choosers; an empty text when cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& path, const QString& filter);
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder);

// Test hook: while installed, no box is shown; every text is recorded and the answerer decides
// confirmations (OK when it returns true) and file choices (the returned text).
struct TestResponder {
    QStringList shown;
    std::function<bool(const QString&)> confirm = [](const QString&) { return true; };
    std::function<QString(const QString& caption)> chooseFile = [](const QString&) { return QString(); };
    QString Last() const { return shown.isEmpty() ? QString() : shown.last(); }
};
void InstallTestResponder(TestResponder* responder);  // nullptr removes it

// Confirmation with OK and Cancel, no title, Cancel the default button (Enter or Space on the box keeps
// what is there); true when OK was chosen. The test responder answers it like Confirm.
bool ConfirmDefaultNo(const QString& text, QWidget* parent = nullptr);

}  // namespace messages

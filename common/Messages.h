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

// Which button Enter (and Space on the first focus) presses in a confirmation.
enum class DefaultChoice { Cancel, Ok };
// Questions that do no harm when answered too fast (they lose, replace or remove nothing) pass this;
// every other question defaults to Cancel.
inline constexpr DefaultChoice OkByDefault = DefaultChoice::Ok;

// Information box with OK, no title. Texts are shown as they are, never as rich text: they often hold
// names the users typed.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// What made a shared failure ("数据保存失败！", "删除失败！") happen, when the program can tell (the
// database busy, or replaced beneath the program): ShowMessage puts it on a second line. {} removes it.
void SetFailureCause(std::function<QString()> cause);

// Confirmation with OK and Cancel, no title; true when OK was chosen.
bool Confirm(const QString& text, QWidget* parent = nullptr,
             DefaultChoice defaultChoice = DefaultChoice::Cancel);

// File and folder choosers; an empty text when cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& path, const QString& filter);
QString ChooseFolder(QWidget* parent, const QString& caption, const QString& folder);

// Test hook: while installed, no box is shown; every text is recorded and the answerer decides
// confirmations (OK when it returns true) and file choices (the returned text).
struct TestResponder {
    QStringList shown;
    QStringList cancelByDefault;  // the confirmations among shown whose default button is Cancel
    std::function<bool(const QString&)> confirm = [](const QString&) { return true; };
    std::function<QString(const QString& caption)> chooseFile = [](const QString&) { return QString(); };
    QString Last() const { return shown.isEmpty() ? QString() : shown.last(); }
};
void InstallTestResponder(TestResponder* responder);  // nullptr removes it

}  // namespace messages

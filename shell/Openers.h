#pragma once

// What a main-window menu item or workspace button opens once its gate has passed.
// Each library's windows are registered under the control's name; a name without an opener does nothing.

#include <QString>
#include <functional>

class QWidget;

using Opener = std::function<void(QWidget* mainWindow)>;

// Registers (or replaces) the opener of a control; an empty function removes it.
void RegisterOpener(const QString& controlName, Opener opener);
bool HasOpener(const QString& controlName);
// Runs the control's opener; false when none is registered.
bool RunOpener(const QString& controlName, QWidget* mainWindow);
// Removes every opener (tests).
void ClearOpeners();

// Every window the menus and workspace buttons open: the shell's own dialogs, administration, the
// reference data windows and the seven workspaces (students, teachers, plans, finance, teaching
// classes, sign-in, review).
void RegisterShellOpeners();

#pragma once

// Named controls as the windows build them: each gets its control name as objectName, and no push
// button becomes the default on focus (Enter in a box must not press the button that had the focus);
// Enter on the focused button itself presses it.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent = nullptr);
QLineEdit* MakeEditBox(const QString& name, const QString& text = {}, QWidget* parent = nullptr);
// A box the user reads only is no Tab stop (a click still reaches it, to select and copy its text).
void SetReadOnlyBox(QLineEdit* box, bool readOnly = true);
QComboBox* MakeCombo(const QString& name, QWidget* parent = nullptr);
// A combo box holding items, current at the given index.
QComboBox* MakeChoices(const QString& name, const QStringList& items, int current, QWidget* parent = nullptr);
// A group box (an area of the window), titled or not.
QGroupBox* MakeArea(const QString& name, const QString& title = {}, QWidget* parent = nullptr);
ListGrid* MakeGrid(const QString& name, QWidget* parent = nullptr);
// A label for texts that come from the data or the user (names, paths, outcomes): always shown as plain
// text, so a stored "<img src=...>" reads as those characters and loads nothing.
QLabel* MakeTextLabel(const QString& name, const QString& text = {}, QWidget* parent = nullptr);
// After a refusal the focus goes to the box at fault: the box paired with the message shown (its
// text selected); a message paired with none leaves the focus where it is.
void FocusBoxAtFault(const QString& message, const QList<QPair<QString, QWidget*>>& boxes);
// Tab goes through the controls of the layout as they stand, row by row and left to right (boxes
// inside areas of the layout included), whatever order they were made in.
void ChainTabsByLayout(QLayout* layout);

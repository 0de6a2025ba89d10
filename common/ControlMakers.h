#pragma once

// Named controls as the windows build them: each gets its control name as objectName, and no push
// button becomes the default on focus (Enter in a box must not press the button that had the focus).

#include <QString>
#include <QStringList>

class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent = nullptr);
QLineEdit* MakeEditBox(const QString& name, const QString& text = {}, QWidget* parent = nullptr);
QComboBox* MakeCombo(const QString& name, QWidget* parent = nullptr);
// A combo box holding items, current at the given index.
QComboBox* MakeChoices(const QString& name, const QStringList& items, int current, QWidget* parent = nullptr);
// A group box (an area of the window), titled or not.
QGroupBox* MakeArea(const QString& name, const QString& title = {}, QWidget* parent = nullptr);
ListGrid* MakeGrid(const QString& name, QWidget* parent = nullptr);
// A label for texts that come from the data or the user (names, paths, outcomes): always shown as plain
// text, so a stored "<img src=...>" reads as those characters and loads nothing.
QLabel* MakeTextLabel(const QString& name, const QString& text = {}, QWidget* parent = nullptr);

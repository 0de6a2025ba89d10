#include "ControlMakers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ListGrid.h"

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeEditBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

QComboBox* MakeCombo(const QString& name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

QComboBox* MakeChoices(const QString& name, const QStringList& items, int current, QWidget* parent) {
    auto* combo = MakeCombo(name, parent);
    combo->addItems(items);
    combo->setCurrentIndex(current);
    return combo;
}

QGroupBox* MakeArea(const QString& name, const QString& title, QWidget* parent) {
    auto* area = new QGroupBox(title, parent);
    area->setObjectName(name);
    return area;
}

ListGrid* MakeGrid(const QString& name, QWidget* parent) {
    auto* grid = new ListGrid(parent);
    grid->setObjectName(name);
    return grid;
}

QLabel* MakeTextLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

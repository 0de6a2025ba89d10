/*
 * Builds named controls for the windows and arranges how the keyboard moves between them. The
 * makers create a control, set its object name and leave ownership to the Qt parent.
 * ChainTabsByLayout must run once the layout is filled, since it collects the focusable widgets
 * from the items it finds there and links neighbours in pairs. FocusBoxAtFault picks a box by
 * comparing message texts.
 */
#include "ControlMakers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "ListGrid.h"

namespace {

// Enter and Return on the focused button press it, as Space does, in dialogs and plain windows alike;
// the button never becomes the default one, so Enter in a box still leaves it alone.
class CommandButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier; dropping it makes both Enter keys count as
        // unmodified.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        // Auto-repeats are left to the base class, so a key held down clicks once.
        if (enter && modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
            event->accept();
            if (isEnabled()) click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

}  // namespace

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new CommandButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeEditBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

void SetReadOnlyBox(QLineEdit* box, bool readOnly) {
    box->setReadOnly(readOnly);
    box->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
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
    // Set after the format, so the text is not examined for markup.
    label->setText(text);
    return label;
}

namespace {

// Appends the widgets that take Tab focus in reading order, going down into nested layouts and
// into containers that are no Tab stop themselves. The recursion shares stops and seen.
void CollectTabStops(QLayout* layout, QList<QWidget*>& stops, QSet<QLayoutItem*>& seen) {
    const auto visit = [&](QLayoutItem* item) {
        // A grid returns null for an empty cell and the same item for each cell of a span: a box
        // across two columns is met twice but must be listed once.
        if (!item || seen.contains(item)) return;
        seen.insert(item);
        if (QWidget* widget = item->widget()) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                stops.append(widget);
            } else if (widget->layout()) {
                CollectTabStops(widget->layout(), stops, seen);
            }
        } else if (QLayout* inner = item->layout()) {
            CollectTabStops(inner, stops, seen);
        }
    };
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                visit(grid->itemAtPosition(row, column));
        return;
    }
    for (int i = 0; i < layout->count(); ++i) visit(layout->itemAt(i));
}

}  // namespace

void ChainTabsByLayout(QLayout* layout) {
    QList<QWidget*> stops;
    QSet<QLayoutItem*> seen;
    CollectTabStops(layout, stops, seen);
    // Stops A, B, C give the pairs A-B and B-C; with none or one the loop does not run.
    for (qsizetype i = 0; i + 1 < stops.size(); ++i) QWidget::setTabOrder(stops[i], stops[i + 1]);
}

void FocusBoxAtFault(const QString& message, const QList<QPair<QString, QWidget*>>& boxes) {
    for (const auto& [text, box] : boxes) {
        // An entry whose box is null is passed over, and a later one with the same text can still
        // match.
        if (text != message || !box) continue;
        box->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
        return;
    }
}

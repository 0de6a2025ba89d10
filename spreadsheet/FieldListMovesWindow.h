#pragma once

// The list moves the import and custom-export windows share: an item from one list to another, and the
// selected item one place up or down.

class QListWidget;
#include <QStringList>

enum class SelectAfterMove {
    None,           // the source list's selection is left as the move left it
    FirstOfSource,  // the source list's first item, while it holds any
    FirstOfBoth,    // the first item of each list holding more than one item
    SamePosition,   // the source list keeps the position, or its last item
};

// Moves the selected item of from to the end of to, unless to already holds an item of the same text
// (then nothing moves). False when nothing moved.
bool MoveSelectedItem(QListWidget* from, QListWidget* to, SelectAfterMove select);
// The selected item one place up / down; it stays selected.
void MoveSelectedItemUp(QListWidget* list);
void MoveSelectedItemDown(QListWidget* list);
// The item texts in order.
QStringList ItemTexts(const QListWidget* list);

#include <QList>
#include <QWidget>

// Tab visits the widgets in this order.
void ChainTabOrder(const QList<QWidget*>& widgets);
// Enter and Return press whichever of the window's buttons has the focus. Their buttons are not
// auto-default, so Enter in an edit box presses nothing.
void PressFocusedButtonOnEnter(QWidget* window);

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The pairing panel of the import windows: the sheet's columns on the left (可导出 → 拟导出), the table's
// columns on the right (拟接收 ← 可接收), each half with its read button, move and up/down buttons, and the
// vertical row bar with the moving hint between them. Item n of the chosen source list feeds item n of the
// chosen target list.
struct FieldPairTexts {
    QString sourceHalfName, sourceHalfCaption, targetHalfName, targetHalfCaption;
    QString readSourceName, readSourceText;
    QString sourceCaption, chosenSourceCaption, chosenTargetCaption, targetCaption;
    SelectAfterMove pickSelection, dropSelection;
};

class FieldPairPanel : public QWidget {
    Q_OBJECT

  public:
    FieldPairPanel(const FieldPairTexts& texts, QWidget* parent);
    // Group captions with the counts: prefix + "(" + count + ")".
    void SetCaptionPrefixes(const QString& chosenSource, const QString& chosenTarget);
    // A labelled box above each half's read button (the sheet name, the target table).
    void AddAboveReadButtons(const QString& sourceLabel, QWidget* sourceBox, const QString& targetLabel,
                             QWidget* targetBox);
    // The panel's controls in their Tab order.
    QList<QWidget*> TabChain() const;

    QListWidget *sourceFields, *chosenSource, *chosenTarget, *targetFields;
    QGroupBox *chosenSourceGroup, *chosenTargetGroup;
    QPushButton *readSource, *readTarget;
    QProgressBar* rowsBar;
    QLabel* movingHint;

  private:
    struct MoveButtons;
    MoveButtons BuildListsAndButtons(const FieldPairTexts& texts);
    void BuildSourceHalf(const FieldPairTexts& texts, const MoveButtons& moves);
    QWidget* BuildMiddleColumn();
    void BuildTargetHalf(const FieldPairTexts& texts, const MoveButtons& moves);
    void ConnectMoves(const FieldPairTexts& texts, const MoveButtons& moves);
    void UpdateCaptions();
    QString chosenSourcePrefix_, chosenTargetPrefix_;
    QGroupBox *sourceHalf_, *targetHalf_;
    QWidget *sourceBox_ = nullptr, *targetBox_ = nullptr;
    QList<QWidget*> sourceChain_, targetChain_;
};

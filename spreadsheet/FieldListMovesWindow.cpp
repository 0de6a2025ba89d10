/*
 * Moves items between and within list widgets, and builds from those moves a panel in which two
 * ordered lists are paired by position. The panel's constructor creates the lists and buttons,
 * lays out two halves around a progress column, then chains the Tab order and connects the
 * buttons. A click runs one of the free move functions on the lists, whose widgets hold the only
 * record of what is chosen and in which order. SetCaptionPrefixes has to come before the first
 * click on a pick or drop button, since that click rebuilds both chosen captions from the stored
 * prefixes.
 */
#include "FieldListMovesWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include "ControlMakers.h"

bool MoveSelectedItem(QListWidget* from, QListWidget* to, SelectAfterMove select) {
    QListWidgetItem* item = from->currentItem();
    // A list can have a current item that is not selected, for instance after clearSelection, so
    // both are checked. Without the second check a press would move an item the user no longer
    // sees marked.
    if (!item || !item->isSelected()) return false;
    const QString text = item->text();
    // Keeps texts unique in the receiving list. If it already holds 姓名, a second 姓名 stays where it
    // is and the selection does not change.
    if (!to->findItems(text, Qt::MatchExactly).isEmpty()) return false;
    const int row = from->row(item);
    // Only the text travels: the receiving list gets a new item, without any icon, data or flags
    // of the old one.
    to->addItem(text);
    // takeItem hands the item over to the caller, so it has to be deleted here. item is dangling
    // from here on; text and row were read before for that reason.
    delete from->takeItem(row);
    switch (select) {
        case SelectAfterMove::None:
            // The current item may remain but is unselected, so the next press does nothing until
            // the user selects an item.
            from->clearSelection();
            break;
        case SelectAfterMove::FirstOfSource:
            // The last item left is selected too, so that pressing the button again moves it.
            if (from->count() > 0) from->setCurrentRow(0);
            break;
        case SelectAfterMove::FirstOfBoth:
            // A list left with a single item gets no selection, so that item has to be clicked
            // before it can be moved.
            for (QListWidget* list : {from, to}) {
                if (list->count() > 1)
                    list->setCurrentRow(0);
                else
                    list->clearSelection();
            }
            break;
        case SelectAfterMove::SamePosition:
            // The items below have moved up by one, so the same row now holds the next item.
            // Taking row 2 of three items leaves two, and min(2, 1) selects row 1, the new last
            // one.
            if (from->count() > 0) from->setCurrentRow(std::min(row, from->count() - 1));
            break;
    }
    return true;
}

namespace {
// step is -1 or 1. The item itself is taken out and put back, so unlike a move between lists it
// keeps everything it carries.
void MoveSelectedBy(QListWidget* list, int step) {
    const int row = list->currentRow();
    QListWidgetItem* current = list->currentItem();
    if (!current || !current->isSelected()) return;
    const int target = row + step;
    // Checked before takeItem, because an item taken out belongs to no list until it is inserted
    // again. At either end the press does nothing.
    if (target < 0 || target >= list->count()) return;
    QListWidgetItem* item = list->takeItem(row);
    // target also fits the shortened list: moving row 1 of three down gives target 2, and with two
    // items left, inserting at 2 appends.
    list->insertItem(target, item);
    // Taking the item out lost its selection; restoring it lets repeated presses carry the same
    // item further.
    list->setCurrentRow(target);
}
}  // namespace

namespace {
// One filter object serves all the buttons it is installed on and keeps no state of its own.
class PressOnEnter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad arrives with KeypadModifier, so that one is masked out. With
        // Ctrl, Shift or Alt held the key goes on to the button as usual.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // The cast holds only because the filter is installed on nothing but QPushButtons;
        // installing it on another widget would break it.
        auto* button = static_cast<QPushButton*>(watched);
        if (button->isEnabled()) button->click();
        // Consumes the key, so that it does not travel on to the parent widgets.
        return true;
    }
};
}  // namespace

// Each widget is linked to the one before it, so a list of none or one changes nothing.
void ChainTabOrder(const QList<QWidget*>& widgets) {
    for (qsizetype i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void PressFocusedButtonOnEnter(QWidget* window) {
    // The window owns the filter, which therefore lives as long as the window does.
    auto* filter = new PressOnEnter(window);
    // The search covers nested children but only buttons that exist now, so call this after the
    // window has been built.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // Auto-default and default buttons are left out because QPushButton already answers Enter
        // for them.
        if (!button->autoDefault() && !button->isDefault()) button->installEventFilter(filter);
    }
}

void MoveSelectedItemUp(QListWidget* list) { MoveSelectedBy(list, -1); }
void MoveSelectedItemDown(QListWidget* list) { MoveSelectedBy(list, 1); }

QStringList ItemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
    return texts;
}

namespace {

QListWidget* MakeFieldList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Wide enough for the longest column names (家长联系方式) beside a scroll bar.
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("家长联系方式")) +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * list->frameWidth() +
                          12);
    return list;
}

// A group box titled caption, named when a name is given.
QGroupBox* MakeGroup(const QString& name, const QString& caption, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    if (!name.isEmpty()) group->setObjectName(name);
    return group;
}

// Adding the list to the layout makes the group its parent, whichever widget it was created under.
QGroupBox* BoxedList(QWidget* parent, QListWidget* list, const QString& name, const QString& caption) {
    QGroupBox* group = MakeGroup(name, caption, parent);
    (new QVBoxLayout(group))->addWidget(list);
    return group;
}

}  // namespace

// The buttons that move items between and within the lists of each half.
struct FieldPairPanel::MoveButtons {
    // Used only while the panel is being built. The pointers are unset until BuildListsAndButtons
    // fills them, and the widgets belong to their Qt parents, not to this struct.
    QPushButton *pickSource, *dropSource, *sourceUp, *sourceDown;
    QPushButton *pickTarget, *dropTarget, *targetUp, *targetDown;
};

FieldPairPanel::FieldPairPanel(const FieldPairTexts& texts, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Has to come first: both halves lay out the lists and buttons made here.
    const MoveButtons moves = BuildListsAndButtons(texts);
    // Row 0 of each half is kept for AddAboveReadButtons.
    BuildSourceHalf(texts, moves);
    QWidget* middleColumn = BuildMiddleColumn();
    BuildTargetHalf(texts, moves);
    layout->addWidget(sourceHalf_, 1);
    layout->addWidget(middleColumn);
    layout->addWidget(targetHalf_, 1);
    // TabChain reads the chains the two half builders store, so this has to follow them.
    ChainTabOrder(TabChain());
    ConnectMoves(texts, moves);
}

FieldPairPanel::MoveButtons FieldPairPanel::BuildListsAndButtons(const FieldPairTexts& texts) {
    sourceFields = MakeFieldList(QStringLiteral("列表框_可导出字段"), this);
    chosenSource = MakeFieldList(QStringLiteral("列表框_拟导出字段"), this);
    chosenTarget = MakeFieldList(QStringLiteral("列表框_拟接收字段"), this);
    targetFields = MakeFieldList(QStringLiteral("列表框_可接收字段"), this);
    readSource = MakeButton(texts.readSourceName, texts.readSourceText, this);
    readTarget = MakeButton(QStringLiteral("按钮_读入接收字段"), QStringLiteral("读入接收字段"), this);
    MoveButtons moves;
    moves.pickSource = MakeButton(QStringLiteral("按钮_导出字段选择"), QStringLiteral(">>>"), this);
    moves.dropSource = MakeButton(QStringLiteral("按钮_导出字段取消"), QStringLiteral("<<<"), this);
    moves.sourceUp = MakeButton(QStringLiteral("按钮_上移导出字段"), QStringLiteral("上移"), this);
    moves.sourceDown = MakeButton(QStringLiteral("按钮_下移导出字段"), QStringLiteral("下移"), this);
    moves.pickTarget = MakeButton(QStringLiteral("按钮_接收字段选择"), QStringLiteral("<<<"), this);
    moves.dropTarget = MakeButton(QStringLiteral("按钮_接收字段取消"), QStringLiteral(">>>"), this);
    moves.targetUp = MakeButton(QStringLiteral("按钮_上移接收字段"), QStringLiteral("上移"), this);
    moves.targetDown = MakeButton(QStringLiteral("按钮_下移接收字段"), QStringLiteral("下移"), this);
    return moves;
}

void FieldPairPanel::BuildSourceHalf(const FieldPairTexts& texts, const MoveButtons& moves) {
    sourceHalf_ = MakeGroup(texts.sourceHalfName, texts.sourceHalfCaption, this);
    auto* source = new QGridLayout(sourceHalf_);
    source->addWidget(readSource, 1, 0, 1, 3);
    source->addWidget(BoxedList(sourceHalf_, sourceFields, {}, texts.sourceCaption), 2, 0);
    auto* sourceButtons = new QVBoxLayout;
    for (QPushButton* b : {moves.pickSource, moves.dropSource, moves.sourceUp, moves.sourceDown})
        sourceButtons->addWidget(b);
    source->addLayout(sourceButtons, 2, 1);
    // Kept as a member, unlike the group of the available fields, because UpdateCaptions rewrites
    // its title.
    chosenSourceGroup =
        BoxedList(sourceHalf_, chosenSource, QStringLiteral("分组框6"), texts.chosenSourceCaption);
    source->addWidget(chosenSourceGroup, 2, 2);
    sourceChain_ = {readSource,     sourceFields,     moves.pickSource, moves.dropSource,
                    moves.sourceUp, moves.sourceDown, chosenSource};
}

QWidget* FieldPairPanel::BuildMiddleColumn() {
    rowsBar = new QProgressBar(this);
    rowsBar->setObjectName(QStringLiteral("进度条1"));
    rowsBar->setOrientation(Qt::Vertical);
    rowsBar->setRange(0, 100);
    rowsBar->setValue(0);
    movingHint = new QLabel(QString(20, u'>'), this);
    movingHint->setObjectName(QStringLiteral("透明标签_数据移动提示"));
    // The growing hint shows what fits between the halves; showing it must not widen the window.
    movingHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Copied after the policy above is set, since setting the two directions anew would drop the
    // retain flag. With the flag the hidden hint keeps its room, and the bar does not change
    // height when the hint appears.
    QSizePolicy keepPlace = movingHint->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    movingHint->setSizePolicy(keepPlace);
    movingHint->hide();
    auto* middleColumn = new QWidget(this);
    // The hint starts with 20 signs but the column is only as wide as 8 of them in the hint's
    // font; the rest is cut off.
    middleColumn->setFixedWidth(movingHint->fontMetrics().horizontalAdvance(QString(8, u'>')));
    auto* middle = new QVBoxLayout(middleColumn);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(rowsBar, 1, Qt::AlignHCenter);
    middle->addWidget(movingHint);
    return middleColumn;
}

// Mirrors the source half: the chosen list is in column 0, next to the middle, and the available
// one in column 2. The chain follows the same left-to-right order.
void FieldPairPanel::BuildTargetHalf(const FieldPairTexts& texts, const MoveButtons& moves) {
    targetHalf_ = MakeGroup(texts.targetHalfName, texts.targetHalfCaption, this);
    auto* target = new QGridLayout(targetHalf_);
    target->addWidget(readTarget, 1, 0, 1, 3);
    chosenTargetGroup =
        BoxedList(targetHalf_, chosenTarget, QStringLiteral("分组框8"), texts.chosenTargetCaption);
    target->addWidget(chosenTargetGroup, 2, 0);
    auto* targetButtons = new QVBoxLayout;
    for (QPushButton* b : {moves.pickTarget, moves.dropTarget, moves.targetUp, moves.targetDown})
        targetButtons->addWidget(b);
    target->addLayout(targetButtons, 2, 1);
    target->addWidget(BoxedList(targetHalf_, targetFields, {}, texts.targetCaption), 2, 2);
    targetChain_ = {readTarget,     chosenTarget,     moves.pickTarget, moves.dropTarget,
                    moves.targetUp, moves.targetDown, targetFields};
}

void FieldPairPanel::ConnectMoves(const FieldPairTexts& texts, const MoveButtons& moves) {
    auto move = [this](QPushButton* b, QListWidget* from, QListWidget* to, SelectAfterMove select) {
        // The pointers and select are captured by value, because move's parameters are gone by the
        // time a click arrives.
        connect(b, &QPushButton::clicked, this, [=, this] {
            MoveSelectedItem(from, to, select);
            // Runs even when nothing moved, which just writes the same counts again. The up and
            // down buttons below skip it, as they change no count.
            UpdateCaptions();
        });
    };
    move(moves.pickSource, sourceFields, chosenSource, texts.pickSelection);
    move(moves.dropSource, chosenSource, sourceFields, texts.dropSelection);
    move(moves.pickTarget, targetFields, chosenTarget, texts.pickSelection);
    move(moves.dropTarget, chosenTarget, targetFields, texts.dropSelection);
    connect(moves.sourceUp, &QPushButton::clicked, this, [this] { MoveSelectedItemUp(chosenSource); });
    connect(moves.sourceDown, &QPushButton::clicked, this, [this] { MoveSelectedItemDown(chosenSource); });
    connect(moves.targetUp, &QPushButton::clicked, this, [this] { MoveSelectedItemUp(chosenTarget); });
    connect(moves.targetDown, &QPushButton::clicked, this, [this] { MoveSelectedItemDown(chosenTarget); });
}

// Only stores the prefixes; the titles on screen change at the next pick or drop.
void FieldPairPanel::SetCaptionPrefixes(const QString& chosenSourcePrefix,
                                        const QString& chosenTargetPrefix) {
    chosenSourcePrefix_ = chosenSourcePrefix;
    chosenTargetPrefix_ = chosenTargetPrefix;
}

void FieldPairPanel::AddAboveReadButtons(const QString& sourceLabel, QWidget* sourceBox,
                                         const QString& targetLabel, QWidget* targetBox) {
    auto place = [](QGroupBox* half, const QString& label, QWidget* box) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, half));
        row->addWidget(box, 1);
        // Both halves were given a QGridLayout when built, which the cast relies on. Row 0 is free
        // for one call only; a second would put its row over the first.
        static_cast<QGridLayout*>(half->layout())->addLayout(row, 0, 0, 1, 3);
    };
    place(sourceHalf_, sourceLabel, sourceBox);
    place(targetHalf_, targetLabel, targetBox);
    sourceBox_ = sourceBox;
    targetBox_ = targetBox;
    // The boxes arrive after the constructor set the Tab order, so it is chained again, now that
    // both members are set.
    ChainTabOrder(TabChain());
}

// Each half contributes seven controls, so the chain has 14 entries, or 16 once the boxes are
// added, each box ahead of its half's read button.
QList<QWidget*> FieldPairPanel::TabChain() const {
    QList<QWidget*> chain;
    if (sourceBox_) chain.append(sourceBox_);
    chain += sourceChain_;
    if (targetBox_) chain.append(targetBox_);
    chain += targetChain_;
    return chain;
}

void FieldPairPanel::UpdateCaptions() {
    chosenSourceGroup->setTitle(QStringLiteral("%1(%2)").arg(chosenSourcePrefix_).arg(chosenSource->count()));
    chosenTargetGroup->setTitle(QStringLiteral("%1(%2)").arg(chosenTargetPrefix_).arg(chosenTarget->count()));
}

/*
 * Builds a modal dialog that adds rows from a worksheet rectangle to one database table, and runs
 * the import. The constructor stacks the areas and connects four buttons: choosing a file, reading
 * the sheet's column names, reading the table's fields, and importing. Both sheet readers take
 * their input afresh from the edit boxes through Range() and fetch the sheet through ReadSheet(),
 * so what is imported follows the boxes at the moment of the click. RunImport refuses bad input
 * first, then turns the paired names into column numbers, and afterwards reports the summary and
 * informs the opener.
 */
#include "ExcelDatasetImportWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "ExportProgressWindow.h"
#include "FieldListMovesWindow.h"
#include "Messages.h"
#include "RefusalListWindow.h"
#include "Schema.h"
#include "Workbook.h"

// The Build calls create the widgets that the member pointers refer to, so they must all run
// before the connect calls, which dereference choose_, panel_ and runButton_. Their order also
// sets both the layout from top to bottom and the Tab chain.
ExcelDatasetImportWindow::ExcelDatasetImportWindow(Connection& connection, ImportTargetTable target,
                                                   QWidget* parent, std::function<void()> imported)
    : QDialog(parent), connection_(connection), target_(target), imported_(std::move(imported)) {
    setObjectName(QStringLiteral("ExcelDatasetImportWindow"));
    setWindowTitle(QStringLiteral("从EXCEL导入新数据"));
    setModal(true);
    resize(788, 685);
    auto* layout = new QVBoxLayout(this);
    QList<QWidget*> tabStops = BuildFileArea(layout);
    tabStops += BuildFieldPairs(layout);
    tabStops += BuildNumbering(layout);
    tabStops += BuildRunArea(layout);
    tabStops += BuildRules(layout);
    ChainTabOrder(tabStops);
    PressFocusedButtonOnEnter(this);

    connect(choose_, &QPushButton::clicked, this, &ExcelDatasetImportWindow::ChooseFile);
    connect(panel_->readSource, &QPushButton::clicked, this, &ExcelDatasetImportWindow::ReadSheetColumns);
    connect(panel_->readTarget, &QPushButton::clicked, this, &ExcelDatasetImportWindow::ReadTargetFields);
    connect(runButton_, &QPushButton::clicked, this, &ExcelDatasetImportWindow::RunImport);
}

// The defaults describe A1 to F10. The start row holds the column names, so that range offers at
// most nine rows of data, 2 to 10.
QList<QWidget*> ExcelDatasetImportWindow::BuildFileArea(QVBoxLayout* layout) {
    auto* fileGroup = new QGroupBox(this);
    fileGroup->setObjectName(QStringLiteral("分组框1"));
    auto* file = new QGridLayout(fileGroup);
    path_ = MakeEditBox(QStringLiteral("编辑框_EXCEL文档"), {}, this);
    startColumn_ = MakeEditBox(QStringLiteral("编辑框_起始列"), QStringLiteral("A"), this);
    endColumn_ = MakeEditBox(QStringLiteral("编辑框_终止列"), QStringLiteral("F"), this);
    startRow_ = MakeEditBox(QStringLiteral("编辑框_起始行"), QStringLiteral("1"), this);
    endRow_ = MakeEditBox(QStringLiteral("编辑框_终止行"), QStringLiteral("10"), this);
    choose_ = MakeButton(QStringLiteral("按钮_选择"), QStringLiteral("选择"), this);
    file->addWidget(new QLabel(QStringLiteral("EXCEL文档"), this), 0, 0);
    file->addWidget(path_, 0, 1, 1, 6);
    file->addWidget(choose_, 0, 7);
    file->addWidget(new QLabel(QStringLiteral("数据起始列（大写字母）"), this), 1, 0);
    file->addWidget(startColumn_, 1, 1);
    file->addWidget(new QLabel(QStringLiteral("终止列（大写字母）"), this), 1, 2);
    file->addWidget(endColumn_, 1, 3);
    file->addWidget(new QLabel(QStringLiteral("数据起始行（正整数，应为列名行）"), this), 1, 4);
    file->addWidget(startRow_, 1, 5);
    file->addWidget(new QLabel(QStringLiteral("终止行（正整数）"), this), 1, 6);
    file->addWidget(endRow_, 1, 7);
    file->addWidget(
        new QLabel(QStringLiteral("【注意】列名行不能为空值，必须有列名存在,否则可能造成程序假死"), this), 2,
        0, 1, 8);
    layout->addWidget(fileGroup);
    return {path_, choose_, startColumn_, endColumn_, startRow_, endRow_};
}

// The panel is constructed from texts, so every caption and object name has to be set before it.
// The table box starts at the opener's table and decides which fields ReadTargetFields lists; the
// import itself goes to target_, and RunImport refuses another choice.
QList<QWidget*> ExcelDatasetImportWindow::BuildFieldPairs(QVBoxLayout* layout) {
    FieldPairTexts texts;
    texts.sourceHalfName = QStringLiteral("分组框3");
    texts.sourceHalfCaption = QStringLiteral("EXCEL表列");
    texts.targetHalfName = QStringLiteral("分组框4");
    texts.targetHalfCaption = QStringLiteral("目标表字段");
    texts.readSourceName = QStringLiteral("按钮_读入表列");
    texts.readSourceText = QStringLiteral("读入表列");
    texts.sourceCaption = QStringLiteral("可供值表列");
    texts.chosenSourceCaption = QStringLiteral("拟供值表列");
    texts.chosenTargetCaption = QStringLiteral("拟接收字段");
    texts.targetCaption = QStringLiteral("可接收字段");
    texts.pickSelection = SelectAfterMove::SamePosition;
    texts.dropSelection = SelectAfterMove::SamePosition;
    panel_ = new FieldPairPanel(texts, this);
    panel_->SetCaptionPrefixes(QStringLiteral("拟供值的EXCEL列数"), QStringLiteral("拟修改字段"));
    sheetName_ = MakeEditBox(QStringLiteral("编辑框_工作表名称"), QStringLiteral("sheet1"), this);
    tableName_ = new QComboBox(this);
    tableName_->setObjectName(QStringLiteral("组合框_目标表名"));
    tableName_->addItems({TableName(ImportTargetTable::Students), TableName(ImportTargetTable::Teachers)});
    tableName_->setCurrentText(TableName(target_));
    panel_->AddAboveReadButtons(QStringLiteral("工作表(sheet)名称"), sheetName_, QStringLiteral("目标表名"),
                                tableName_);
    // Stretch 1 gives the spare height to the field lists; the other areas are added without a
    // stretch.
    layout->addWidget(panel_, 1);
    return panel_->TabChain();
}

// RunImport draws numbers when this box reads exactly “是”. That text is not among the items, so
// the box must be editable for setCurrentText to show it. Any other text, including one with an
// added space, means the numbers come from the sheet.
QList<QWidget*> ExcelDatasetImportWindow::BuildNumbering(QVBoxLayout* layout) {
    auto* numberGroup = new QGroupBox(this);
    numberGroup->setObjectName(QStringLiteral("分组框10"));
    auto* numberLayout = new QHBoxLayout(numberGroup);
    numbering_ = new QComboBox(this);
    numbering_->setObjectName(QStringLiteral("组合框_是否自动编号"));
    numbering_->setEditable(true);
    numbering_->addItems({QStringLiteral("文本型"), QStringLiteral("整数型")});
    numbering_->setCurrentText(QStringLiteral("是"));
    numberLayout->addWidget(new QLabel(QStringLiteral("是否自动编号"), this));
    numberLayout->addWidget(numbering_);
    numberLayout->addWidget(
        new QLabel(QStringLiteral("建议自动编号；否则请确保EXCEL中的编号符合系统编号规则且不重复。"), this),
        1);
    layout->addWidget(numberGroup);
    return {numbering_};
}

QList<QWidget*> ExcelDatasetImportWindow::BuildRunArea(QVBoxLayout* layout) {
    auto* runGroup = new QGroupBox(this);
    runGroup->setObjectName(QStringLiteral("分组框9"));
    auto* run = new QHBoxLayout(runGroup);
    pairsBar_ = new QProgressBar(this);
    pairsBar_->setObjectName(QStringLiteral("进度条2"));
    pairsBar_->setRange(0, 100);
    pairsBar_->setValue(0);
    runButton_ = MakeButton(QStringLiteral("按钮_执行导入"), QStringLiteral("执行导入"), this);
    run->addWidget(pairsBar_, 1);
    run->addWidget(runButton_);
    layout->addWidget(runGroup);
    // The progress bar is left out of the Tab chain because it takes no keyboard input.
    return {runButton_};
}

QList<QWidget*> ExcelDatasetImportWindow::BuildRules(QVBoxLayout* layout) {
    auto* rules = new QPlainTextEdit(this);
    rules->setObjectName(QStringLiteral("编辑框_说明"));
    rules->setReadOnly(true);
    rules->setMaximumHeight(90);
    rules->setPlainText(
        QStringLiteral("1. 拟供值表列与拟接收字段逐项对应，名称可以不同。\n"
                       "2. EXCEL各列最好都设为文本型，同一列只存放同一类型的数据。\n"
                       "3. 不要有合并单元格，列名只占一行。\n"
                       "4. 建议自动编号，否则编号须符合系统的编号规则且不重复。\n"
                       "5. 起始行为列名行，每一列都必须有列名。"));
    layout->addWidget(rules);
    return {rules};
}

// An empty result leaves the previous path in place. Nothing is read here; the workbook is opened
// when columns are read or the import runs.
void ExcelDatasetImportWindow::ChooseFile() {
    const QString file =
        messages::ChooseOpenFile(this, QStringLiteral("选择EXCEL文档"), QString(),
                                 QStringLiteral("EXCEL2003文档 (*.xls);;EXCEL2007以上文档 (*.xlsx)"));
    if (!file.isEmpty()) path_->setText(file);
}

// toInt() gives 0 for text that is not a whole number, such as “3.5” or an empty box, so callers
// pass the range through RangeInputsMessage before using its rows. Column letters keep the case in
// which they were typed.
SheetRange ExcelDatasetImportWindow::Range() const {
    SheetRange range;
    range.sheetName = sheetName_->text().trimmed();
    range.startColumn = startColumn_->text().trimmed();
    range.endColumn = endColumn_->text().trimmed();
    range.startRow = startRow_->text().trimmed().toInt();
    range.endRow = endRow_->text().trimmed().toInt();
    return range;
}

// The returned pointer leads into the result workbook_ hands out by reference, so the caller does
// not own it and should not keep it past another read. first() relies on a successful read holding
// at least one sheet.
const WorkbookSheet* ExcelDatasetImportWindow::ReadSheet() {
    const WorkbookReadResult& read =
        workbook_.Read(this, path_->text().trimmed(), SheetChoice::Named(Range().sheetName));
    if (!read.ok) {
        messages::ShowMessage(read.error, this);
        return nullptr;
    }
    return &read.workbook.sheets.first();
}

// The range is checked before the workbook is opened. Source columns already chosen stay in their
// list; a name that the new range lacks is caught when RunImport matches it.
void ExcelDatasetImportWindow::ReadSheetColumns() {
    const QString refusal = RangeInputsMessage(path_->text(), Range());
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        return;
    }
    const WorkbookSheet* sheet = ReadSheet();
    if (!sheet) return;
    panel_->sourceFields->clear();
    panel_->sourceFields->addItems(RangeColumnNames(*sheet, Range()));
}

// The chosen fields are cleared as well, because they may belong to the table listed before.
void ExcelDatasetImportWindow::ReadTargetFields() {
    ImportTargetTable table = target_;
    TargetTableOfName(tableName_->currentText(), &table);
    panel_->targetFields->clear();
    panel_->chosenTarget->clear();
    for (const TargetColumn& column : ImportableColumns(table)) panel_->targetFields->addItem(column.name);
}

// Refusals are tested in order and the first one found is shown, so nothing is written until all
// the checks have passed.
void ExcelDatasetImportWindow::RunImport() {
    const SheetRange range = Range();
    const QStringList sources = ItemTexts(panel_->chosenSource);
    const QStringList targets = ItemTexts(panel_->chosenTarget);
    ImportTargetTable chosenTable = target_;
    const bool knownTable = TargetTableOfName(tableName_->currentText(), &chosenTable);
    QString refusal = RangeInputsMessage(path_->text(), range);
    // Later tests depend on this one and the next: targets.first() needs a non-empty list, and the
    // pairing loop indexes targets by the positions of sources, so the sizes must match.
    if (refusal.isEmpty() && (sources.isEmpty() || targets.isEmpty()))
        refusal = QStringLiteral("拟供值表列 和 拟修改字段 均必须至少有一项！");
    if (refusal.isEmpty() && sources.size() != targets.size())
        refusal = QStringLiteral("当前拟供值表列数 和 拟修改字段数 不一致，请确保一致后再执行导入！");
    // The key rule follows the opener's table; a different table in the combo cannot satisfy it.
    if (refusal.isEmpty() &&
        (targets.first() != KeyColumnOf(target_) || !knownTable || chosenTable != target_))
        refusal = target_ == ImportTargetTable::Teachers
                      ? QStringLiteral("拟接收字段中第一项必须为 【教师编号】字段！")
                      : QStringLiteral("拟接收字段中第一项必须为 【学生编号】字段！");
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        return;
    }
    const WorkbookSheet* sheet = ReadSheet();
    if (!sheet) return;
    const QStringList names = RangeColumnNames(*sheet, range);
    const int firstColumn = ColumnNumber(range.startColumn);
    ImportRequest request;
    request.table = target_;
    request.drawNumbers = numbering_->currentText() == QStringLiteral("是");
    request.headerRow = range.startRow;
    // An end row beyond the data is cut back: an end row of 500 on a sheet whose last row is 120
    // gives 120.
    request.lastRow = std::min(range.endRow, sheet->LastRow());
    for (int j = 0; j < sources.size(); ++j) {
        ImportPair pair{targets[j], {}};
        // Names are compared without regard to case, and every match is kept, so two columns with
        // the same heading both enter the pair. The index counts from the start column: with C as
        // the start, a match at n = 2 is column E.
        for (int n = 0; n < names.size(); ++n) {
            if (names[n].compare(sources[j], Qt::CaseInsensitive) == 0)
                pair.sheetColumns.append(firstColumn + n);
        }
        // A source missing from the sheet is accepted for the first pair when numbers are drawn,
        // since the key then needs no column. Every other pair needs at least one.
        if (!FindTargetColumn(target_, targets[j]))
            refusal = QStringLiteral("%1中没有字段【%2】！").arg(TableName(target_), targets[j]);
        else if (pair.sheetColumns.isEmpty() && !(j == 0 && request.drawNumbers))
            refusal = QStringLiteral("EXCEL表中没有列“%1”，请重新读入表列！").arg(sources[j]);
        if (!refusal.isEmpty()) break;
        request.pairs.append(pair);
    }
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        return;
    }
    // Both progress lambdas refer to this local, so they are valid for the duration of this
    // function. Repainting during the import excludes user input, which keeps a second click from
    // starting another read while sheet is in use.
    ThrottledBars bars({panel_->rowsBar, pairsBar_});
    ImportProgress progress;
    progress.rows = [&](int v) { bars.Set(0, v); };
    progress.pairs = [&](int v) { bars.Set(1, v); };
    const ImportSummary summary = ImportSheetRows(connection_, *sheet, request, progress);
    // The last values may have arrived within the throttle interval and been stored without being
    // drawn; this shows them.
    bars.Flush();
    // Many new rows change what the planner should choose.
    if (summary.written > 0) RefreshPlannerStatistics(connection_);
    messages::ShowMessage(summary.Text(), this);
    RefusalListWindow::ShowFor(summary, this);
    // The opener is told after the messages are closed, and only for a successful import that
    // wrote rows. The callback may be empty, and calling an empty std::function would throw. The
    // dialog stays open for another import.
    if (summary.ok && summary.written > 0 && imported_) imported_();
}

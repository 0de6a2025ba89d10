/*
 * Runs the import of students from a workbook as a fixed series of steps: choose the numbering
 * mode, choose the file, read its header row, read the receiving columns, pair the two lists, then
 * import. ModeChosen keeps the later groups disabled until a mode is picked, and ReadTargetFields
 * then locks the mode, because the offered columns depend on it. headerRow_ carries the header row
 * from ReadSourceFields to RunImport. RunImport checks the pairing, finds the sheet columns again
 * by header text, and hands an ImportRequest to ImportSheetRows.
 */
#include "StudentExcelImportWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlMakers.h"
#include "ExportProgressWindow.h"
#include "FieldListMovesWindow.h"
#include "ImportRows.h"
#include "Messages.h"
#include "RefusalListWindow.h"
#include "Workbook.h"

namespace {
// The filter only narrows the file dialog. A path can also be typed into path_, so it gives no
// assurance about the file's format.
const QString kWorkbookFilter = QStringLiteral("EXCEL2003文档 (*.xls);;EXCEL2007以上文档 (*.xlsx)");
}

StudentExcelImportWindow::StudentExcelImportWindow(Connection& connection,
                                                   std::function<void()> refreshStudentList, QWidget* parent)
    : QDialog(parent), connection_(connection), refreshStudentList_(std::move(refreshStudentList)) {
    setObjectName(QStringLiteral("StudentExcelImportWindow"));
    setWindowTitle(QStringLiteral("从EXCEL表格导入学生信息(为确保快速准确，请尽量在服务器上执行此操作)"));
    setModal(true);
    resize(768, 698);
    auto* layout = new QVBoxLayout(this);

    auto* modeGroup = new QGroupBox(this);
    modeGroup->setObjectName(QStringLiteral("分组框10"));
    auto* modeLayout = new QGridLayout(modeGroup);
    renumber_ = new QComboBox(modeGroup);
    renumber_->setObjectName(QStringLiteral("组合框_是否重新编号"));
    renumber_->addItems({QStringLiteral("是"), QStringLiteral("否")});
    // No mode is preselected: the user has to decide about renumbering before the other groups
    // open.
    renumber_->setCurrentIndex(-1);
    modeLayout->addWidget(new QLabel(QStringLiteral("是否对导入的学生按系统规则重新编号"), modeGroup), 0, 0);
    modeLayout->addWidget(renumber_, 0, 1);
    auto* modeHint = new QLabel(
        QStringLiteral("新学生请选“是”；从本系统导出过的学生，或EXCEL中的学生编号已符合系统编号规则"
                       "（年月+4位序号）的，可选“否”。"),
        modeGroup);
    modeHint->setWordWrap(true);
    modeLayout->addWidget(modeHint, 1, 0, 1, 2);
    layout->addWidget(modeGroup);

    fileGroup_ = new QGroupBox(this);
    fileGroup_->setObjectName(QStringLiteral("分组框1"));
    auto* fileLayout = new QGridLayout(fileGroup_);
    path_ = new QLineEdit(fileGroup_);
    path_->setObjectName(QStringLiteral("编辑框_EXCEL文档"));
    headerRowBox_ = new QLineEdit(fileGroup_);
    headerRowBox_->setObjectName(QStringLiteral("编辑框_EXCEL列名所在行号"));
    fileLayout->addWidget(new QLabel(QStringLiteral("EXCEL文档"), fileGroup_), 0, 0);
    fileLayout->addWidget(path_, 0, 1);
    // Created as a child of the window, the button becomes a child of fileGroup_ when its layout
    // takes it, so disabling the group disables the button too. The same holds for runButton_ in
    // runGroup_.
    QPushButton* choose = Button(QStringLiteral("按钮_选择"), QStringLiteral("选择"));
    fileLayout->addWidget(choose, 0, 2);
    fileLayout->addWidget(new QLabel(QStringLiteral("EXCEL列名所在行号"), fileGroup_), 1, 0);
    fileLayout->addWidget(headerRowBox_, 1, 1);
    layout->addWidget(fileGroup_);

    fieldGroup_ = new QGroupBox(this);
    fieldGroup_->setObjectName(QStringLiteral("分组框2"));
    FieldPairTexts texts;
    texts.sourceHalfCaption = QStringLiteral("数据源头");
    texts.targetHalfCaption = QStringLiteral("数据目标");
    texts.readSourceName = QStringLiteral("按钮_读入源字段");
    texts.readSourceText = QStringLiteral("读入源字段");
    texts.sourceCaption = QStringLiteral("可导出字段");
    texts.chosenSourceCaption = QStringLiteral("拟导出字段");
    texts.chosenTargetCaption = QStringLiteral("拟接收字段");
    texts.targetCaption = QStringLiteral("可接收字段");
    texts.pickSelection = SelectAfterMove::FirstOfSource;
    texts.dropSelection = SelectAfterMove::None;
    panel_ = new FieldPairPanel(texts, fieldGroup_);
    panel_->SetCaptionPrefixes(QStringLiteral("拟导出字段"), QStringLiteral("拟接收字段"));
    (new QVBoxLayout(fieldGroup_))->addWidget(panel_);
    layout->addWidget(fieldGroup_, 1);

    runGroup_ = new QGroupBox(this);
    runGroup_->setObjectName(QStringLiteral("分组框9"));
    auto* run = new QHBoxLayout(runGroup_);
    columnsBar_ = new QProgressBar(runGroup_);
    columnsBar_->setObjectName(QStringLiteral("进度条3"));
    runButton_ = Button(QStringLiteral("按钮_执行导入"), QStringLiteral("执行导入"));
    pairsBar_ = new QProgressBar(runGroup_);
    pairsBar_->setObjectName(QStringLiteral("进度条2"));
    run->addWidget(columnsBar_, 1);
    run->addWidget(runButton_);
    run->addWidget(pairsBar_, 1);
    layout->addWidget(runGroup_);
    layout->addWidget(new QLabel(
        QStringLiteral("说明：中间的“拟导出字段”和“拟接收字段”两列表必须逐项对应，字段名可以不同。"), this));
    for (QProgressBar* bar : {panel_->rowsBar, pairsBar_, columnsBar_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }

    connect(renumber_, &QComboBox::currentIndexChanged, this, &StudentExcelImportWindow::ModeChosen);
    connect(choose, &QPushButton::clicked, this, &StudentExcelImportWindow::ChooseFile);
    connect(panel_->readSource, &QPushButton::clicked, this, &StudentExcelImportWindow::ReadSourceFields);
    connect(panel_->readTarget, &QPushButton::clicked, this, &StudentExcelImportWindow::ReadTargetFields);
    connect(runButton_, &QPushButton::clicked, this, &StudentExcelImportWindow::RunImport);
    ChainTabOrder(QList<QWidget*>{renumber_, path_, choose, headerRowBox_} + panel_->TabChain() +
                  QList<QWidget*>{runButton_});
    PressFocusedButtonOnEnter(this);
    // The index was set to -1 before the signal was connected, so the starting state has to be
    // applied by hand.
    ModeChosen();
}

QPushButton* StudentExcelImportWindow::Button(const QString& name, const QString& text) {
    auto* button = MakeButton(name, text, this);
    return button;
}

// The text is empty only while no item is selected, so the groups open with the first choice of
// “是” or “否”.
void StudentExcelImportWindow::ModeChosen() {
    const bool chosen = !renumber_->currentText().isEmpty();
    for (QGroupBox* group : {fileGroup_, fieldGroup_, runGroup_}) group->setEnabled(chosen);
}

void StudentExcelImportWindow::ChooseFile() {
    const QString file =
        messages::ChooseOpenFile(this, QStringLiteral("选择EXCEL文档"), QString(), kWorkbookFilter);
    // A cancelled dialog gives an empty name and leaves the earlier path in place.
    if (!file.isEmpty()) path_->setText(file);
}

void StudentExcelImportWindow::ReadSourceFields() {
    // toInt gives 0 for empty or non-numeric text, so the test below refuses those together with
    // zero and negative rows.
    const int header = headerRowBox_->text().trimmed().toInt();
    if (header < 1) {
        messages::ShowMessage(QStringLiteral("请填写欲读取的EXCEL表格列名所在行号！"), this);
        return;
    }
    const WorkbookReadResult& read = workbook_.Read(this, path_->text().trimmed(), SheetChoice::FirstSheet());
    if (!read.ok) {
        messages::ShowMessage(read.error, this);
        return;
    }
    // Stored only after a good read, so RunImport uses the row these lists came from; editing the
    // box later has no effect until the fields are read again. After a failed read the old row and
    // lists remain.
    headerRow_ = header;
    panel_->sourceFields->clear();
    panel_->chosenSource->clear();
    const WorkbookSheet& sheet = read.workbook.sheets.first();
    // Blank header cells are left out, while a header that occurs twice is listed twice.
    for (int c = sheet.FirstColumn(); c <= sheet.LastColumn(); ++c) {
        const QString text = sheet.Text(header, c);
        if (!text.isEmpty()) panel_->sourceFields->addItem(text);
    }
}

void StudentExcelImportWindow::ReadTargetFields() {
    panel_->targetFields->clear();
    panel_->chosenTarget->clear();
    const bool renumber = renumber_->currentText() == QStringLiteral("是");
    for (const TargetColumn& column : ImportableColumns(ImportTargetTable::Students)) {
        // When the system draws the numbers, the key column is not offered, so the sheet cannot
        // supply a second value for it.
        if (renumber && column.name == KeyColumnOf(ImportTargetTable::Students)) continue;
        panel_->targetFields->addItem(column.name);
    }
    // The offered columns follow the mode; changing it now would leave them wrong.
    renumber_->setEnabled(false);
}

// The button is disabled at once and enabled again only after a refusal; once an import has run it
// stays disabled in this window.
void StudentExcelImportWindow::RunImport() {
    runButton_->setEnabled(false);
    const QStringList sources = ItemTexts(panel_->chosenSource);
    const QStringList targets = ItemTexts(panel_->chosenTarget);
    const bool renumber = renumber_->currentText() == QStringLiteral("是");
    // The first failed check sets the refusal, and the later steps run only while it is empty, so
    // the user sees one message and nothing is written before the checks have passed.
    QString refusal;
    if (sources.isEmpty() || targets.isEmpty())
        refusal = QStringLiteral("请选择 拟导入的字段 和 拟接收的字段！");
    else if (sources.size() != targets.size())
        refusal = QStringLiteral("当前拟导出字段数和拟接收字段数不一致，请确保一致后再执行导入！");
    else if (!renumber && !targets.contains(KeyColumnOf(ImportTargetTable::Students)))
        refusal = QStringLiteral(
            "在不需要系统自动重新编号的情况下，【学生编号】字段是必须要导入并且要有值的字段。请在拟出导 和 "
            "拟接收 "
            "两列表中都保持有 学生编号字段，且确保 EXCEL中学生编号字段有符合系统编号规则的值存在。");
    else if (headerRow_ < 1)
        refusal = QStringLiteral("请先读入源字段！");
    // The workbook the field reading read, unless the file changed since.
    static const WorkbookReadResult none;
    // With a refusal already set, the file is not read at all; the empty static result merely
    // gives the reference something to bind to.
    const WorkbookReadResult& read =
        refusal.isEmpty() ? workbook_.Read(this, path_->text().trimmed(), SheetChoice::FirstSheet()) : none;
    if (refusal.isEmpty() && !read.ok) refusal = read.error;
    ImportRequest request;
    request.drawNumbers = renumber;
    request.markLive = true;
    request.headerRow = headerRow_;
    if (refusal.isEmpty()) {
        const WorkbookSheet& sheet = read.workbook.sheets.first();
        request.lastRow = sheet.LastRow();
        // Position makes the pair: the third chosen source goes with the third chosen target,
        // whatever their names. This is why unequal list lengths were refused above.
        for (int j = 0; j < sources.size() && refusal.isEmpty(); ++j) {
            ImportPair pair{targets[j], {}};
            // Gathers each sheet column whose header matches. If columns 3 and 7 both carry the
            // same text, sheetColumns holds 3 and 7.
            for (int c = sheet.FirstColumn(); c <= sheet.LastColumn(); ++c) {
                if (sheet.Text(headerRow_, c) == sources[j]) pair.sheetColumns.append(c);
            }
            // Happens when the file or the path changed after the source fields were read, so that
            // a listed header is gone from the header row.
            if (pair.sheetColumns.isEmpty())
                refusal = QStringLiteral("EXCEL文档中已没有列“%1”，请重新读入源字段！").arg(sources[j]);
            request.pairs.append(pair);
        }
    }
    if (!refusal.isEmpty()) {
        messages::ShowMessage(refusal, this);
        runButton_->setEnabled(true);
        return;
    }
    panel_->movingHint->show();
    // The list order gives the indexes used below: 0 for rows, 1 for pairs, 2 for columns.
    ThrottledBars bars({panel_->rowsBar, pairsBar_, columnsBar_});
    ImportProgress progress;
    progress.rows = [&](int v) {
        bars.Set(0, v);
        QString hint = panel_->movingHint->text();
        // The hint gains one “>” per call until it is 50 characters long; the next call empties it
        // and the run starts again.
        panel_->movingHint->setText(hint.size() > 49 ? QString() : hint + u'>');
    };
    progress.pairs = [&](int v) { bars.Set(1, v); };
    progress.columns = [&](int v) { bars.Set(2, v); };
    // The progress lambdas capture bars by reference, so they are valid only within this function.
    const ImportSummary summary =
        ImportSheetRows(connection_, read.workbook.sheets.first(), request, progress);
    bars.Flush();
    panel_->movingHint->hide();
    messages::ShowMessage(summary.Text(), this);
    RefusalListWindow::ShowFor(summary, this);
    // An empty std::function throws when called, hence the test. The refresh runs even if some
    // rows were refused, since the others may have been stored.
    if (refreshStudentList_) refreshStudentList_();
}

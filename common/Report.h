#pragma once

// The report layer: templates of our own (report/<name>.grf beside the program), rows from bound
// queries, cards and page sections painted with QTextDocument, list tables measured and paginated row
// by row (a row never breaks), a modal print preview, PDF output.
//
// A template is a small XML file:
//   <report format="1" kind="cards|list" title="…">
//     <page size="A4" orientation="portrait|landscape" margins="top right bottom left (mm)"/>
//     <cards columns="2" rows="5" spacing="6 (mm)" border="yes|no"/>      cards only
//     <barcode module="0.33 (mm)" height="9 (mm)"/>                         optional
//     <static name="落款单位">default text</static>                        any number
//     <page-header>, <page-footer>   HTML on every page ({{page}}, {{pages}}, {{today}}, {{static:名}})
//     <header>, <footer>             list only: HTML before and after the table
//     <detail>                       cards: HTML of one card, repeated per row
//     <columns number="序号"><column title="…" field="…" format="…" width="…" total="yes"/></columns>
//                                    list only; without <column> children the caller gives the columns
//   </report>
// Placeholders in the HTML: {{字段}}, {{字段:money|date|datetime|text|number}}, {{barcode:字段}},
// {{static:名}}; values are escaped. The sections are CDATA so their HTML needs no XML escaping.

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Connection;
class QPainter;
class QPrinter;
class QWidget;
class Recordset;

enum class ReportFormat { Auto, Text, Money, Date, DateTime, Number };

struct ReportColumn {
    QString title;
    QString field;
    ReportFormat format = ReportFormat::Auto;
    // Share of the width the wrapping columns divide; 0 lets the column take what its texts need.
    // Numbers, money and moments never wrap: their column is as wide as its widest text.
    double width = 0.0;
    bool total = false;  // summed in the totals row "合计"
};

struct ReportTemplate {
    enum class Kind { Cards, List };

    QString path;
    QString title;
    Kind kind = Kind::Cards;

    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};  // left, top, right, bottom

    int cardColumns = 1;
    int cardRows = 1;
    double cardSpacingMm = 0.0;
    bool cardBorder = false;

    double barcodeModuleMm = 0.33;
    double barcodeHeightMm = 9.0;

    QStringList staticNames;  // in the order of the file
    QMap<QString, QString> staticTexts;

    QString pageHeader;
    QString pageFooter;
    QString header;
    QString footer;
    QString detail;

    QString numberTitle;  // list: title of the running number column; empty for none
    QList<ReportColumn> columns;
};

struct ReportTemplateResult {
    bool ok = false;
    QString message;  // the text to show when not ok
    ReportTemplate report;
};

// report/<baseName>.grf under the program directory.
QString ReportTemplatePath(const QString& baseName);
// Reads and checks a template file: a missing or damaged file gives its message.
ReportTemplateResult LoadReportTemplate(const QString& path);
// Checks a template's text; path only names it in the message.
ReportTemplateResult ParseReportTemplate(const QByteArray& content, const QString& path);

// The rows a report prints, in the order they are to be printed.
struct ReportRows {
    QStringList fields;
    QVector<int> types;  // FieldTypes codes; 0 when unknown
    QVector<QVector<QVariant>> values;

    int FieldIndex(const QString& field) const { return fields.indexOf(field); }
    int Count() const { return int(values.size()); }
    QVariant Value(int row, const QString& field) const;

    // Every record of an open record set, from its first; dates are kept as moments.
    static ReportRows FromRecordset(Recordset& recordset);
    // Keeps, for each key in turn, the rows whose keyField equals it: the rows come in the keys' order
    // and rows of keys not listed are dropped.
    void OrderByKeys(const QString& keyField, const QStringList& keys);
};

// The columns of every field of the rows, titled by the field names; totalFields are summed.
QList<ReportColumn> ReportColumnsFromRows(const ReportRows& rows, const QStringList& totalFields);

// A value as the report shows it: money "￥1,234.50", dates by FormatDateText, numbers plainly.
QString ReportValueText(const QVariant& value, int fieldType, ReportFormat format);

class Report {
  public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Loads report/<baseName>.grf; false, with ErrorText, when it is missing or damaged.
    bool Load(const QString& baseName);
    bool LoadFile(const QString& path);
    const ReportTemplate& Template() const { return template_; }

    // Sets the text of the static named so; false when the template has none of that name.
    bool SetStaticText(const QString& name, const QString& text);
    QString StaticText(const QString& name) const { return template_.staticTexts.value(name); }

    // The rows to print, in their order.
    void SetRows(ReportRows rows);
    const ReportRows& Rows() const { return rows_; }
    // Opens a bound query on the connection (the program's MainConnection when none is given).
    bool OpenRows(const QString& sql, const QVariantList& values = {}, Connection* connection = nullptr);
    // selectFrom ("select … from 表") with "where keyField in (?, …)" for the keys, the rows then put
    // in the keys' order. keyField is a fixed column name of the caller.
    bool OpenRowsForKeys(const QString& selectFrom, const QString& keyField, const QStringList& keys,
                         Connection* connection = nullptr);

    // A list template without columns of its own prints these.
    void SetColumns(QList<ReportColumn> columns);
    QList<ReportColumn> Columns() const;

    // Stops the report with the text to show instead of the preview; always false.
    bool Refuse(const QString& text);

    // The first failure (template, rows, fields); empty while all went well.
    QString ErrorText() const { return error_; }
    bool HasError() const { return !error_.isEmpty(); }

    // Pages on the template's paper. The pages are laid out once and kept until the template, rows or
    // columns change; a long layout shows a notice with 取消.
    int PageCount();
    // Paints every page onto the printer (its paper and resolution); false when there is an error or
    // the user cancelled.
    bool Print(QPrinter& printer);
    // The PDF, its text layer carrying the characters printed.
    bool WritePdf(const QString& path);
    // The modal print preview, from which the user prints or saves a PDF. When anything failed before,
    // shows ErrorText instead and prints nothing. False when nothing was shown (also when the user
    // cancelled the layout).
    bool PrintPreview(QWidget* parent);
    // True when the user cancelled the last layout or print.
    bool Cancelled() const { return cancelled_; }

    // Numbers of the cards whose barcode cannot be made (characters Code 128 cannot carry).
    QStringList BarcodeFailures() const;

  private:
    class Layout;
    using Progress = std::function<bool(int done, int total)>;
    bool Fail(const QString& text);
    bool CheckFields();
    Layout* PreparedLayout(const QSizeF& paperMm);

    ReportTemplate template_;
    bool loaded_ = false;
    ReportRows rows_;
    QList<ReportColumn> columns_;
    QString error_;
    std::unique_ptr<Layout> layout_;
    bool cancelled_ = false;
    QPointer<QWidget> noticeParent_;  // the window the notices show over
};

// A PDF that Qt wrote: its text layer made to carry the common characters where the CJK fonts share a
// glyph with a radical (Report::WritePdf does this itself). False when the file cannot be rewritten.
bool MendPdfTextLayer(const QString& path);

// Test hook: while set, PrintPreview lays the pages out and hands the report to the hook instead of
// showing the dialog (an empty function removes it).
void SetReportPreviewHook(std::function<void(Report&)> hook);

// Texts the report layer shows.
namespace reporttexts {
inline const QString MissingTemplate = QStringLiteral("报表模板文件不存在：");
inline const QString DamagedTemplate = QStringLiteral("报表模板文件已损坏：");
inline const QString UnknownField = QStringLiteral("报表模板中的字段在数据中不存在：");
inline const QString NoTemplate = QStringLiteral("没有载入报表模板！");
inline const QString QueryFailed = QStringLiteral("报表数据读取失败！");
inline const QString NoColumns = QStringLiteral("报表没有要打印的列！");
inline const QString PdfFailed = QStringLiteral("PDF文件保存失败：");
inline const QString PdfSaved = QStringLiteral("PDF文件已保存：");
inline const QString SavePdfAction = QStringLiteral("保存为PDF");
inline const QString LayingOut = QStringLiteral("正在排版打印页面，请稍候....");
inline const QString Printing = QStringLiteral("正在生成打印页面，请稍候....");
inline const QString NoBarcodeOnCard = QStringLiteral("（此编号不能生成条码）");
inline const QString NoBarcodeCards = QStringLiteral("下列编号含有条码不能表示的字符，证卡上没有条码：");
inline const QString StudentsGone = QStringLiteral("所选的学生已不存在！");
inline const QString TeachersGone = QStringLiteral("所选的教师已不存在！");
}  // namespace reporttexts

/*
 * Turns an XML template and a set of rows into printed pages, a PDF or a preview. TemplateReader
 * parses and checks the template; Report keeps it together with rows and columns; Report::Layout
 * expands the placeholders into HTML, which QTextDocument lays out and paints. Load a template and
 * supply the rows before asking for pages: CheckFields compares the two before each layout, and
 * the painting code relies on that when it indexes fields. Layout works in 96-dpi pixels, and
 * Print scales them to the device. The first failure text is kept in error_, and PageCount, Print
 * and WritePdf refuse to run while HasError() is true.
 */
#include "Report.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QToolBar>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <memory>

#include "AppState.h"
#include "Barcode.h"
#include "Clock.h"
#include "Database.h"
#include "GridFiller.h"
#include "Messages.h"
#include "Paths.h"
#include "TextRoutines.h"

namespace {

// Pages are laid out in CSS pixels (96 to the inch) and scaled to the printer when painted.
constexpr double kLayoutDpi = 96.0;
// 25.4 mm gives 96 pixels, 2 mm about 7.6.
double MmToPx(double mm) { return mm / 25.4 * kLayoutDpi; }

// --- placeholders -------------------------------------------------------------------------------

struct Placeholder {
    // Field and Barcode carry the name of a row field and Static that of a static text; Page,
    // Pages and Today have no name. The format is filled in for Field alone.
    enum Kind { Field, Barcode, Static, Page, Pages, Today } kind = Field;
    QString name;
    ReportFormat format = ReportFormat::Auto;
};

// Names match in lower case after trimming. An unknown name returns false and leaves *format as it
// was.
bool FormatOfName(const QString& name, ReportFormat* format) {
    static const QMap<QString, ReportFormat> formats = {
        {QStringLiteral("auto"), ReportFormat::Auto},
        {QStringLiteral("text"), ReportFormat::Text},
        {QStringLiteral("money"), ReportFormat::Money},
        {QStringLiteral("date"), ReportFormat::Date},
        {QStringLiteral("datetime"), ReportFormat::DateTime},
        {QStringLiteral("number"), ReportFormat::Number},
    };
    const auto it = formats.find(name.trimmed());
    if (it == formats.end()) return false;
    *format = it.value();
    return true;
}

// Splits the text between the braces at its first colon: "price:money" is the field price shown as
// money, "barcode:code" a barcode of the field code, "static:a:b" the static text "a:b". The bare
// words page, pages and today are taken first, so a field of such a name needs a format, as in
// "page:auto".
bool ParsePlaceholder(const QString& inner, Placeholder* out, QString* reason) {
    const QString text = inner.trimmed();
    *out = Placeholder();
    if (text == u"page") {
        out->kind = Placeholder::Page;
        return true;
    }
    if (text == u"pages") {
        out->kind = Placeholder::Pages;
        return true;
    }
    if (text == u"today") {
        out->kind = Placeholder::Today;
        return true;
    }
    const int colon = text.indexOf(u':');
    const QString head = (colon < 0 ? text : text.left(colon)).trimmed();
    const QString tail = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    if (head.isEmpty()) {
        *reason = QStringLiteral("占位符 {{%1}} 没有名称").arg(inner);
        return false;
    }
    if (head == u"barcode" || head == u"static") {
        if (tail.isEmpty()) {
            *reason = QStringLiteral("占位符 {{%1}} 没有名称").arg(inner);
            return false;
        }
        out->kind = head == u"barcode" ? Placeholder::Barcode : Placeholder::Static;
        out->name = tail;
        return true;
    }
    out->name = head;
    // A colon with nothing after it is refused too, since the empty name is no format.
    if (colon >= 0 && !FormatOfName(tail, &out->format)) {
        *reason = QStringLiteral("占位符 {{%1}} 的格式不认识").arg(inner);
        return false;
    }
    return true;
}

// Replaces every {{…}} by what make gives for it; false with the reason at an unclosed or unknown one.
bool ExpandPlaceholders(const QString& text, const std::function<QString(const Placeholder&)>& make,
                        QString* out, QString* reason) {
    // Collected apart from *out, so a failure halfway leaves the caller's text untouched.
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QStringLiteral("{{"), from);
        const qsizetype strayClose = text.indexOf(QStringLiteral("}}"), from);
        if (open < 0) {
            if (strayClose >= 0) {
                *reason = QStringLiteral("多余的 }}");
                return false;
            }
            result += QStringView(text).mid(from);
            break;
        }
        // A closing pair ahead of the next opening one belongs to no placeholder.
        if (strayClose >= 0 && strayClose < open) {
            *reason = QStringLiteral("多余的 }}");
            return false;
        }
        const qsizetype close = text.indexOf(QStringLiteral("}}"), open + 2);
        const qsizetype nested = text.indexOf(QStringLiteral("{{"), open + 2);
        // In "{{a {{b}}" the second opening comes before the first closing, so the first
        // placeholder counts as unclosed instead of swallowing the second.
        if (close < 0 || (nested >= 0 && nested < close)) {
            *reason = QStringLiteral("占位符 {{ 没有结束");
            return false;
        }
        Placeholder placeholder;
        if (!ParsePlaceholder(text.mid(open + 2, close - open - 2), &placeholder, reason)) return false;
        result += QStringView(text).mid(from, open - from);
        result += make(placeholder);
        // For "a{{x}}b" open is 1 and close is 4: the inner text is one character from position 3,
        // "a" is copied before it, and the scan goes on at 6 with "b".
        from = close + 2;
    }
    *out = result;
    return true;
}

QString HtmlText(const QString& text) {
    // Escaping comes first; done the other way round it would turn the inserted break tags into
    // visible text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

// --- barcodes inside documents ------------------------------------------------------------------

constexpr int kBarcodeObjectType = QTextFormat::UserObject + 128;
// A barcode character carries its text and its size in layout pixels in its own format, which is
// where BarcodeTextObject finds them at layout and paint time.
constexpr int kBarcodeTextProperty = QTextFormat::UserProperty + 128;
constexpr int kBarcodeSizeProperty = QTextFormat::UserProperty + 129;
// CardDocument writes image names with this prefix and ReplaceBarcodeImages recognises them by it,
// so both must use the same constant.
const QString kBarcodeScheme = QStringLiteral("corvanta-barcode:");

// Paints a barcode where the document placed it, as bars rather than an image, so it stays sharp.
class BarcodeTextObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

  public:
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        return format.property(kBarcodeSizeProperty).toSizeF();
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override {
        // The text is encoded again for each painting; CardDocument has already left out values
        // that do not encode.
        PaintBarcode(*painter, rect, EncodeCode128(format.property(kBarcodeTextProperty).toString()));
    }
};

// One handler serves all documents. It is static because documents only register it and do not own
// it, so it has to outlive them.
BarcodeTextObject* BarcodeHandler() {
    static BarcodeTextObject handler;
    return &handler;
}

// The barcodes were written as <img src="corvanta-barcode:N">; each becomes a barcode object.
void ReplaceBarcodeImages(QTextDocument& document, const QStringList& values, const QList<QSizeF>& sizes) {
    // Positions are gathered first and replaced afterwards, because inserting text changes the
    // blocks and fragments being walked.
    QList<QPair<int, int>> found;  // position, value index
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            if (!name.startsWith(kBarcodeScheme)) continue;
            bool ok = false;
            const int index = name.mid(kBarcodeScheme.size()).toInt(&ok);
            // An image whose number is unreadable or outside the list stays an ordinary image,
            // which keeps the lookups below within bounds.
            if (!ok || index < 0 || index >= values.size()) continue;
            // Each image is one character, so a fragment of several characters stands for as many
            // images.
            for (int i = 0; i < fragment.length(); ++i) found.append({fragment.position() + i, index});
        }
    }
    QTextCursor cursor(&document);
    // Going from the last position to the first keeps the positions still to be handled valid,
    // whatever an insertion does to the text behind them.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + 1, QTextCursor::KeepAnchor);
        // With the image selected and the cursor behind it, this is the image character's own
        // format. Changing its object type turns it into a barcode while its other properties
        // stay.
        QTextCharFormat format = cursor.charFormat();
        format.setObjectType(kBarcodeObjectType);
        format.setProperty(kBarcodeTextProperty, values[it->second]);
        format.setProperty(kBarcodeSizeProperty, sizes[it->second]);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }
}

// A one-pixel image that exists for its resolution alone. Documents measured against it turn point
// sizes into layout pixels the same way on any screen or printer.
const QPaintDevice* LayoutDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // Qt wants dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
        image.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

// YaHei on Windows; elsewhere a Latin face first, because Qt writes wrong PDF text for the Latin glyphs of
// Debian's CJK faces (the page looks right, but digits go missing when the text is copied or searched).
QFont ReportFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")});
    // At the 96 dpi of the layout device, 10 points are about 13.3 pixels.
    font.setPointSizeF(10.0);
    return font;
}

// A document laid out for the report's pages; barcodes as objects.
std::unique_ptr<QTextDocument> MakeDocument(const QString& html, double width,
                                            const QStringList& barcodes = {},
                                            const QList<QSizeF>& barcodeSizes = {}) {
    auto document = std::make_unique<QTextDocument>();
    // The device must be set before the content, so that text is measured at layout resolution
    // from the start. The cast is there because Qt takes a non-const pointer.
    document->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(LayoutDevice()));
    document->documentLayout()->registerHandler(kBarcodeObjectType, BarcodeHandler());
    document->setDocumentMargin(0);
    document->setDefaultFont(ReportFont());
    document->setHtml(html);
    // This works on parsed characters and therefore follows setHtml. Both lists must have the same
    // length, since one index is used for both.
    if (!barcodes.isEmpty()) ReplaceBarcodeImages(*document, barcodes, barcodeSizes);
    // The width comes last, when barcodes already have their final sizes, so lines wrap around
    // what will be painted.
    document->setTextWidth(width);
    return document;
}

// Cells of Latin text and cells of Chinese text lay out lines of different heights (two fonts), and a
// page break then falls between the cells of one row, printing half a record on each page. Every line
// of the tables gets the height of the tallest one, so a row moves to the next page whole.
void EvenTableLineHeights(QTextDocument& document) {
    document.size();  // lays the document out
    QList<QTextBlock> cells;
    qreal tallest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Text outside tables keeps its own line height.
        if (!QTextCursor(block).currentTable()) continue;
        cells.append(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            tallest = qMax(tallest, layout->lineAt(i).height());
    }
    // Without any table line there is nothing to even out.
    if (tallest <= 0) return;
    QTextCursor cursor(&document);
    // One edit block groups the format changes, so the document need not be laid out again after
    // each cell.
    cursor.beginEditBlock();
    for (const QTextBlock& block : cells) {
        QTextBlockFormat format = block.blockFormat();
        // If the tallest line is 18 pixels, a cell line of 15 grows to 18. A minimum height,
        // unlike a fixed one, still lets a line become taller if its content needs it.
        format.setLineHeight(tallest, QTextBlockFormat::MinimumHeight);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// --- values -------------------------------------------------------------------------------------

bool IsDateType(int type) { return type == FieldTypes::Date || type == FieldTypes::DateTime; }

// A plain date counts as midnight, and text is tried as a stored moment. Anything else gives an
// invalid QDateTime, for which ReportValueText prints the value's own text.
QDateTime MomentOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QString) {
        QDate date;
        QTime time;
        if (ParseStoredMoment(value.toString(), &date, &time)) return QDateTime(date, time);
    }
    return {};
}

// A format named in the template wins. Auto becomes Money for currency columns and DateTime for
// date columns; for other types it stays Auto and the value's own type decides.
ReportFormat EffectiveFormat(ReportFormat format, int type) {
    if (format != ReportFormat::Auto) return format;
    if (type == FieldTypes::Currency) return ReportFormat::Money;
    if (IsDateType(type)) return ReportFormat::DateTime;
    return ReportFormat::Auto;
}

double NumberOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString && IsMoneyText(value.toString()))
        return ParseCurrencyText(value.toString());
    return value.toDouble();
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. From 1e15 upward the
// text switches to exponent form.
QString NumberText(double number) { return QString::number(number, 'g', 15); }

// --- template reading ---------------------------------------------------------------------------

bool ParsePageSize(const QString& text, QPageSize::PageSizeId* id) {
    // Paper names are matched exactly, capitals included; "a4" is refused.
    static const QMap<QString, QPageSize::PageSizeId> sizes = {
        {QStringLiteral("A3"), QPageSize::A3},         {QStringLiteral("A4"), QPageSize::A4},
        {QStringLiteral("A5"), QPageSize::A5},         {QStringLiteral("B5"), QPageSize::B5},
        {QStringLiteral("Letter"), QPageSize::Letter},
    };
    const auto it = sizes.find(text);
    if (it == sizes.end()) return false;
    *id = it.value();
    return true;
}

// Reads one template in a single pass and stops at the first fault. Each reading method returns
// false after noting its reason through Fail; on success the element readers leave the XML reader
// at the end of their element. Attributes belong to the current start tag, so they must be taken
// before the element's text is read.
class TemplateReader {
  public:
    TemplateReader(const QByteArray& content, const QString& path) : xml_(content) { report_.path = path; }

    ReportTemplateResult Read() {
        ReportTemplateResult result;
        // CheckSections needs the complete template, since a static text may be declared after the
        // section that uses it, and it runs only when reading succeeded.
        if (ReadDocument() && CheckSections()) {
            result.ok = true;
            result.report = report_;
        } else {
            result.message = reporttexts::DamagedTemplate + report_.path + QLatin1Char('\n') + reason_;
        }
        return result;
    }

  private:
    bool Fail(const QString& reason) {
        // The first reason is the one reported; later calls still return false but do not
        // overwrite it.
        if (reason_.isEmpty()) {
            reason_ = xml_.lineNumber() > 0
                          ? QStringLiteral("第 %1 行：%2").arg(xml_.lineNumber()).arg(reason)
                          : reason;
        }
        return false;
    }

    // An unknown attribute is an error, so a misspelt one cannot quietly leave a default in force.
    bool CheckAttributes(const QStringList& allowed, const QStringList& required = {}) {
        for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
            if (!allowed.contains(attribute.name().toString()))
                return Fail(QStringLiteral("<%1> 不认识属性 %2").arg(xml_.name(), attribute.name()));
        }
        for (const QString& name : required) {
            if (!xml_.attributes().hasAttribute(name))
                return Fail(QStringLiteral("<%1> 缺少属性 %2").arg(xml_.name(), name));
        }
        return true;
    }

    // A missing attribute and an empty one both give ""; callers for whom the difference matters
    // ask hasAttribute first.
    QString Attribute(const QString& name) const {
        return xml_.attributes().value(name).toString().trimmed();
    }

    // A missing attribute succeeds and leaves *value at the caller's default. Both limits are
    // allowed values.
    bool Number(const QString& name, double low, double high, double* value) {
        if (!xml_.attributes().hasAttribute(name)) return true;
        bool ok = false;
        const double number = Attribute(name).toDouble(&ok);
        // The test for a finite number is needed for "nan", which is neither below low nor above
        // high and would pass the two comparisons.
        if (!ok || !std::isfinite(number) || number < low || number > high)
            return Fail(QStringLiteral("<%1> 的 %2 不是 %3 到 %4 之间的数")
                            .arg(xml_.name(), name)
                            .arg(low)
                            .arg(high));
        *value = number;
        return true;
    }

    // Like Number, a missing attribute keeps the default; a present one must be exactly yes or no.
    bool YesNo(const QString& name, bool* value) {
        if (!xml_.attributes().hasAttribute(name)) return true;
        const QString text = Attribute(name);
        if (text != u"yes" && text != u"no") return Fail(QStringLiteral("%1 只能是 yes 或 no").arg(name));
        *value = text == u"yes";
        return true;
    }

    bool ReadDocument() {
        if (!xml_.readNextStartElement())
            return Fail(xml_.hasError() ? xml_.errorString() : QStringLiteral("文件是空的"));
        if (xml_.name() != u"report") return Fail(QStringLiteral("根元素不是 <report>"));
        if (!CheckAttributes({QStringLiteral("format"), QStringLiteral("kind"), QStringLiteral("title")},
                             {QStringLiteral("format"), QStringLiteral("kind")}))
            return false;
        if (Attribute(QStringLiteral("format")) != u"1") return Fail(QStringLiteral("不支持的模板格式版本"));
        const QString kind = Attribute(QStringLiteral("kind"));
        if (kind == u"cards")
            report_.kind = ReportTemplate::Kind::Cards;
        else if (kind == u"list")
            report_.kind = ReportTemplate::Kind::List;
        else
            return Fail(QStringLiteral("kind 只能是 cards 或 list"));
        report_.title = Attribute(QStringLiteral("title"));

        bool sawPage = false;
        bool sawDetail = false;
        // Element names met so far: <static> may repeat, any other element may stand once.
        QStringList seen;
        while (xml_.readNextStartElement()) {
            const QString name = xml_.name().toString();
            if (name != u"static" && seen.contains(name))
                return Fail(QStringLiteral("<%1> 出现了两次").arg(name));
            seen.append(name);
            bool ok = false;
            if (name == u"page") {
                ok = ReadPage();
                sawPage = true;
            } else if (name == u"cards" && report_.kind == ReportTemplate::Kind::Cards) {
                ok = ReadCards();
            } else if (name == u"barcode") {
                ok = ReadBarcode();
            } else if (name == u"static") {
                ok = ReadStatic();
            } else if (name == u"page-header") {
                ok = ReadSection(&report_.pageHeader);
            } else if (name == u"page-footer") {
                ok = ReadSection(&report_.pageFooter);
            } else if (name == u"detail" && report_.kind == ReportTemplate::Kind::Cards) {
                ok = ReadSection(&report_.detail);
                sawDetail = true;
            } else if (name == u"header" && report_.kind == ReportTemplate::Kind::List) {
                ok = ReadSection(&report_.header);
            } else if (name == u"footer" && report_.kind == ReportTemplate::Kind::List) {
                ok = ReadSection(&report_.footer);
            } else if (name == u"columns" && report_.kind == ReportTemplate::Kind::List) {
                ok = ReadColumns();
            } else {
                // Elements of the other kind also end here, such as <columns> in a cards template
                // or <detail> in a list.
                return Fail(QStringLiteral("不认识的元素 <%1>").arg(name));
            }
            if (!ok) return false;
        }
        // The loop above ends both at </report> and on malformed XML, so the error state has to be
        // asked for separately.
        if (xml_.hasError()) return Fail(xml_.errorString());
        // Nothing may follow the root element.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() || (xml_.isCharacters() && !xml_.isWhitespace()))
                return Fail(QStringLiteral("</report> 之后还有内容"));
        }
        if (xml_.hasError()) return Fail(xml_.errorString());
        if (!sawPage) return Fail(QStringLiteral("缺少 <page>"));
        if (report_.kind == ReportTemplate::Kind::Cards && !sawDetail)
            return Fail(QStringLiteral("缺少 <detail>"));
        return true;
    }

    bool ReadPage() {
        if (!CheckAttributes(
                {QStringLiteral("size"), QStringLiteral("orientation"), QStringLiteral("margins")}))
            return false;
        if (xml_.attributes().hasAttribute(QStringLiteral("size")) &&
            !ParsePageSize(Attribute(QStringLiteral("size")), &report_.pageSize))
            return Fail(QStringLiteral("不认识的纸张 %1").arg(Attribute(QStringLiteral("size"))));
        // A missing orientation means portrait.
        const QString orientation = Attribute(QStringLiteral("orientation"));
        if (orientation == u"landscape")
            report_.orientation = QPageLayout::Landscape;
        else if (orientation.isEmpty() || orientation == u"portrait")
            report_.orientation = QPageLayout::Portrait;
        else
            return Fail(QStringLiteral("orientation 只能是 portrait 或 landscape"));
        if (xml_.attributes().hasAttribute(QStringLiteral("margins"))) {
            // "10" sets all four sides to 10 mm; "10 15 20 25" means top 10, right 15, bottom 20,
            // left 25. Two or three numbers are refused.
            const QStringList parts = Attribute(QStringLiteral("margins")).split(u' ', Qt::SkipEmptyParts);
            QVector<double> values;
            for (const QString& part : parts) {
                bool ok = false;
                const double value = part.toDouble(&ok);
                if (!ok || value < 0 || value > 60)
                    return Fail(QStringLiteral("margins 不是 0 到 60 之间的毫米数"));
                values.append(value);
            }
            if (values.size() == 1) values = {values[0], values[0], values[0], values[0]};
            if (values.size() != 4) return Fail(QStringLiteral("margins 要写一个或四个数（上 右 下 左）"));
            report_.marginsMm = QMarginsF(values[3], values[0], values[1], values[2]);
        }
        // Reading the empty content also moves the reader past the end tag, which the loop in
        // ReadDocument relies on.
        return EmptyElement();
    }

    bool ReadCards() {
        if (!CheckAttributes({QStringLiteral("columns"), QStringLiteral("rows"), QStringLiteral("spacing"),
                              QStringLiteral("border")}))
            return false;
        double columns = 1, rows = 1;
        // The lower limit of 1 matters beyond looks: Layout divides by the number of columns and
        // rows.
        if (!Number(QStringLiteral("columns"), 1, 10, &columns) ||
            !Number(QStringLiteral("rows"), 1, 20, &rows) ||
            !Number(QStringLiteral("spacing"), 0, 50, &report_.cardSpacingMm) ||
            !YesNo(QStringLiteral("border"), &report_.cardBorder))
            return false;
        // Number accepts fractions, so 2.5 columns would otherwise be cut to 2 by the conversion
        // below.
        if (columns != std::floor(columns) || rows != std::floor(rows))
            return Fail(QStringLiteral("columns 和 rows 要写整数"));
        report_.cardColumns = int(columns);
        report_.cardRows = int(rows);
        return EmptyElement();
    }

    bool ReadBarcode() {
        if (!CheckAttributes({QStringLiteral("module"), QStringLiteral("height")})) return false;
        if (!Number(QStringLiteral("module"), 0.1, 2, &report_.barcodeModuleMm) ||
            !Number(QStringLiteral("height"), 3, 100, &report_.barcodeHeightMm))
            return false;
        return EmptyElement();
    }

    bool ReadStatic() {
        if (!CheckAttributes({QStringLiteral("name")}, {QStringLiteral("name")})) return false;
        // Taken before ReadText, which moves the reader off the start tag and its attributes.
        const QString name = Attribute(QStringLiteral("name"));
        if (name.isEmpty()) return Fail(QStringLiteral("<static> 的 name 是空的"));
        if (report_.staticNames.contains(name))
            return Fail(QStringLiteral("静态文本 %1 出现了两次").arg(name));
        QString text;
        if (!ReadText(&text)) return false;
        report_.staticNames.append(name);
        report_.staticTexts.insert(name, text.trimmed());
        return true;
    }

    // The section's HTML must be character data, either escaped or in CDATA; a tag written as real
    // XML inside it is an error in ReadText.
    bool ReadSection(QString* html) {
        if (!CheckAttributes({})) return false;
        return ReadText(html);
    }

    bool ReadColumns() {
        if (!CheckAttributes({QStringLiteral("number")})) return false;
        // An empty title means no numbering column; ListHtml tests for that.
        report_.numberTitle = Attribute(QStringLiteral("number"));
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"column") return Fail(QStringLiteral("<columns> 里只能有 <column>"));
            if (!CheckAttributes({QStringLiteral("title"), QStringLiteral("field"), QStringLiteral("format"),
                                  QStringLiteral("width"), QStringLiteral("total")},
                                 {QStringLiteral("field")}))
                return false;
            ReportColumn column;
            column.field = Attribute(QStringLiteral("field"));
            // A missing title falls back to the field name, while an explicit title="" gives an
            // empty heading.
            column.title = xml_.attributes().hasAttribute(QStringLiteral("title"))
                               ? Attribute(QStringLiteral("title"))
                               : column.field;
            if (column.field.isEmpty()) return Fail(QStringLiteral("<column> 的 field 是空的"));
            if (xml_.attributes().hasAttribute(QStringLiteral("format")) &&
                !FormatOfName(Attribute(QStringLiteral("format")), &column.format))
                return Fail(QStringLiteral("不认识的格式 %1").arg(Attribute(QStringLiteral("format"))));
            // The width is a share relative to the other columns, not a length; 0 sets none.
            // EmptyElement stands last because it leaves the start tag whose attributes the other
            // two read.
            if (!Number(QStringLiteral("width"), 0, 1000, &column.width) ||
                !YesNo(QStringLiteral("total"), &column.total) || !EmptyElement())
                return false;
            report_.columns.append(column);
        }
        // The loop ends at </columns> or on an XML error; Fail returns false, so the error makes
        // the whole result false.
        return !xml_.hasError() || Fail(xml_.errorString());
    }

    bool ReadText(QString* text) {
        *text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) return Fail(xml_.errorString());
        return true;
    }

    // Line breaks and blanks between the tags are accepted; child elements and other text are not.
    bool EmptyElement() {
        QString text;
        if (!ReadText(&text)) return false;
        if (!text.trimmed().isEmpty()) return Fail(QStringLiteral("元素里不应有文字"));
        return true;
    }

    // Every placeholder must be understood and stand in a section where it has a value.
    bool CheckSections() {
        // Which kinds of placeholder have a value in a section: page numbers in the page header
        // and footer, row fields in the detail of a cards template.
        struct Section {
            const QString* html;
            const char* name;
            bool pageNumbers;
            bool fields;
        };
        const bool cards = report_.kind == ReportTemplate::Kind::Cards;
        const Section sections[] = {{&report_.pageHeader, "page-header", true, false},
                                    {&report_.pageFooter, "page-footer", true, false},
                                    {&report_.header, "header", false, false},
                                    {&report_.footer, "footer", false, false},
                                    {&report_.detail, "detail", false, cards}};
        for (const Section& section : sections) {
            QString problem;
            // Used as a visitor: it notes the first misplaced placeholder and returns nothing, as
            // the expanded text is thrown away. It cannot stop the expansion, so later
            // placeholders are passed over once a problem stands.
            const auto check = [&](const Placeholder& p) {
                if (!problem.isEmpty()) return QString();
                if ((p.kind == Placeholder::Page || p.kind == Placeholder::Pages) && !section.pageNumbers)
                    problem = QStringLiteral("页码只能用在 page-header 和 page-footer 里");
                else if ((p.kind == Placeholder::Field || p.kind == Placeholder::Barcode) && !section.fields)
                    problem = QStringLiteral("字段 %1 只能用在 detail 里").arg(p.name);
                else if (p.kind == Placeholder::Static && !report_.staticNames.contains(p.name))
                    problem = QStringLiteral("没有名为 %1 的静态文本").arg(p.name);
                return QString();
            };
            QString expanded, reason;
            // A malformed placeholder fails here with its reason; a well-formed one in the wrong
            // place is reported through problem below.
            if (!ExpandPlaceholders(*section.html, check, &expanded, &reason))
                return Fail(QStringLiteral("<%1>：%2").arg(QLatin1String(section.name), reason));
            if (!problem.isEmpty())
                return Fail(QStringLiteral("<%1>：%2").arg(QLatin1String(section.name), problem));
        }
        for (const QString& text : report_.staticTexts) {
            // Static texts are inserted as they are and not expanded a second time, so braces in
            // them would appear in print.
            if (text.contains(QStringLiteral("{{"))) return Fail(QStringLiteral("静态文本里不能有占位符"));
        }
        return true;
    }

    QXmlStreamReader xml_;
    ReportTemplate report_;
    QString reason_;
};

}  // namespace

// --- public helpers -----------------------------------------------------------------------------

QString ReportTemplatePath(const QString& baseName) {
    // The base name comes without folder and extension: "x" means report/x.grf.
    return ProgramFile(QStringLiteral("report/") + baseName + QStringLiteral(".grf"));
}

ReportTemplateResult ParseReportTemplate(const QByteArray& content, const QString& path) {
    return TemplateReader(content, path).Read();
}

ReportTemplateResult LoadReportTemplate(const QString& path) {
    // The native form of the path is for messages; the file is opened with the path as given.
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // Tested apart from opening so that a missing file and an unreadable one get different
    // messages. A folder counts as missing.
    if (!QFileInfo(path).isFile()) {
        ReportTemplateResult result;
        result.message = reporttexts::MissingTemplate + shown;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ReportTemplateResult result;
        result.message = reporttexts::DamagedTemplate + shown + QStringLiteral("\n") + file.errorString();
        return result;
    }
    return ParseReportTemplate(file.readAll(), shown);
}

// An unknown field, a row out of range and a row shorter than the field list all give an invalid
// QVariant, which prints as nothing.
QVariant ReportRows::Value(int row, const QString& field) const {
    const int index = FieldIndex(field);
    if (row < 0 || row >= values.size() || index < 0 || index >= values[row].size()) return {};
    return values[row][index];
}

ReportRows ReportRows::FromRecordset(Recordset& recordset) {
    ReportRows rows;
    const int fields = recordset.FieldCount();
    for (int f = 0; f < fields; ++f) {
        rows.fields.append(recordset.FieldName(f));
        rows.types.append(recordset.FieldType(f));
    }
    rows.values.reserve(recordset.RecordCount());
    // Starts from the first row wherever the recordset stands and leaves it at the end; closing it
    // is up to the caller.
    for (recordset.MoveFirst(); !recordset.AtEnd(); recordset.MoveNext()) {
        QVector<QVariant> row(fields);
        for (int f = 0; f < fields; ++f) {
            // A null stays an invalid QVariant and later prints as an empty text.
            if (recordset.IsNull(f)) continue;
            row[f] = IsDateType(rows.types[f]) ? QVariant(recordset.ReadDate(f)) : recordset.ReadValue(f);
        }
        rows.values.append(row);
    }
    return rows;
}

// Rebuilds the rows in the order of keys. With rows A1, B1, B2 and keys B, A, B the result is B1,
// B2, A1, B1, B2: a repeated key repeats its rows. Rows whose key is not listed are dropped, and
// an unknown keyField leaves no rows at all.
void ReportRows::OrderByKeys(const QString& keyField, const QStringList& keys) {
    const int index = FieldIndex(keyField);
    QMultiHash<QString, int> rowsOfKey;
    if (index >= 0) {
        // Inserted from the last row to the first, so that the latest insertion under a key is its
        // earliest row.
        for (int r = int(values.size()) - 1; r >= 0; --r) rowsOfKey.insert(values[r][index].toString(), r);
    }
    QVector<QVector<QVariant>> ordered;
    for (const QString& key : keys) {
        // values() of a multi-hash gives the latest insertion first: the rows in their own order.
        for (int r : rowsOfKey.values(key)) ordered.append(values[r]);
    }
    values = ordered;
}

// Gives one column for each field in query order, with the field name as heading and automatic
// format.
QList<ReportColumn> ReportColumnsFromRows(const ReportRows& rows, const QStringList& totalFields) {
    QList<ReportColumn> columns;
    for (const QString& field : rows.fields) {
        ReportColumn column;
        column.title = field;
        column.field = field;
        column.total = totalFields.contains(field);
        columns.append(column);
    }
    return columns;
}

// The text of one value as cells and placeholders show it; null gives "". The resolved format
// chooses the branch, and Text or Auto falls through to the value's own type at the end.
QString ReportValueText(const QVariant& value, int fieldType, ReportFormat format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (EffectiveFormat(format, fieldType)) {
        case ReportFormat::Money:
            return FormatMoneyText(NumberOf(value));
        case ReportFormat::Date:
        case ReportFormat::DateTime: {
            const QDateTime moment = MomentOf(value);
            // A value that cannot be read as a moment is shown as it stands instead of vanishing.
            if (!moment.isValid()) return value.toString();
            // Years before 1900 stand for no date, so a stored 1899-12-30 prints as an empty text.
            if (moment.date().year() < 1900) return {};
            // The requested format is tested, not the resolved one: an Auto or DateTime value at
            // midnight is shown without a time, while 08:30 keeps it.
            const bool dateOnly = format == ReportFormat::Date || moment.time() == QTime(0, 0);
            return FormatDateText(moment, dateOnly);
        }
        case ReportFormat::Number:
            return NumberText(NumberOf(value));
        case ReportFormat::Text:
        case ReportFormat::Auto:
            break;
    }
    // Floating-point values go through NumberText so that they show no rounding digits.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return NumberText(value.toDouble());
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return value.toString();
}

// --- layout and painting ------------------------------------------------------------------------

// The pages of one report on one paper size, in layout pixels.
class Report::Layout {
  public:
    // Does all measuring up front, so that PageCount is known before the first page is painted.
    // The template, rows and columns are held by reference and must outlive the layout.
    Layout(const ReportTemplate& report, const ReportRows& rows, const QList<ReportColumn>& columns,
           const QSizeF& paperMm)
        : report_(report), rows_(rows), columns_(columns) {
        const QMarginsF& m = report.marginsMm;
        // On A4 with margins of 10 mm the printable area is 190 by 277 mm, about 718 by 1047
        // pixels.
        printable_ = QRectF(MmToPx(m.left()), MmToPx(m.top()), MmToPx(paperMm.width() - m.left() - m.right()),
                            MmToPx(paperMm.height() - m.top() - m.bottom()));
        const double gap = MmToPx(2);
        // Measured with page 1 of 1, because the page count depends on this very height. The same
        // height is then reserved on each page, gap included.
        headerHeight_ =
            report.pageHeader.isEmpty() ? 0 : PageSection(report.pageHeader, 1, 1)->size().height() + gap;
        footerHeight_ =
            report.pageFooter.isEmpty() ? 0 : PageSection(report.pageFooter, 1, 1)->size().height() + gap;
        body_ = printable_.adjusted(0, headerHeight_, 0, -footerHeight_);
        if (report.kind == ReportTemplate::Kind::List) {
            // The order matters: the line heights are evened on the finished layout, and the page
            // size set afterwards decides where the breaks fall.
            list_ = MakeDocument(ListHtml(), body_.width());
            EvenTableLineHeights(*list_);
            list_->setPageSize(body_.size());
            // At least one page, so that a report without rows still prints its header and footer.
            pages_ = qMax(1, list_->pageCount());
        } else {
            const int perPage = report.cardColumns * report.cardRows;
            // Rounds up: 21 rows at 10 cards a page give (21 + 9) / 10 = 3 pages. No rows would
            // give 0, which qMax raises to 1.
            pages_ = qMax(1, (rows.Count() + perPage - 1) / perPage);
        }
    }

    int PageCount() const { return pages_; }

    // Pages count from 0 here and from 1 in the printed text. Each part is painted between save
    // and restore, so that its shift does not carry over to the next one.
    void PaintPage(QPainter& painter, int page) {
        if (!report_.pageHeader.isEmpty()) {
            painter.save();
            painter.translate(printable_.topLeft());
            PageSection(report_.pageHeader, page + 1, pages_)->drawContents(&painter);
            painter.restore();
        }
        if (!report_.pageFooter.isEmpty()) {
            painter.save();
            // The footer height includes the 2 mm gap, so the text starts that much below the
            // body's lower edge.
            painter.translate(printable_.left(), printable_.bottom() - footerHeight_ + MmToPx(2));
            PageSection(report_.pageFooter, page + 1, pages_)->drawContents(&painter);
            painter.restore();
        }
        if (list_) {
            painter.save();
            // The list is one tall document and a page is a slice of it. With a body 900 pixels
            // high, page 2 shows 1800 to 2700: the document is shifted up by 1800, and the
            // rectangle limits drawing to that slice.
            painter.translate(body_.left(), body_.top() - page * body_.height());
            list_->drawContents(&painter, QRectF(0, page * body_.height(), body_.width(), body_.height()));
            painter.restore();
        } else {
            PaintCards(painter, page);
        }
    }

  private:
    // The values that need no row. Field and Barcode give nothing here; CardDocument handles them
    // itself.
    QString Common(const Placeholder& p, int page, int pages) const {
        switch (p.kind) {
            case Placeholder::Static:
                // Static text is escaped, so markup in it prints as text, while its line breaks
                // are kept.
                return HtmlText(report_.staticTexts.value(p.name));
            case Placeholder::Page:
                return QString::number(page);
            case Placeholder::Pages:
                return QString::number(pages);
            case Placeholder::Today:
                return FormatDateText(QDateTime(CurrentDate(), QTime(0, 0)), true);
            default:
                return {};
        }
    }

    QString Expand(const QString& html, const std::function<QString(const Placeholder&)>& make) const {
        QString out, reason;
        ExpandPlaceholders(html, make, &out, &reason);  // checked when the template was read
        return out;
    }

    // Built anew for each page, because the page number is part of its text.
    std::unique_ptr<QTextDocument> PageSection(const QString& html, int page, int pages) const {
        return MakeDocument(Expand(html, [&](const Placeholder& p) { return Common(p, page, pages); }),
                            printable_.width());
    }

    // Builds the whole list as one HTML document: header, table, optional totals row, footer. The
    // headings stand in a thead, which Qt repeats at the top of each page the table runs onto.
    QString ListHtml() const {
        // The page numbers are dummies; CheckSections lets page placeholders stand in the page
        // header and footer alone.
        const auto common = [&](const Placeholder& p) { return Common(p, 0, 0); };
        QString html = Expand(report_.header, common);
        const bool number = !report_.numberTitle.isEmpty();
        QVector<int> fieldIndex, types;
        QVector<ReportFormat> formats;
        double shares = 0;
        for (const ReportColumn& column : columns_) {
            const int index = rows_.FieldIndex(column.field);
            fieldIndex.append(index);
            types.append(index >= 0 && index < rows_.types.size() ? rows_.types[index] : 0);
            // Resolved once per column, so that alignment and totals treat an Auto currency column
            // as money.
            formats.append(EffectiveFormat(column.format, types.last()));
            shares += column.width;
        }
        // Widths 1, 1 and 3 become 19%, 19% and 57% beside a numbering column, which takes the
        // remaining 5%, or 20%, 20% and 60% without one. A column of width 0 gets no attribute.
        const auto cellAttributes = [&](int c) {
            QString attributes;
            if (shares > 0 && columns_[c].width > 0)
                attributes += QStringLiteral(" width=\"%1%\"")
                                  .arg(columns_[c].width * (number ? 95 : 100) / shares, 0, 'f', 1);
            if (formats[c] == ReportFormat::Money || formats[c] == ReportFormat::Number)
                attributes += QStringLiteral(" align=\"right\"");
            return attributes;
        };
        html += QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
            "style=\"border-collapse: collapse; border-color: #555555; font-size: 9pt\"><thead><tr>");
        if (number)
            html += QStringLiteral("<th width=\"5%\" bgcolor=\"#e8e8e8\">") + HtmlText(report_.numberTitle) +
                    QStringLiteral("</th>");
        // Headings share the cell widths but drop the right alignment of number columns.
        for (int c = 0; c < columns_.size(); ++c)
            html += QStringLiteral("<th bgcolor=\"#e8e8e8\"%1>")
                        .arg(cellAttributes(c).remove(QStringLiteral(" align=\"right\""))) +
                    HtmlText(columns_[c].title) + QStringLiteral("</th>");
        html += QStringLiteral("</tr></thead>");

        // Money is added up as integers, so that many rows do not gather rounding errors: 12.34
        // counts as 123400. Other columns are summed as doubles.
        QVector<qint64> exact(columns_.size(), 0);  // money in ten-thousandths
        QVector<double> real(columns_.size(), 0.0);
        for (int r = 0; r < rows_.Count(); ++r) {
            html += QStringLiteral("<tr>");
            if (number) html += QStringLiteral("<td align=\"center\">%1</td>").arg(r + 1);
            for (int c = 0; c < columns_.size(); ++c) {
                const QVariant value = fieldIndex[c] >= 0 ? rows_.values[r][fieldIndex[c]] : QVariant();
                html += QStringLiteral("<td%1>").arg(cellAttributes(c)) +
                        HtmlText(ReportValueText(value, types[c], columns_[c].format)) +
                        QStringLiteral("</td>");
                // Null cells add 0 to the sums below.
                if (!columns_[c].total) continue;
                if (formats[c] == ReportFormat::Money)
                    exact[c] += std::llround(NumberOf(value) * 10000.0);
                else
                    real[c] += NumberOf(value);
            }
            html += QStringLiteral("</tr>");
        }
        // A totals row only under rows, as in the lists on screen.
        bool anyTotal = false;
        for (const ReportColumn& column : columns_) anyTotal = anyTotal || column.total;
        if (anyTotal && rows_.Count() > 0) {
            html += QStringLiteral("<tr>");
            // The word for "total" goes into the numbering column if there is one, otherwise into
            // the first column unless that shows a sum itself. From the first cell on the flag is
            // set, so the word appears at most once.
            bool labelled = false;
            if (number) {
                html += QStringLiteral("<td align=\"center\"><b>合计</b></td>");
                labelled = true;
            }
            for (int c = 0; c < columns_.size(); ++c) {
                QString text;
                if (columns_[c].total)
                    text = formats[c] == ReportFormat::Money ? FormatMoneyText(double(exact[c]) / 10000.0)
                                                             : NumberText(real[c]);
                else if (!labelled)
                    text = QStringLiteral("合计");
                labelled = true;
                html += QStringLiteral("<td%1><b>").arg(cellAttributes(c)) + HtmlText(text) +
                        QStringLiteral("</b></td>");
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        html += Expand(report_.footer, common);
        return html;
    }

    // Paints the cards of one page, filling each line from left to right before starting the next.
    // The last page may stay partly empty.
    void PaintCards(QPainter& painter, int page) {
        const int columns = report_.cardColumns;
        const int rows = report_.cardRows;
        const double spacing = MmToPx(report_.cardSpacingMm);
        // The spacing lies between cards, not at the edges: 3 columns on 180 pixels with a spacing
        // of 6 are (180 - 12) / 3 = 56 wide.
        const double width = (body_.width() - (columns - 1) * spacing) / columns;
        const double height = (body_.height() - (rows - 1) * spacing) / rows;
        const double padding = report_.cardBorder ? MmToPx(3) : 0;
        // With 2 columns and 3 rows, page 1 starts at row 6.
        const int first = page * columns * rows;
        for (int i = 0; i < columns * rows && first + i < rows_.Count(); ++i) {
            const QRectF cell(body_.left() + (i % columns) * (width + spacing),
                              body_.top() + (i / columns) * (height + spacing), width, height);
            if (report_.cardBorder) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(QColor(70, 70, 70), MmToPx(0.3)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(cell, MmToPx(2.5), MmToPx(2.5));
                painter.restore();
            }
            const QRectF inner = cell.adjusted(padding, padding, -padding, -padding);
            auto card = CardDocument(first + i, inner.width());
            painter.save();
            painter.translate(inner.topLeft());
            // The rectangle clips a card's content, so text too long for it is cut off instead of
            // running into the card below.
            card->drawContents(&painter, QRectF(0, 0, inner.width(), inner.height()));
            painter.restore();
        }
    }

    // Expands the detail section for one row. Barcodes are first written as numbered image tags,
    // with their texts and sizes collected beside them, and MakeDocument turns the tags into
    // barcode objects.
    std::unique_ptr<QTextDocument> CardDocument(int row, double width) const {
        QStringList barcodes;
        QList<QSizeF> sizes;
        const QString html = Expand(report_.detail, [&](const Placeholder& p) -> QString {
            if (p.kind == Placeholder::Field) {
                // Used without a range check below, because CheckFields has confirmed each detail
                // field before a Layout is made.
                const int index = rows_.FieldIndex(p.name);
                return HtmlText(
                    ReportValueText(rows_.values[row][index], rows_.types.value(index), p.format));
            }
            if (p.kind != Placeholder::Barcode) return Common(p, 0, 0);
            // A barcode takes the value as plain text, without money or date formatting, since a
            // scanner must read back the value itself.
            const QString value = ReportValueText(rows_.Value(row, p.name), 0, ReportFormat::Text);
            const Barcode barcode = EncodeCode128(value);
            // A value that cannot be encoded leaves its place in the card empty.
            if (!barcode.ok) return {};
            // The modules keep the template's width unless the card is narrower.
            const double barWidth = qMin(MmToPx(barcode.modules * report_.barcodeModuleMm), width);
            // Both lists grow together; the number in the image name is the position in them,
            // hence size() - 1 below. A code of 100 modules at 0.3 mm is 30 mm, about 113 pixels
            // wide.
            barcodes.append(value);
            sizes.append(QSizeF(barWidth, MmToPx(report_.barcodeHeightMm)));
            return QStringLiteral("<img src=\"%1%2\" width=\"%3\" height=\"%4\"/>")
                .arg(kBarcodeScheme)
                .arg(barcodes.size() - 1)
                .arg(barWidth)
                .arg(sizes.last().height());
        });
        return MakeDocument(html, width, barcodes, sizes);
    }

    const ReportTemplate& report_;
    const ReportRows& rows_;
    const QList<ReportColumn>& columns_;
    QRectF printable_;
    QRectF body_;
    // This height and the footer's include the 2 mm gap to the body, and are 0 when the section is
    // empty.
    double headerHeight_ = 0;
    double footerHeight_ = 0;
    // Set for list reports and null for cards; PaintPage chooses its way of painting by it.
    std::unique_ptr<QTextDocument> list_;
    int pages_ = 1;
};

// --- Report -------------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

// Keeps the first error, which is usually the cause of later ones, and returns false so that
// callers can return its result directly.
bool Report::Fail(const QString& text) {
    if (error_.isEmpty()) error_ = text;
    return false;
}

bool Report::Load(const QString& baseName) { return LoadFile(ReportTemplatePath(baseName)); }

bool Report::LoadFile(const QString& path) {
    ReportTemplateResult result = LoadReportTemplate(path);
    // A failed load also clears the flag, so CheckFields refuses to work with a template loaded
    // earlier.
    loaded_ = result.ok;
    if (!result.ok) return Fail(result.message);
    template_ = result.report;
    return true;
}

// Only names the template declares can be set. Call it after loading, because a load replaces the
// template and its texts.
bool Report::SetStaticText(const QString& name, const QString& text) {
    if (!loaded_ || !template_.staticNames.contains(name)) return false;
    template_.staticTexts[name] = text;
    return true;
}

void Report::SetRows(ReportRows rows) { rows_ = std::move(rows); }

// A null connection means the program's main one. If the query fails, the previous rows stay in
// place.
bool Report::OpenRows(const QString& sql, const QVariantList& values, Connection* connection) {
    if (!connection) connection = app::state().MainConnection;
    if (!connection) return Fail(reporttexts::QueryFailed);
    Recordset recordset(*connection);
    if (!recordset.OpenQuery(sql, values)) return Fail(reporttexts::QueryFailed);
    rows_ = ReportRows::FromRecordset(recordset);
    recordset.CloseRecordset();
    return true;
}

// selectFrom must end before any where clause, since one is appended here. keyField goes into the
// SQL as text and is also looked up among the result's fields, so it must be the plain name under
// which the query returns it. The keys themselves are bound as values.
bool Report::OpenRowsForKeys(const QString& selectFrom, const QString& keyField, const QStringList& keys,
                             Connection* connection) {
    if (!connection) connection = app::state().MainConnection;
    if (!connection) return Fail(reporttexts::QueryFailed);
    // Duplicates are removed for the query alone; the final ordering uses the full key list, so a
    // repeated key still gives repeated rows.
    QStringList distinct;
    for (const QString& key : keys) {
        if (!distinct.contains(key)) distinct.append(key);
    }
    // Both databases limit the number of bound values in one statement.
    constexpr int kChunk = 500;
    ReportRows all;
    qsizetype from = 0;
    // 1200 distinct keys are read in chunks of 500, 500 and 200. The loop body runs once even
    // without keys: the condition 1 = 0 then returns no rows but does deliver the field names that
    // CheckFields needs.
    do {
        const QStringList chunk = distinct.mid(from, kChunk);
        QString sql = selectFrom;
        QVariantList values;
        if (chunk.isEmpty()) {
            sql += QStringLiteral(" where 1 = 0");
        } else {
            QStringList marks;
            for (const QString& key : chunk) {
                marks.append(QStringLiteral("?"));
                values.append(key);
            }
            sql += QStringLiteral(" where ") + keyField + QStringLiteral(" in (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        Recordset recordset(*connection);
        if (!recordset.OpenQuery(sql, values)) return Fail(reporttexts::QueryFailed);
        ReportRows part = ReportRows::FromRecordset(recordset);
        recordset.CloseRecordset();
        // Each chunk has the same columns, so the first one to supply fields describes them all.
        if (all.fields.isEmpty()) {
            all.fields = part.fields;
            all.types = part.types;
        }
        all.values += part.values;
        from += kChunk;
    } while (from < distinct.size());
    // The databases return rows in no promised order, and the chunks are simply joined; this
    // restores the order the caller asked for.
    all.OrderByKeys(keyField, keys);
    rows_ = std::move(all);
    return true;
}

void Report::SetColumns(QList<ReportColumn> columns) { columns_ = std::move(columns); }

// Columns written in the template take precedence over those given by SetColumns.
QList<ReportColumn> Report::Columns() const {
    return template_.columns.isEmpty() ? columns_ : template_.columns;
}

// Makes sure a template is loaded and the rows have each field it uses, so that Layout can index
// them. For a list the columns name the fields; for cards the placeholders of the detail section
// do.
bool Report::CheckFields() {
    if (!loaded_) return Fail(reporttexts::NoTemplate);
    QStringList needed;
    if (template_.kind == ReportTemplate::Kind::List) {
        const QList<ReportColumn> columns = Columns();
        if (columns.isEmpty()) return Fail(reporttexts::NoColumns);
        for (const ReportColumn& column : columns) needed.append(column.field);
    } else {
        QString out, reason;
        // The expansion serves to visit the placeholders; the text it produces is not used.
        ExpandPlaceholders(
            template_.detail,
            [&](const Placeholder& p) {
                if (p.kind == Placeholder::Field || p.kind == Placeholder::Barcode) needed.append(p.name);
                return QString();
            },
            &out, &reason);
    }
    for (const QString& field : needed) {
        if (rows_.FieldIndex(field) < 0) return Fail(reporttexts::UnknownField + field);
    }
    return true;
}

// Lays out the whole report to count its pages, on the template's paper. Print uses the printer's
// paper instead, so its count differs if another size was chosen there.
int Report::PageCount() {
    if (HasError() || !CheckFields()) return 0;
    // Held in a named variable because Layout keeps a reference to it; a temporary would be gone
    // before the pages are counted.
    const QList<ReportColumn> columns = Columns();
    Layout layout(template_, rows_, columns,
                  QPageLayout(QPageSize(template_.pageSize), template_.orientation, QMarginsF())
                      .fullRect(QPageLayout::Millimeter)
                      .size());
    return layout.PageCount();
}

bool Report::Print(QPrinter& printer) {
    if (HasError() || !CheckFields()) return false;
    // Puts the origin at the corner of the sheet. The margins come from the template, and the
    // printer's own would otherwise be added to them.
    printer.setFullPage(true);
    const QList<ReportColumn> columns = Columns();
    Layout layout(template_, rows_, columns, printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // At 300 dpi a layout pixel becomes 3.125 device pixels, at 1200 dpi 12.5.
    const double scale = printer.resolution() / kLayoutDpi;
    for (int page = 0; page < layout.PageCount(); ++page) {
        // The first page exists once painting begins, so a new one is started before each of the
        // others.
        if (page > 0) printer.newPage();
        // The saved state undoes the scaling after each page; without it the factors would
        // multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        layout.PaintPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

namespace {
void PreparePrinter(QPrinter& printer, const ReportTemplate& report) {
    // No margins here for the same reason: Layout takes the template's margins off the full sheet.
    printer.setPageLayout(QPageLayout(QPageSize(report.pageSize), report.orientation, QMarginsF()));
    printer.setFullPage(true);
    printer.setDocName(report.title);
}
}  // namespace

bool Report::WritePdf(const QString& path) {
    if (HasError() || !CheckFields()) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PreparePrinter(printer, template_);
    if (!Print(printer)) return Fail(reporttexts::PdfFailed + QDir::toNativeSeparators(path));
    // Painting may report success although nothing reached the disk, so an empty or missing file
    // counts as a failure too.
    return QFileInfo(path).size() > 0 || Fail(reporttexts::PdfFailed + QDir::toNativeSeparators(path));
}

// Returns false when the report cannot be shown and true once the dialog was open, whether or not
// anything was printed.
bool Report::PrintPreview(QWidget* parent) {
    // Checked before the dialog opens, so that the user sees a message instead of an empty
    // preview.
    if (!HasError()) CheckFields();
    if (HasError()) {
        messages::ShowMessage(error_, parent);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, template_);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(template_.title.isEmpty() ? QStringLiteral("打印预览") : template_.title);
    // The dialog asks for painting again whenever its settings change. Print reads the paper from
    // the printer it is handed, so the pages are laid out afresh for the chosen size.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { Print(*target); });
    // The PDF action goes into the dialog's own toolbar; if none is found, the preview opens
    // without it.
    if (QToolBar* toolbar = dialog.findChild<QToolBar*>()) {
        toolbar->addSeparator();
        QAction* save = toolbar->addAction(reporttexts::SavePdfAction);
        save->setObjectName(QStringLiteral("动作_保存为PDF"));
        QObject::connect(save, &QAction::triggered, &dialog, [this, &dialog] {
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            const QString name = (template_.title.isEmpty() ? QStringLiteral("报表") : template_.title) +
                                 QStringLiteral("_") + CurrentDate().toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral(".pdf");
            const QString path =
                messages::ChooseSaveFile(&dialog, reporttexts::SavePdfAction, QDir(folder).filePath(name),
                                         QStringLiteral("PDF文件 (*.pdf)"));
            // An empty path means the user cancelled.
            if (path.isEmpty()) return;
            // Writes through a printer of its own with the template's paper, so changes made in
            // the preview do not affect the PDF.
            if (WritePdf(path)) {
                messages::ShowMessage(reporttexts::PdfSaved + QDir::toNativeSeparators(path), &dialog);
            } else {
                messages::ShowMessage(error_, &dialog);
                error_.clear();  // the preview itself still prints
            }
        });
    }
    // Blocks until the dialog is closed, which keeps the local printer and the captured references
    // valid while it is in use.
    dialog.exec();
    return true;
}

#include "Report.moc"

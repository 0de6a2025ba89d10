/*
 * Turns an XML template and a set of rows into pages for a printer, a preview or a PDF.
 * TemplateReader checks the template and its placeholders once, so later expansion can ignore
 * errors. Report holds the template, rows, columns and one cached Layout; whatever changes the
 * first three drops the cache, and PreparedLayout builds it again for the paper asked for. Layout
 * measures in CSS pixels and paints page by page, while Print scales the painter to the device. A
 * finished PDF then has its text maps rewritten, so that searching finds the usual characters.
 */
#include "Report.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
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
#include "LoadProgressWindow.h"
#include "Messages.h"
#include "Paths.h"
#include "TextRoutines.h"

namespace {

// Pages are laid out in CSS pixels (96 to the inch) and scaled to the printer when painted.
constexpr double kLayoutDpi = 96.0;
// A4's width of 210 mm becomes 210 / 25.4 * 96, about 793.7 pixels.
double MmToPx(double mm) { return mm / 25.4 * kLayoutDpi; }

// --- placeholders -------------------------------------------------------------------------------

struct Placeholder {
    // Field and Barcode carry a column name and Static the name of a text; the other kinds leave
    // name empty. The format is filled in for Field alone.
    enum Kind { Field, Barcode, Static, Page, Pages, Today } kind = Field;
    QString name;
    ReportFormat format = ReportFormat::Auto;
};

// An unknown name leaves *format as it was. The names are case sensitive, and an empty one is
// unknown too, so {{x:}} is refused.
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

bool ParsePlaceholder(const QString& inner, Placeholder* out, QString* reason) {
    // The bare words page, pages and today are tested first and hide columns of the same name;
    // {{page:auto}} still reaches such a column, because with a colon the word is read as a field.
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
    // The first colon divides the text: {{余额:money}} is the field 余额 shown as money, while
    // {{barcode:a:b}} names the column "a:b". A plain field therefore cannot have a colon in its
    // name.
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
    if (colon >= 0 && !FormatOfName(tail, &out->format)) {
        *reason = QStringLiteral("占位符 {{%1}} 的格式不认识").arg(inner);
        return false;
    }
    return true;
}

// Replaces every {{…}} by what make gives for it; false with the reason at an unclosed or unknown one.
bool ExpandPlaceholders(const QString& text, const std::function<QString(const Placeholder&)>& make,
                        QString* out, QString* reason) {
    // The text is gathered here and handed over at the very end, so a failure leaves *out
    // untouched. The callback runs in text order, and several callers use it just to collect names
    // and throw the text away.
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
        if (strayClose >= 0 && strayClose < open) {
            *reason = QStringLiteral("多余的 }}");
            return false;
        }
        const qsizetype close = text.indexOf(QStringLiteral("}}"), open + 2);
        // A second {{ before the next }} means that the first was not closed: "{{a {{b}}" is
        // refused instead of being read as a placeholder called "a {{b".
        const qsizetype nested = text.indexOf(QStringLiteral("{{"), open + 2);
        if (close < 0 || (nested >= 0 && nested < close)) {
            *reason = QStringLiteral("占位符 {{ 没有结束");
            return false;
        }
        Placeholder placeholder;
        // For "{{x}}" open is 0 and close is 3, so one character is taken from position 2.
        if (!ParsePlaceholder(text.mid(open + 2, close - open - 2), &placeholder, reason)) return false;
        result += QStringView(text).mid(from, open - from);
        result += make(placeholder);
        from = close + 2;
    }
    *out = result;
    return true;
}

QString HtmlText(const QString& text) {
    // Escaping has to come first; the other way round the <br/> tags would be escaped themselves
    // and printed as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
}

// --- barcodes inside documents ------------------------------------------------------------------

constexpr int kBarcodeObjectType = QTextFormat::UserObject + 128;
// The value and the size travel on the character format, since that is what Qt hands to the
// object's size and paint calls.
constexpr int kBarcodeTextProperty = QTextFormat::UserProperty + 128;
constexpr int kBarcodeSizeProperty = QTextFormat::UserProperty + 129;
const QString kBarcodeScheme = QStringLiteral("corvanta-barcode:");

// Paints a barcode where the document placed it, as bars rather than an image, so it stays sharp.
class BarcodeTextObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

  public:
    // The size was settled when the card's HTML was made, so the text around the barcode wraps
    // with the room it will really take.
    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        return format.property(kBarcodeSizeProperty).toSizeF();
    }
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                    const QTextFormat& format) override {
        PaintBarcode(*painter, rect, EncodeCode128(format.property(kBarcodeTextProperty).toString()));
    }
};

BarcodeTextObject* BarcodeHandler() {
    // The document layouts keep a pointer to the handler and do not own it. It has no state, so
    // one static instance serves every document and outlives those the reports make.
    static BarcodeTextObject handler;
    return &handler;
}

// The barcodes were written as <img src="corvanta-barcode:N">; each becomes a barcode object.
void ReplaceBarcodeImages(QTextDocument& document, const QStringList& values, const QList<QSizeF>& sizes) {
    // The positions are collected first and changed in a second loop, because inserting text while
    // walking the blocks would disturb the iterators.
    QList<QPair<int, int>> found;  // position, value index
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            if (!name.startsWith(kBarcodeScheme)) continue;
            bool ok = false;
            const int index = name.mid(kBarcodeScheme.size()).toInt(&ok);
            if (!ok || index < 0 || index >= values.size()) continue;
            // Neighbouring characters of equal format form one fragment, so a fragment may be
            // longer than one; each of its characters is an image of its own.
            for (int i = 0; i < fragment.length(); ++i) found.append({fragment.position() + i, index});
        }
    }
    QTextCursor cursor(&document);
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + 1, QTextCursor::KeepAnchor);
        // Starts from the image's own format and adds the object type, so the remaining character
        // properties are kept. One character replaces one character, which leaves the other
        // positions in found valid.
        QTextCharFormat format = cursor.charFormat();
        format.setObjectType(kBarcodeObjectType);
        format.setProperty(kBarcodeTextProperty, values[it->second]);
        format.setProperty(kBarcodeSizeProperty, sizes[it->second]);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }
}

const QPaintDevice* LayoutDevice() {
    // A one-pixel image that serves as a source of font metrics. At 96 dots to the inch it needs
    // 96 / 0.0254, rounded to 3780 dots per metre. Measuring against it makes line breaks
    // independent of the screen and the printer in use.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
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
    font.setPointSizeF(10.0);
    return font;
}

// A document laid out for the report's pages; barcodes as objects.
std::unique_ptr<QTextDocument> MakeDocument(const QString& html, double width,
                                            const QStringList& barcodes = {},
                                            const QList<QSizeF>& barcodeSizes = {}) {
    auto document = std::make_unique<QTextDocument>();
    // The layout reads metrics from the device and does not paint on it; the cast is there because
    // setPaintDevice takes a non-const pointer. It is set before the HTML so that text is measured
    // at 96 dpi from the start.
    document->documentLayout()->setPaintDevice(const_cast<QPaintDevice*>(LayoutDevice()));
    document->documentLayout()->registerHandler(kBarcodeObjectType, BarcodeHandler());
    // Qt's default margin would push the content in from the edge and add to each measured height.
    document->setDocumentMargin(0);
    document->setDefaultFont(ReportFont());
    document->setHtml(html);
    if (!barcodes.isEmpty()) ReplaceBarcodeImages(*document, barcodes, barcodeSizes);
    // Fixes the wrapping width; from here on size().height() is the height the callers reserve on
    // the page.
    document->setTextWidth(width);
    return document;
}

// --- values -------------------------------------------------------------------------------------

bool IsDateType(int type) { return type == FieldTypes::Date || type == FieldTypes::DateTime; }

// Takes date values as they are, a plain date as midnight, and text when ParseStoredMoment can
// read it. Anything else gives an invalid moment, which ReportValueText answers with the raw text.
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

// A format written in the template wins over the column type. Without one, currency columns print
// as money and date columns with their time, which ReportValueText drops at midnight.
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

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3. From 1e15 upwards the
// text takes exponent form.
QString NumberText(double number) { return QString::number(number, 'g', 15); }

// --- template reading ---------------------------------------------------------------------------

bool ParsePageSize(const QString& text, QPageSize::PageSizeId* id) {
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

// Reads one template from front to back. Each Read method for an element starts on its start tag
// and leaves the stream on its end tag, which the loops rely on to find the next sibling. A method
// that returns false has recorded the reason through Fail, so its caller just passes false on. An
// object serves for one Read, as the stream is not rewound.
class TemplateReader {
  public:
    TemplateReader(const QByteArray& content, const QString& path) : xml_(content) { report_.path = path; }

    ReportTemplateResult Read() {
        ReportTemplateResult result;
        // The sections are checked after the whole document was read, since a section may name a
        // static text that stands further down in the file.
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
        // Keeps the first reason, because what fails afterwards tends to follow from it. The
        // result is false in all cases, so a caller can write "return Fail(...)".
        if (reason_.isEmpty()) {
            reason_ = xml_.lineNumber() > 0
                          ? QStringLiteral("第 %1 行：%2").arg(xml_.lineNumber()).arg(reason)
                          : reason;
        }
        return false;
    }

    bool CheckAttributes(const QStringList& allowed, const QStringList& required = {}) {
        for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
            // An unknown attribute is an error, so that a misspelled one is reported instead of
            // silently leaving the default in force.
            if (!allowed.contains(attribute.name().toString()))
                return Fail(QStringLiteral("<%1> 不认识属性 %2").arg(xml_.name(), attribute.name()));
        }
        for (const QString& name : required) {
            if (!xml_.attributes().hasAttribute(name))
                return Fail(QStringLiteral("<%1> 缺少属性 %2").arg(xml_.name(), name));
        }
        return true;
    }

    QString Attribute(const QString& name) const {
        return xml_.attributes().value(name).toString().trimmed();
    }

    bool Number(const QString& name, double low, double high, double* value) {
        // A missing attribute leaves *value alone, so the default already in it stands. An
        // attribute that is present but empty is refused, because it does not convert to a number.
        if (!xml_.attributes().hasAttribute(name)) return true;
        bool ok = false;
        const double number = Attribute(name).toDouble(&ok);
        if (!ok || !std::isfinite(number) || number < low || number > high)
            return Fail(QStringLiteral("<%1> 的 %2 不是 %3 到 %4 之间的数")
                            .arg(xml_.name(), name)
                            .arg(low)
                            .arg(high));
        *value = number;
        return true;
    }

    bool YesNo(const QString& name, bool* value) {
        // As with Number, a missing attribute keeps the default. The two words are matched
        // exactly, so "Yes" or "1" is refused.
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
        QStringList seen;
        while (xml_.readNextStartElement()) {
            const QString name = xml_.name().toString();
            // Static texts may come many times and are told apart by name in ReadStatic; any other
            // element may stand once.
            if (name != u"static" && seen.contains(name))
                return Fail(QStringLiteral("<%1> 出现了两次").arg(name));
            seen.append(name);
            bool ok = false;
            // The branches also test the kind, so an element of the other kind, such as <columns>
            // in a card template, falls through to the last branch and is refused as unknown.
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
                return Fail(QStringLiteral("不认识的元素 <%1>").arg(name));
            }
            if (!ok) return false;
        }
        // readNextStartElement returns false at the closing tag as well as on broken XML, so the
        // error has to be asked for once the loop has ended.
        if (xml_.hasError()) return Fail(xml_.errorString());
        // Nothing may follow the root element.
        while (!xml_.atEnd()) {
            xml_.readNext();
            // Blank space and comments after </report> are let through; another element or text is
            // not.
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
        // Tested for presence first, so a template without a size keeps the default paper, while
        // size="" is refused.
        if (xml_.attributes().hasAttribute(QStringLiteral("size")) &&
            !ParsePageSize(Attribute(QStringLiteral("size")), &report_.pageSize))
            return Fail(QStringLiteral("不认识的纸张 %1").arg(Attribute(QStringLiteral("size"))));
        const QString orientation = Attribute(QStringLiteral("orientation"));
        if (orientation == u"landscape")
            report_.orientation = QPageLayout::Landscape;
        else if (orientation.isEmpty() || orientation == u"portrait")
            report_.orientation = QPageLayout::Portrait;
        else
            return Fail(QStringLiteral("orientation 只能是 portrait 或 landscape"));
        if (xml_.attributes().hasAttribute(QStringLiteral("margins"))) {
            const QStringList parts = Attribute(QStringLiteral("margins")).split(u' ', Qt::SkipEmptyParts);
            QVector<double> values;
            for (const QString& part : parts) {
                bool ok = false;
                const double value = part.toDouble(&ok);
                if (!ok || value < 0 || value > 60)
                    return Fail(QStringLiteral("margins 不是 0 到 60 之间的毫米数"));
                values.append(value);
            }
            // One number stands for all four sides. Two or three numbers fall through to the error
            // below.
            if (values.size() == 1) values = {values[0], values[0], values[0], values[0]};
            if (values.size() != 4) return Fail(QStringLiteral("margins 要写一个或四个数（上 右 下 左）"));
            // The template writes top, right, bottom, left, but QMarginsF takes left, top, right,
            // bottom: "10 15 20 25" becomes QMarginsF(25, 10, 15, 20).
            report_.marginsMm = QMarginsF(values[3], values[0], values[1], values[2]);
        }
        // Besides refusing content, this moves the stream to the end tag, which ReadDocument needs
        // before it looks for the next element.
        return EmptyElement();
    }

    bool ReadCards() {
        if (!CheckAttributes({QStringLiteral("columns"), QStringLiteral("rows"), QStringLiteral("spacing"),
                              QStringLiteral("border")}))
            return false;
        // Read as doubles because Number is shared; a value such as 2.5 passes the range and is
        // caught below. The lower bound of 1 matters later, when the page count is divided by
        // columns * rows.
        double columns = 1, rows = 1;
        if (!Number(QStringLiteral("columns"), 1, 10, &columns) ||
            !Number(QStringLiteral("rows"), 1, 20, &rows) ||
            !Number(QStringLiteral("spacing"), 0, 50, &report_.cardSpacingMm) ||
            !YesNo(QStringLiteral("border"), &report_.cardBorder))
            return false;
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
        const QString name = Attribute(QStringLiteral("name"));
        if (name.isEmpty()) return Fail(QStringLiteral("<static> 的 name 是空的"));
        // ReadDocument exempts <static> from its test for repeated elements, so the same name
        // given twice has to be caught here.
        if (report_.staticNames.contains(name))
            return Fail(QStringLiteral("静态文本 %1 出现了两次").arg(name));
        QString text;
        // The attributes are gone once the stream moves on, so the name was copied out before the
        // text is read.
        if (!ReadText(&text)) return false;
        report_.staticNames.append(name);
        report_.staticTexts.insert(name, text.trimmed());
        return true;
    }

    bool ReadSection(QString* html) {
        if (!CheckAttributes({})) return false;
        return ReadText(html);
    }

    bool ReadColumns() {
        if (!CheckAttributes({QStringLiteral("number")})) return false;
        // A title here adds a running number column at the left of the list; without it the list
        // has none.
        report_.numberTitle = Attribute(QStringLiteral("number"));
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"column") return Fail(QStringLiteral("<columns> 里只能有 <column>"));
            if (!CheckAttributes({QStringLiteral("title"), QStringLiteral("field"), QStringLiteral("format"),
                                  QStringLiteral("width"), QStringLiteral("total")},
                                 {QStringLiteral("field")}))
                return false;
            ReportColumn column;
            column.field = Attribute(QStringLiteral("field"));
            // No title attribute means that the field name heads the column, while title="" gives
            // an empty heading.
            column.title = xml_.attributes().hasAttribute(QStringLiteral("title"))
                               ? Attribute(QStringLiteral("title"))
                               : column.field;
            if (column.field.isEmpty()) return Fail(QStringLiteral("<column> 的 field 是空的"));
            if (xml_.attributes().hasAttribute(QStringLiteral("format")) &&
                !FormatOfName(Attribute(QStringLiteral("format")), &column.format))
                return Fail(QStringLiteral("不认识的格式 %1").arg(Attribute(QStringLiteral("format"))));
            // A width is a share of the free room and not a length. With 0, SetWidths takes the
            // share from the column's own texts.
            if (!Number(QStringLiteral("width"), 0, 1000, &column.width) ||
                !YesNo(QStringLiteral("total"), &column.total) || !EmptyElement())
                return false;
            report_.columns.append(column);
        }
        return !xml_.hasError() || Fail(xml_.errorString());
    }

    bool ReadText(QString* text) {
        *text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) return Fail(xml_.errorString());
        return true;
    }

    bool EmptyElement() {
        QString text;
        if (!ReadText(&text)) return false;
        if (!text.trimmed().isEmpty()) return Fail(QStringLiteral("元素里不应有文字"));
        return true;
    }

    // Every placeholder must be understood and stand in a section where it has a value.
    bool CheckSections() {
        // Says for each section which placeholders have a value there. The list's header and
        // footer are laid out once, before the pages are counted, and so cannot show page numbers.
        // Fields need a current row, which just the card detail has.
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
            const auto check = [&](const Placeholder& p) {
                // Notes the first problem and goes on; the empty strings returned do not matter,
                // as the expanded text is thrown away.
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
            if (!ExpandPlaceholders(*section.html, check, &expanded, &reason))
                return Fail(QStringLiteral("<%1>：%2").arg(QLatin1String(section.name), reason));
            if (!problem.isEmpty())
                return Fail(QStringLiteral("<%1>：%2").arg(QLatin1String(section.name), problem));
        }
        for (const QString& text : report_.staticTexts) {
            // Static texts are put into a section as they are and not expanded again, so a
            // placeholder in one would be printed literally.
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
    return ProgramFile(QStringLiteral("report/") + baseName + QStringLiteral(".grf"));
}

ReportTemplateResult ParseReportTemplate(const QByteArray& content, const QString& path) {
    return TemplateReader(content, path).Read();
}

ReportTemplateResult LoadReportTemplate(const QString& path) {
    // The form with the platform's separators goes into messages and into the template's path; the
    // file itself is opened by the path given.
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // Asked before opening, so that an absent file gets a message of its own. A folder of that
    // name counts as absent as well.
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

QVariant ReportRows::Value(int row, const QString& field) const {
    const int index = FieldIndex(field);
    // An unknown field, a row out of range or a short row gives an invalid value, which
    // ReportValueText prints as nothing.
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
    // Starts at the first row wherever the record set stood, and leaves it at the end and still
    // open; closing it is up to the caller.
    for (recordset.MoveFirst(); !recordset.AtEnd(); recordset.MoveNext()) {
        QVector<QVariant> row(fields);
        for (int f = 0; f < fields; ++f) {
            // A null stays an invalid QVariant, so it prints as empty and not as 0.
            if (recordset.IsNull(f)) continue;
            row[f] = IsDateType(rows.types[f]) ? QVariant(recordset.ReadDate(f)) : recordset.ReadValue(f);
        }
        rows.values.append(row);
    }
    return rows;
}

void ReportRows::OrderByKeys(const QString& keyField, const QStringList& keys) {
    // Sorts and filters at once: rows whose key is not listed are dropped, and a key listed twice
    // brings its rows twice, which prints a card in two copies. A field that is not there leaves
    // no rows.
    const int index = FieldIndex(keyField);
    QMultiHash<QString, int> rowsOfKey;
    if (index >= 0) {
        // Inserted from the last row to the first: with rows 3 and 7 under one key, 7 goes in
        // before 3, and values() then gives 3, 7.
        for (int r = int(values.size()) - 1; r >= 0; --r) rowsOfKey.insert(values[r][index].toString(), r);
    }
    QVector<QVector<QVariant>> ordered;
    for (const QString& key : keys) {
        // values() of a multi-hash gives the latest insertion first: the rows in their own order.
        for (int r : rowsOfKey.values(key)) ordered.append(values[r]);
    }
    values = ordered;
}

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

QString ReportValueText(const QVariant& value, int fieldType, ReportFormat format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (EffectiveFormat(format, fieldType)) {
        case ReportFormat::Money:
            return FormatMoneyText(NumberOf(value));
        case ReportFormat::Date:
        case ReportFormat::DateTime: {
            const QDateTime moment = MomentOf(value);
            // A date text that cannot be read is printed as stored, so that it stays visible on
            // the page.
            if (!moment.isValid()) return value.toString();
            // A moment before the year 1900 prints as empty.
            if (moment.date().year() < 1900) return {};
            // Looks at the format asked for, not the effective one: a date column left on auto
            // arrives here as DateTime and shows its time unless that is midnight.
            const bool dateOnly = format == ReportFormat::Date || moment.time() == QTime(0, 0);
            return FormatDateText(moment, dateOnly);
        }
        case ReportFormat::Number:
            return NumberText(NumberOf(value));
        case ReportFormat::Text:
        case ReportFormat::Auto:
            break;
    }
    // QVariant::toString would give the shortest exact form, 0.30000000000000004 for 0.1 + 0.2, so
    // floating values take the same path as the number format.
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return NumberText(value.toDouble());
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return value.toString();
}

// --- layout and painting ------------------------------------------------------------------------

namespace {

// Values as they go into a text layout: line breaks become the layout's own.
QString LayoutText(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char('\r'));
    // QTextLayout does not break lines at '\n'; it needs the Unicode line separator. Dropping '\r'
    // first makes a Windows line end count as one break.
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

// Lays the text out in lines of the given width, lineHeight apart, their baselines at baseline below
// each line's top (Latin and Chinese faces differ in ascent); the lines it took.
int LayOutLines(QTextLayout& layout, double width, double lineHeight, bool wraps, Qt::Alignment alignment,
                double baseline = 0) {
    QTextOption option(alignment);
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Moves each line down by what its ascent lacks: with a baseline of 14, a line of ascent
        // 12 starts 2 pixels lower, so cells in different faces stand level. Without a baseline,
        // as when lines are just counted, nothing is moved.
        line.setPosition(QPointF(0, lines * lineHeight + (baseline > 0 ? baseline - line.ascent() : 0)));
        ++lines;
    }
    layout.endLayout();
    // At least one, so that an empty text still gives its row a height.
    return qMax(1, lines);
}

bool IsNumericType(int type) {
    switch (type) {
        case FieldTypes::SmallInt:
        case FieldTypes::Integer:
        case FieldTypes::Single:
        case FieldTypes::Double:
        case FieldTypes::Currency:
        case FieldTypes::BigInt:
        case FieldTypes::Numeric:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The pages of one report on one paper size, in layout pixels. A list is measured row by row and its
// rows are placed on pages whole; cards go a fixed number to the page.
class Report::Layout {
  public:
    Layout(const ReportTemplate& report, const ReportRows& rows, const QList<ReportColumn>& columns,
           const QSizeF& paperMm, const Report::Progress& progress)
        : report_(report), rows_(rows), columns_(columns), paperMm_(paperMm) {
        const QMarginsF& m = report.marginsMm;
        printable_ = QRectF(MmToPx(m.left()), MmToPx(m.top()), MmToPx(paperMm.width() - m.left() - m.right()),
                            MmToPx(paperMm.height() - m.top() - m.bottom()));
        const double gap = MmToPx(2);
        // Measured once with page 1 of 1, and the result is reserved on every page. body_ is thus
        // the same for all pages, which LayOutList and PaintCards rely on.
        headerHeight_ =
            report.pageHeader.isEmpty() ? 0 : PageSection(report.pageHeader, 1, 1)->size().height() + gap;
        footerHeight_ =
            report.pageFooter.isEmpty() ? 0 : PageSection(report.pageFooter, 1, 1)->size().height() + gap;
        body_ = printable_.adjusted(0, headerHeight_, 0, -footerHeight_);
        if (report.kind == ReportTemplate::Kind::List) {
            complete_ = LayOutList(progress);
        } else {
            const int perPage = report.cardColumns * report.cardRows;
            // Rounds up: 25 cards at 10 to the page give (25 + 9) / 10 = 3 pages. Without rows
            // there is still one page, so headers and footers print.
            pages_ = qMax(1, (rows.Count() + perPage - 1) / perPage);
            complete_ = true;
        }
    }

    bool Complete() const { return complete_; }
    QSizeF PaperMm() const { return paperMm_; }
    int PageCount() const { return pages_; }

    // page counts from 0, while the sections show page + 1. The painter must already be scaled to
    // layout pixels, as Print does.
    void PaintPage(QPainter& painter, int page) {
        if (!report_.pageHeader.isEmpty()) {
            painter.save();
            painter.translate(printable_.topLeft());
            PageSection(report_.pageHeader, page + 1, pages_)->drawContents(&painter);
            painter.restore();
        }
        if (!report_.pageFooter.isEmpty()) {
            painter.save();
            // footerHeight_ includes the 2 mm gap towards the body; adding it back puts the
            // footer's lower edge on the bottom margin.
            painter.translate(printable_.left(), printable_.bottom() - footerHeight_ + MmToPx(2));
            PageSection(report_.pageFooter, page + 1, pages_)->drawContents(&painter);
            painter.restore();
        }
        if (report_.kind == ReportTemplate::Kind::List)
            PaintListPage(painter, page);
        else
            PaintCards(painter, page);
    }

  private:
    QString Common(const Placeholder& p, int page, int pages) const {
        switch (p.kind) {
            case Placeholder::Static:
                return HtmlText(report_.staticTexts.value(p.name));
            case Placeholder::Page:
                return QString::number(page);
            case Placeholder::Pages:
                return QString::number(pages);
            case Placeholder::Today:
                // Today is the date at the moment of expansion: page sections take it when
                // painted, a list's header and footer when laid out.
                return FormatDateText(QDateTime(CurrentDate(), QTime(0, 0)), true);
            // Fields and barcodes end here and give nothing; CheckSections keeps them out of the
            // sections that depend on this method alone.
            default:
                return {};
        }
    }

    QString Expand(const QString& html, const std::function<QString(const Placeholder&)>& make) const {
        QString out, reason;
        ExpandPlaceholders(html, make, &out, &reason);  // checked when the template was read
        return out;
    }

    std::unique_ptr<QTextDocument> PageSection(const QString& html, int page, int pages) const {
        // A new document for each call, because the page numbers are part of its text.
        return MakeDocument(Expand(html, [&](const Placeholder& p) { return Common(p, page, pages); }),
                            printable_.width());
    }

    // --- lists ---

    struct ListColumn {
        int field = -1;  // -1: the running number
        int type = 0;
        ReportFormat format = ReportFormat::Auto;
        bool wraps = true;
        Qt::Alignment alignment = Qt::AlignLeft;
        double x = 0;
        double width = 0;
    };
    // The rows run from first up to, but not including, end. Both equal marks a page without rows,
    // which may still hold the totals or the footer.
    struct ListPage {
        int first = 0;
        int end = 0;
        bool table = true;  // the column titles head the page
        bool header = false;
        bool totals = false;
        bool footer = false;
    };

    const QString& CellText(int row, int column) const {
        // The cells lie row after row in one list: with 3 columns, row 2 and column 1 is entry 7.
        // The cast keeps the product from overflowing an int in a long list.
        return texts_[qsizetype(row) * table_.size() + column];
    }

    // The height of a line holding both faces; baseline, where its baseline falls.
    double LineHeightOf(const QFont& font, double* baseline) const {
        // The sample mixes a Chinese character with Latin letters and a digit, so that the heights
        // of both faces enter the line.
        QTextLayout probe(QStringLiteral("国Ag0"), font, const_cast<QPaintDevice*>(LayoutDevice()));
        probe.beginLayout();
        QTextLine line = probe.createLine();
        // Wide enough to keep the sample on one line whatever the font.
        line.setLineWidth(1e6);
        probe.endLayout();
        *baseline = qMax(*baseline, line.ascent());
        return std::ceil(qMax(line.height(), QFontMetricsF(font, LayoutDevice()).lineSpacing()));
    }

    // Lines the text takes in a cell of the column.
    int Lines(const QString& text, const QFont& font, const ListColumn& column) const {
        const double width = column.width - 2 * padding_;
        if (text.isEmpty()) return 1;
        // A shortcut for the common case: a text that fits, or one in a column that does not wrap,
        // takes one line and needs no QTextLayout. Every cell of the list passes here, so this
        // decides how long a layout takes.
        if (!text.contains(QLatin1Char('\n')) &&
            (!column.wraps || QFontMetricsF(font, LayoutDevice()).horizontalAdvance(text) <= width))
            return 1;
        QTextLayout layout(LayoutText(text), font, const_cast<QPaintDevice*>(LayoutDevice()));
        // The line height of 1 is a dummy, as just the number of lines is wanted.
        return LayOutLines(layout, width, 1, column.wraps, column.alignment);
    }

    double RowHeight(const QStringList& texts, const QFont& font) const {
        int lines = 1;
        // The cell with the most lines sets the row's height: two lines of 16 pixels with a
        // padding of 3 give 2 * 16 + 6 = 38. texts must have one entry for each table column, in
        // the same order.
        for (int c = 0; c < table_.size(); ++c) lines = qMax(lines, Lines(texts[c], font, table_[c]));
        return lines * lineHeight_ + 2 * padding_;
    }

    void SetUpColumns() {
        cellFont_ = ReportFont();
        cellFont_.setPointSizeF(9.0);
        headFont_ = cellFont_;
        headFont_.setBold(true);
        // Headings and cells share one line height and one baseline; each call can only raise
        // baseline_, so after both it fits the larger font.
        lineHeight_ = qMax(LineHeightOf(cellFont_, &baseline_), LineHeightOf(headFont_, &baseline_));
        // The number column goes in first, which shifts the template's columns by one against
        // table_. That is the offset subtracted wherever columns_ is read by table index.
        if (!report_.numberTitle.isEmpty()) {
            ListColumn number;
            number.wraps = false;
            number.alignment = Qt::AlignHCenter;
            table_.append(number);
            titles_.append(report_.numberTitle);
        }
        for (const ReportColumn& column : columns_) {
            ListColumn c;
            // CheckFields has refused unknown fields before a layout is built. Otherwise the -1
            // would make the column pass for the running number.
            c.field = rows_.FieldIndex(column.field);
            c.type = c.field >= 0 && c.field < rows_.types.size() ? rows_.types[c.field] : 0;
            c.format = EffectiveFormat(column.format, c.type);
            // Works on the effective format, so an integer column the template declares as text is
            // aligned left and may wrap.
            const bool numeric = c.format == ReportFormat::Money || c.format == ReportFormat::Number ||
                                 (c.format == ReportFormat::Auto && IsNumericType(c.type));
            // Numbers, money and moments are read whole: they never wrap.
            c.wraps = !numeric && c.format != ReportFormat::Date && c.format != ReportFormat::DateTime;
            c.alignment = numeric ? Qt::AlignRight : Qt::AlignLeft;
            table_.append(c);
            titles_.append(column.title);
        }
    }

    // The widths: a column that never wraps is as wide as its widest text, the others share the rest
    // by the template's shares (or by what their texts need).
    void SetWidths(const QVector<double>& widest) {
        const double total = body_.width();
        double fixed = 0;
        QVector<double> shares(table_.size(), 0.0);
        double shareSum = 0;
        int offset = report_.numberTitle.isEmpty() ? 0 : 1;
        for (int c = 0; c < table_.size(); ++c) {
            if (!table_[c].wraps) {
                // Rounding up and one spare pixel keep the widest text from being cut or wrapped
                // through rounding.
                table_[c].width = std::ceil(widest[c] + 2 * padding_ + 1);
                fixed += table_[c].width;
            } else {
                const double given = columns_[c - offset].width;
                // A share taken from the texts is held between 30 and 240 pixels, so one long
                // remark cannot starve the other columns and an empty column does not shrink to
                // nothing.
                shares[c] = given > 0 ? given : qBound(30.0, widest[c], 240.0);
                shareSum += shares[c];
            }
        }
        const double rest = total - fixed;
        // Below two Chinese characters and the padding, a wrapping column would be unreadable; if
        // the average room left for each falls under this, the widths are scaled instead.
        const double minimum =
            2 * padding_ + QFontMetricsF(headFont_, LayoutDevice()).horizontalAdvance(u'国') * 2;
        if (shareSum > 0 && rest >= minimum * std::count_if(table_.begin(), table_.end(),
                                                            [](const ListColumn& c) { return c.wraps; })) {
            // With 300 pixels left and shares of 1 and 2, the columns get 100 and 200.
            for (int c = 0; c < table_.size(); ++c)
                if (table_[c].wraps) table_[c].width = rest * shares[c] / shareSum;
        } else {
            // Too many columns for the paper: every column gives up the same part of its width.
            double wanted = fixed;
            for (int c = 0; c < table_.size(); ++c)
                if (table_[c].wraps) {
                    table_[c].width = qMax(minimum, shares[c]);
                    wanted += table_[c].width;
                }
            // Works both ways. Widths of 1000 on a body of 700 are multiplied by 0.7; a list whose
            // columns all have fixed widths of 350 in total also lands here and is stretched to
            // fill the page.
            for (ListColumn& c : table_) c.width *= total / wanted;
            // A number may no longer fit its narrowed column, so from here on it has to wrap or it
            // would run over the border.
            for (ListColumn& c : table_) c.wraps = true;
        }
        double x = 0;
        for (ListColumn& c : table_) {
            // The left edge of each column relative to the body, summed up once so that painting
            // need not add widths.
            c.x = x;
            x += c.width;
        }
    }

    bool LayOutList(const Report::Progress& progress) {
        // Works in two passes over the rows: the first makes the texts, the widest widths and the
        // totals, the second the row heights and page breaks. They cannot be one, because a height
        // depends on the final widths and those depend on every text. A false result means that
        // progress asked to stop; PreparedLayout then discards the half-built layout.
        SetUpColumns();
        const int count = rows_.Count();
        const int columns = int(table_.size());
        const bool number = !report_.numberTitle.isEmpty();
        const int offset = number ? 1 : 0;
        const QFontMetricsF cellMetrics(cellFont_, LayoutDevice());
        const QFontMetricsF headMetrics(headFont_, LayoutDevice());
        QVector<double> widest(columns, 0.0);
        // The titles set the lower limit, so a heading over narrow values still fits its column.
        for (int c = 0; c < columns; ++c) widest[c] = headMetrics.horizontalAdvance(titles_[c]);

        // The texts, once; the widest of each column; the totals, exact to the cent for money.
        texts_.resize(qsizetype(count) * columns);
        QVector<qint64> exact(columns, 0);
        QVector<double> real(columns, 0.0);
        for (int r = 0; r < count; ++r) {
            // Asked every 500 rows, since each call may repaint a window. The total is twice the
            // row count because both passes report: with 1000 rows the calls give 0, 500, 1000 and
            // 1500 of 2000.
            if (progress && r % 500 == 0 && !progress(r, 2 * count)) return false;
            for (int c = 0; c < columns; ++c) {
                const ListColumn& column = table_[c];
                QString& text = texts_[qsizetype(r) * columns + c];
                if (column.field < 0) {
                    text = QString::number(r + 1);
                } else {
                    const QVariant& value = rows_.values[r][column.field];
                    text = ReportValueText(value, column.type, columns_[c - offset].format);
                    if (columns_[c - offset].total) {
                        // Money is added up in whole ten-thousandths, so the cents come out exact:
                        // ten times 0.10 is 10 * 1000 = 10000, printed as 1. Adding doubles would
                        // gather rounding errors over a long list.
                        if (column.format == ReportFormat::Money)
                            exact[c] += std::llround(NumberOf(value) * 10000.0);
                        else
                            real[c] += NumberOf(value);
                    }
                }
                if (!column.wraps)
                    widest[c] = qMax(widest[c], cellMetrics.horizontalAdvance(text));
                else if (text.size() < 60)
                    widest[c] = qMax(widest[c], cellMetrics.horizontalAdvance(text));
            }
        }
        // A totals row only under rows, as in the lists on screen.
        bool anyTotal = false;
        for (const ReportColumn& column : columns_) anyTotal = anyTotal || column.total;
        if (anyTotal && count > 0) {
            bool labelled = false;
            for (int c = 0; c < columns; ++c) {
                QString text;
                // The number column carries the label when there is one; otherwise the first
                // column without a total does, provided no total stands to its left.
                if (c < offset) {
                    text = QStringLiteral("合计");
                } else if (columns_[c - offset].total) {
                    text = table_[c].format == ReportFormat::Money
                               ? FormatMoneyText(double(exact[c]) / 10000.0)
                               : NumberText(real[c]);
                } else if (!labelled) {
                    text = QStringLiteral("合计");
                }
                labelled = labelled || !text.isEmpty();
                totals_.append(text);
                // Totals are set in bold and are often longer than the amounts above, so a column
                // that does not wrap must be widened for them too.
                if (!table_[c].wraps) widest[c] = qMax(widest[c], headMetrics.horizontalAdvance(text));
            }
        }
        // Has to come after the titles, cells and totals were measured, and before the first
        // RowHeight, which wraps the texts at these widths.
        SetWidths(widest);

        const auto common = [&](const Placeholder& p) { return Common(p, 0, 0); };
        const double gap = MmToPx(1.5);
        if (!report_.header.trimmed().isEmpty()) {
            // Laid out once and kept, since the header appears on the first page alone and its
            // height is needed for the first page break.
            listHeader_ = MakeDocument(Expand(report_.header, common), body_.width());
            listHeaderHeight_ = listHeader_->size().height();
        }
        if (!report_.footer.trimmed().isEmpty()) {
            listFooter_ = MakeDocument(Expand(report_.footer, common), body_.width());
            // The gap above the footer is counted into its height here and added again as an
            // offset when the footer is painted.
            listFooterHeight_ = listFooter_->size().height() + gap;
        }
        titleHeight_ = RowHeight(titles_, headFont_);
        totalsHeight_ = totals_.isEmpty() ? 0 : RowHeight(totals_, headFont_);

        // Rows whole onto pages; a page holds at least one row however tall.
        const double height = body_.height();
        ListPage page;
        page.header = true;
        // y is the height used so far on the current page. The first page starts below the list
        // header and the titles, later ones below the titles.
        double y = listHeaderHeight_ + titleHeight_;
        rowHeights_.resize(count);
        QStringList texts;
        for (int r = 0; r < count; ++r) {
            if (progress && r % 500 == 0 && !progress(count + r, 2 * count)) return false;
            texts.clear();
            for (int c = 0; c < columns; ++c) texts.append(CellText(r, c));
            const double h = RowHeight(texts, cellFont_);
            rowHeights_[r] = float(h);
            // With a body of 100, titles of 20 and rows of 30, two rows bring y to 80; the third
            // would reach 110 and opens a new page. The second test lets a row taller than the
            // page stay on an empty page, where moving it on would change nothing.
            if (y + h > height && page.end > page.first) {
                listPages_.append(page);
                page = ListPage();
                page.first = page.end = r;
                y = titleHeight_;
            }
            y += h;
            page.end = r + 1;
        }
        if (!totals_.isEmpty()) {
            // Totals that do not fit move to a page of their own under the column titles. Its
            // first and end are both the row count, so no row is painted there.
            if (y + totalsHeight_ > height && page.end > page.first) {
                listPages_.append(page);
                page = ListPage();
                page.first = page.end = count;
                y = titleHeight_;
            }
            page.totals = true;
            y += totalsHeight_;
        }
        if (listFooter_) {
            // A footer that does not fit moves on as well, to a page without titles. Having totals
            // on the page counts as content here, because such a page may have no rows.
            if (y + listFooterHeight_ > height && (page.end > page.first || page.totals)) {
                listPages_.append(page);
                page = ListPage();
                page.first = page.end = count;
                page.table = false;
                y = 0;
            }
            page.footer = true;
        }
        listPages_.append(page);
        pages_ = int(listPages_.size());
        return true;
    }

    void PaintCell(QPainter& painter, const QRectF& cell, const QString& text, const QFont& font,
                   const ListColumn& column, Qt::Alignment alignment) const {
        // The border is drawn for an empty cell too, so the grid stays closed.
        painter.drawRect(cell);
        if (text.isEmpty()) return;
        QTextLayout layout(LayoutText(text), font, const_cast<QPaintDevice*>(LayoutDevice()));
        // Uses the same font, inner width and wrapping as Lines did, so the text takes just as
        // many lines as the row height allows for.
        LayOutLines(layout, cell.width() - 2 * padding_, lineHeight_, column.wraps, alignment, baseline_);
        layout.draw(&painter, cell.topLeft() + QPointF(padding_, padding_));
    }

    void PaintListRow(QPainter& painter, double y, double height, const std::function<QString(int)>& text,
                      const QFont& font, bool heading, const QColor& fill = {}) const {
        for (int c = 0; c < table_.size(); ++c) {
            const QRectF cell(body_.left() + table_[c].x, y, table_[c].width, height);
            // The fill comes before PaintCell, which draws the border; in the other order it would
            // cover half of the line.
            if (fill.isValid()) painter.fillRect(cell, fill);
            PaintCell(painter, cell, text(c), font, table_[c],
                      heading ? Qt::AlignHCenter : table_[c].alignment);
        }
    }

    void PaintListPage(QPainter& painter, int index) const {
        if (index < 0 || index >= listPages_.size()) return;
        const ListPage& page = listPages_[index];
        painter.save();
        painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.75));
        painter.setBrush(Qt::NoBrush);
        // From here y moves in the same steps as in LayOutList. A change in what is painted or in
        // its height must be made in both places, or rows run off the page.
        double y = body_.top();
        if (page.header && listHeader_) {
            painter.save();
            painter.translate(body_.left(), y);
            listHeader_->drawContents(&painter);
            painter.restore();
            y += listHeaderHeight_;
        }
        if (page.table) {
            PaintListRow(
                painter, y, titleHeight_, [&](int c) { return titles_[c]; }, headFont_, true,
                QColor(0xe8, 0xe8, 0xe8));
            y += titleHeight_;
            for (int r = page.first; r < page.end; ++r) {
                PaintListRow(
                    painter, y, rowHeights_[r], [&](int c) { return CellText(r, c); }, cellFont_, false);
                y += rowHeights_[r];
            }
            if (page.totals) {
                PaintListRow(
                    painter, y, totalsHeight_, [&](int c) { return totals_[c]; }, headFont_, false);
                y += totalsHeight_;
            }
        }
        if (page.footer && listFooter_) {
            painter.save();
            painter.translate(body_.left(), y + MmToPx(1.5));
            listFooter_->drawContents(&painter);
            painter.restore();
        }
        painter.restore();
    }

    // --- cards ---

    void PaintCards(QPainter& painter, int page) {
        const int columns = report_.cardColumns;
        const int rows = report_.cardRows;
        const double spacing = MmToPx(report_.cardSpacingMm);
        // Two columns on a body of 700 with a spacing of 20 give (700 - 20) / 2 = 340 each. The
        // size depends on the template and the paper, not on how many cards the page holds.
        const double width = (body_.width() - (columns - 1) * spacing) / columns;
        const double height = (body_.height() - (rows - 1) * spacing) / rows;
        const double padding = report_.cardBorder ? MmToPx(3) : 0;
        const int first = page * columns * rows;
        // Stops at the last row, so the final page may stay partly empty.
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
            auto card = FittedCard(first + i, inner.size());
            painter.save();
            painter.translate(inner.topLeft());
            // The rectangle clips what is still too tall once FittedCard has cut all it can, so a
            // card cannot run into its neighbour.
            card->drawContents(&painter, QRectF(0, 0, inner.width(), inner.height()));
            painter.restore();
        }
    }

    // The card's document within its size: while it is too tall, the longest value is cut short, so the
    // number and the whole barcode still print. Values the barcode carries are cut last.
    std::unique_ptr<QTextDocument> FittedCard(int row, const QSizeF& size) const {
        // The greatest length allowed for each shortened field. A field without an entry is
        // printed whole.
        QMap<QString, int> limits;
        QStringList barcodeFields, fields;
        QString out, reason;
        // This run just collects the names of the fields and barcodes; the text it builds is
        // dropped.
        ExpandPlaceholders(
            report_.detail,
            [&](const Placeholder& p) {
                if (p.kind == Placeholder::Barcode && !barcodeFields.contains(p.name))
                    barcodeFields.append(p.name);
                if (p.kind == Placeholder::Field && !fields.contains(p.name)) fields.append(p.name);
                return QString();
            },
            &out, &reason);
        std::unique_ptr<QTextDocument> card = CardDocument(row, size.width(), limits);
        // Forty rounds bound the work, as each one lays the card out again. The half pixel keeps a
        // mere rounding difference from costing a value its end.
        for (int attempt = 0; attempt < 40 && card->size().height() > size.height() + 0.5; ++attempt) {
            QString longest;
            // Starting at 1 means that a field already down to one character is not picked again;
            // when no longer one is left, the loop ends.
            int longestLength = 1;
            // The first pass looks at fields that no barcode shows, the second at the rest, and is
            // reached just when the first found nothing. What is cut is the printed text, not the
            // barcode itself.
            for (int pass = 0; pass < 2 && longest.isEmpty(); ++pass) {
                for (const QString& field : fields) {
                    if ((pass == 0) == barcodeFields.contains(field)) continue;
                    const int length =
                        limits.value(field, int(FieldText(row, field, ReportFormat::Auto).size()));
                    if (length > longestLength) {
                        longest = field;
                        longestLength = length;
                    }
                }
            }
            if (longest.isEmpty()) break;
            // Takes a quarter off at a time: 40 characters become 30, then 22, then 16. The next
            // round may well pick another field, so the loss is spread over the long ones.
            limits[longest] = longestLength * 3 / 4;
            card = CardDocument(row, size.width(), limits);
        }
        return card;
    }

    QString FieldText(int row, const QString& field, ReportFormat format) const {
        const int index = rows_.FieldIndex(field);
        return ReportValueText(rows_.Value(row, field), rows_.types.value(index), format);
    }

    std::unique_ptr<QTextDocument> CardDocument(int row, double width,
                                                const QMap<QString, int>& limits) const {
        QStringList barcodes;
        QList<QSizeF> sizes;
        const QString html = Expand(report_.detail, [&](const Placeholder& p) -> QString {
            if (p.kind == Placeholder::Field) {
                QString text = FieldText(row, p.name, p.format);
                const int limit = limits.value(p.name, -1);
                // The ellipsis counts towards the limit: with 30, the first 29 characters and the
                // sign are printed.
                if (limit >= 0 && text.size() > limit) text = text.left(qMax(0, limit - 1)) + QChar(0x2026);
                return HtmlText(text);
            }
            if (p.kind != Placeholder::Barcode) return Common(p, 0, 0);
            // Type 0 and the text format keep the value free of money or date formatting, so the
            // bars carry the stored characters. BarcodeFailures converts in the same way.
            const QString value = ReportValueText(rows_.Value(row, p.name), 0, ReportFormat::Text);
            const Barcode barcode = EncodeCode128(value);
            // A value that cannot be encoded gives its card a short text in place of the bars, and
            // the rest of the card prints as usual.
            if (!barcode.ok) return HtmlText(reporttexts::NoBarcodeOnCard);
            // The modules keep the template's width unless the card is narrower.
            const double barWidth = qMin(MmToPx(barcode.modules * report_.barcodeModuleMm), width);
            barcodes.append(value);
            sizes.append(QSizeF(barWidth, MmToPx(report_.barcodeHeightMm)));
            // The source holds the position in barcodes, not the value, so no character of the
            // value can upset the HTML. ReplaceBarcodeImages looks the value and size up by this
            // number.
            return QStringLiteral("<img src=\"%1%2\" width=\"%3\" height=\"%4\"/>")
                .arg(kBarcodeScheme)
                .arg(barcodes.size() - 1)
                .arg(barWidth)
                .arg(sizes.last().height());
        });
        return MakeDocument(html, width, barcodes, sizes);
    }

    // The template and the rows belong to the Report and are not copied. Changing them under a
    // living layout would leave its texts and row heights out of step, which is why the Report
    // resets layout_ before it changes either.
    const ReportTemplate& report_;
    const ReportRows& rows_;
    // A copy, because Report::Columns returns a temporary that is gone after the constructor.
    const QList<ReportColumn> columns_;
    QSizeF paperMm_;
    QRectF printable_;
    QRectF body_;
    double headerHeight_ = 0;
    double footerHeight_ = 0;
    int pages_ = 1;
    bool complete_ = false;

    QFont cellFont_;
    QFont headFont_;
    double lineHeight_ = 0;
    double baseline_ = 0;
    // The space between a cell's border and its text on all four sides; measuring and painting
    // both use it.
    double padding_ = 3;
    QVector<ListColumn> table_;
    QStringList titles_;
    QStringList totals_;
    QVector<QString> texts_;
    // Kept from the page breaking, so that painting a page need not measure its rows again.
    QVector<float> rowHeights_;
    double titleHeight_ = 0;
    double totalsHeight_ = 0;
    std::unique_ptr<QTextDocument> listHeader_;
    std::unique_ptr<QTextDocument> listFooter_;
    double listHeaderHeight_ = 0;
    double listFooterHeight_ = 0;
    QVector<ListPage> listPages_;
};

// --- Report -------------------------------------------------------------------------------------

Report::Report() = default;
Report::~Report() = default;

bool Report::Refuse(const QString& text) { return Fail(text); }

bool Report::Fail(const QString& text) {
    // The first error stays until something clears it, because later ones are mostly its results.
    // While it stands, the printing methods refuse to work.
    if (error_.isEmpty()) error_ = text;
    return false;
}

bool Report::Load(const QString& baseName) { return LoadFile(ReportTemplatePath(baseName)); }

bool Report::LoadFile(const QString& path) {
    // Dropped before anything else, since the layout refers to the template that is about to be
    // replaced.
    layout_.reset();
    ReportTemplateResult result = LoadReportTemplate(path);
    // After a failed load the former template stays in template_, but loaded_ is false and
    // CheckFields refuses to use it.
    loaded_ = result.ok;
    if (!result.ok) return Fail(result.message);
    template_ = result.report;
    return true;
}

bool Report::SetStaticText(const QString& name, const QString& text) {
    // A name the template does not declare returns false without recording an error, so the report
    // can still be printed.
    if (!loaded_ || !template_.staticNames.contains(name)) return false;
    // Another text may be taller and move the page breaks, so the cached layout cannot be kept.
    layout_.reset();
    template_.staticTexts[name] = text;
    return true;
}

void Report::SetRows(ReportRows rows) {
    layout_.reset();
    rows_ = std::move(rows);
}

bool Report::OpenRows(const QString& sql, const QVariantList& values, Connection* connection) {
    // Without a connection of its own the report uses the program's main one, which may be missing
    // too.
    if (!connection) connection = app::state().MainConnection;
    if (!connection) return Fail(reporttexts::QueryFailed);
    Recordset recordset(*connection);
    // A failed query returns before rows_ is touched, so the former rows remain beside the
    // recorded error.
    if (!recordset.OpenQuery(sql, values)) return Fail(reporttexts::QueryFailed);
    layout_.reset();
    rows_ = ReportRows::FromRecordset(recordset);
    recordset.CloseRecordset();
    return true;
}

bool Report::OpenRowsForKeys(const QString& selectFrom, const QString& keyField, const QStringList& keys,
                             Connection* connection) {
    if (!connection) connection = app::state().MainConnection;
    if (!connection) return Fail(reporttexts::QueryFailed);
    // A key given twice is asked for once. If it fell into two chunks, its rows would be fetched
    // twice, and OrderByKeys, which repeats them for each mention, would then print four instead
    // of two.
    QStringList distinct;
    for (const QString& key : keys) {
        if (!distinct.contains(key)) distinct.append(key);
    }
    // Both databases limit the number of bound values in one statement.
    constexpr int kChunk = 500;
    ReportRows all;
    qsizetype from = 0;
    // Runs at least once, even without keys. 1001 keys make three queries, with 500, 500 and 1
    // bound values.
    do {
        const QStringList chunk = distinct.mid(from, kChunk);
        QString sql = selectFrom;
        QVariantList values;
        if (chunk.isEmpty()) {
            // With no keys the query still runs and finds nothing, but it brings the field names
            // and types, without which CheckFields would report the columns as unknown.
            sql += QStringLiteral(" where 1 = 0");
        } else {
            QStringList marks;
            for (const QString& key : chunk) {
                marks.append(QStringLiteral("?"));
                values.append(key);
            }
            // The condition is appended, so selectFrom must not have a where or an order of its
            // own. keyField serves here and again as the name of a result column in OrderByKeys,
            // so it has to be valid as both.
            sql += QStringLiteral(" where ") + keyField + QStringLiteral(" in (") +
                   marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        Recordset recordset(*connection);
        if (!recordset.OpenQuery(sql, values)) return Fail(reporttexts::QueryFailed);
        ReportRows part = ReportRows::FromRecordset(recordset);
        recordset.CloseRecordset();
        if (all.fields.isEmpty()) {
            all.fields = part.fields;
            all.types = part.types;
        }
        all.values += part.values;
        from += kChunk;
    } while (from < distinct.size());
    // Takes the original keys, repeats included, and so restores the order of the selection, which
    // neither the database nor the chunks keep.
    all.OrderByKeys(keyField, keys);
    layout_.reset();
    rows_ = std::move(all);
    return true;
}

void Report::SetColumns(QList<ReportColumn> columns) {
    layout_.reset();
    columns_ = std::move(columns);
}

QList<ReportColumn> Report::Columns() const {
    // Columns written in the template win; those given by SetColumns fill in for a template that
    // has none.
    return template_.columns.isEmpty() ? columns_ : template_.columns;
}

// Stands before each use of the layout and so guarantees a loaded template, at least one column in
// a list, and a row field behind every name, which the layout code takes for granted.
bool Report::CheckFields() {
    if (!loaded_) return Fail(reporttexts::NoTemplate);
    QStringList needed;
    if (template_.kind == ReportTemplate::Kind::List) {
        const QList<ReportColumn> columns = Columns();
        if (columns.isEmpty()) return Fail(reporttexts::NoColumns);
        for (const ReportColumn& column : columns) needed.append(column.field);
    } else {
        QString out, reason;
        ExpandPlaceholders(
            template_.detail,
            [&](const Placeholder& p) {
                if (p.kind == Placeholder::Field || p.kind == Placeholder::Barcode) needed.append(p.name);
                return QString();
            },
            &out, &reason);
    }
    for (const QString& field : needed) {
        // Stops at the first unknown field and names it in the message.
        if (rows_.FieldIndex(field) < 0) return Fail(reporttexts::UnknownField + field);
    }
    return true;
}

namespace {

// --- the PDF's text layer -----------------------------------------------------------------------

// Qt writes each font's text map (ToUnicode) from the lowest code point that shows a glyph. In the CJK
// fonts a radical (⽣ U+2F63, ⻢ U+2EE2) shares its glyph with the common character (生, 马), so the
// text read back from the PDF holds radicals, and searching it for a name finds nothing. The map is
// written again with the character for every radical the fonts draw with a character's glyph, unless
// the radical itself was printed.

// Radical -> the character that shares its glyph, over the report's fonts.
const QHash<char16_t, char16_t>& RadicalCharacters() {
    // Built at the first call and kept, because looking up some twenty thousand glyphs in several
    // fonts takes time.
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> result;
        QString radicals, characters;
        for (char16_t c = 0x2E80; c <= 0x2FDF; ++c) radicals.append(QChar(c));
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) characters.append(QChar(c));
        const QFont base = ReportFont();
        for (const QString& family : base.families()) {
            for (const bool bold : {false, true}) {
                QFont font(family);
                font.setBold(bold);
                const QRawFont raw = QRawFont::fromFont(font);
                // U+751F is the common character 生. A family that lacks it is not a Chinese font
                // and can tell nothing about shared glyphs.
                if (!raw.isValid() || !raw.supportsCharacter(QChar(0x751F))) continue;
                const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
                const QList<quint32> characterGlyphs = raw.glyphIndexesForString(characters);
                // The two lists are matched by position below, so each character must have given
                // exactly one glyph.
                if (radicalGlyphs.size() != radicals.size() || characterGlyphs.size() != characters.size())
                    continue;
                QHash<quint32, char16_t> ofGlyph;
                // Runs from the highest code point down, and a later insert replaces an earlier
                // one, so a glyph shared by several characters ends with the lowest of them. Glyph
                // 0 stands for a missing character and must not link anything.
                for (qsizetype i = characterGlyphs.size() - 1; i >= 0; --i)
                    if (characterGlyphs[i] != 0) ofGlyph.insert(characterGlyphs[i], characters[i].unicode());
                for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
                    const auto it = ofGlyph.constFind(radicalGlyphs[i]);
                    if (radicalGlyphs[i] != 0 && it != ofGlyph.constEnd() &&
                        !result.contains(radicals[i].unicode()))
                        result.insert(radicals[i].unicode(), it.value());
                }
            }
        }
        return result;
    }();
    return map;
}

QByteArray Hex4(uint value) { return QByteArray::number(value, 16).toUpper().rightJustified(4, '0'); }

// One line of a bfrange or bfchar section written again; false when it needs no change.
bool MendCmapLine(const QByteArray& line, bool range, const QHash<char16_t, char16_t>& map, QByteArray* out) {
    // Matches codes of exactly four hex digits, so a target outside the 16-bit range, written with
    // eight, is not picked up.
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    QList<uint> codes;
    for (auto it = hex.globalMatch(QString::fromLatin1(line)); it.hasNext();)
        codes.append(it.next().captured(1).toUInt(nullptr, 16));
    // A bfrange line begins with the first and last glyph code, a bfchar line with a single one;
    // what follows are the characters they stand for.
    const int sources = range ? 2 : 1;
    if (codes.size() <= sources) return false;
    const auto mapped = [&](uint code) { return uint(map.value(char16_t(code), char16_t(code))); };
    QList<uint> targets;
    // The short form gives just the first target: <0003> <0005> <2F63> means 2F63, 2F64 and 2F65.
    // It is spelled out here so that each one can be looked up.
    if (range && !line.contains('[') && codes.size() == 3) {
        for (uint cid = codes[0]; cid <= codes[1] && cid - codes[0] < 0x10000; ++cid)
            targets.append(codes[2] + (cid - codes[0]));  // consecutive targets
    } else {
        targets = codes.mid(sources);
    }
    bool changed = false;
    for (uint& target : targets) {
        const uint mend = mapped(target);
        changed = changed || mend != target;
        target = mend;
    }
    // Nothing to replace: the caller then keeps the line byte for byte.
    if (!changed) return false;
    QByteArray text = '<' + Hex4(codes[0]) + '>';
    if (range) text += " <" + Hex4(codes[1]) + '>';
    if (targets.size() == 1) {
        text += " <" + Hex4(targets[0]) + ">";
    } else {
        // Mended targets are seldom consecutive, so they are listed one by one. If just 2F63 maps,
        // to 751F, the line becomes <0003> <0005> [<751F> <2F64> <2F65> ].
        text += " [";
        for (uint target : targets) text += '<' + Hex4(target) + "> ";
        text += ']';
    }
    *out = text;
    return true;
}

// The CMap text written again; false when nothing changed.
bool MendCmap(const QByteArray& cmap, const QHash<char16_t, char16_t>& map, QByteArray* out) {
    QList<QByteArray> lines = cmap.split('\n');
    bool changed = false;
    int section = 0;  // 1 bfrange, 2 bfchar
    for (QByteArray& line : lines) {
        const QByteArray trimmed = line.trimmed();
        // The opening lines start with a count, as in "12 beginbfrange", hence endsWith; the
        // closing ones stand alone. Lines outside the two sections are left as they are, because
        // other parts of the map hold hex codes too.
        if (trimmed.endsWith("beginbfrange")) {
            section = 1;
        } else if (trimmed.endsWith("beginbfchar")) {
            section = 2;
        } else if (trimmed == "endbfrange" || trimmed == "endbfchar") {
            section = 0;
        } else if (section != 0) {
            QByteArray mended;
            if (MendCmapLine(trimmed, section == 1, map, &mended)) {
                line = mended;
                changed = true;
            }
        }
    }
    if (changed) *out = lines.join('\n');
    return changed;
}

// Rewrites the text maps of the PDF Qt wrote (uncompressed CMap streams, a classic cross-reference
// table), moving the offsets of what follows. False when the file cannot be read or written; a file
// of another shape is left as it is.
bool MendPdfTextMap(const QString& path, const QSet<char16_t>& printed) {
    // A copy, since the radicals this report prints are taken out of it and the shared map must
    // stay whole.
    QHash<char16_t, char16_t> map = RadicalCharacters();
    for (const char16_t c : printed) map.remove(c);
    if (map.isEmpty()) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray pdf = file.readAll();
    file.close();

    struct Change {
        qsizetype from, to;  // the bytes replaced: "<< /Length …>>\nstream\n…\nendstream"
        QByteArray with;
    };
    QList<Change> changes;
    // Allows nothing but the length in the dictionary, so a stream with a filter, whose bytes are
    // not plain text, is passed over.
    static const QRegularExpression lengthEntry(QStringLiteral("<< /Length (\\d+) >>\\s*$"));
    // Finds each text map by the words it opens with. The scan runs forward, so the changes are
    // stored in file order, which the copying below depends on.
    for (qsizetype at = pdf.indexOf("/CIDInit /ProcSet findresource begin"); at >= 0;
         at = pdf.indexOf("/CIDInit /ProcSet findresource begin", at + 1)) {
        const qsizetype stream = pdf.lastIndexOf("stream\n", at);
        const qsizetype dict = pdf.lastIndexOf("<< /Length ", stream);
        const qsizetype end = pdf.indexOf("endstream", at);
        // "stream\n" has 7 bytes; the data must begin no later than the text that was found. What
        // does not fit this shape is skipped and stays as it is.
        if (stream < 0 || dict < 0 || end < 0 || stream + 7 > at) continue;
        const QRegularExpressionMatch length =
            lengthEntry.match(QString::fromLatin1(pdf.mid(dict, stream - dict).trimmed()));
        if (!length.hasMatch()) continue;
        const qsizetype dataStart = stream + 7;
        const qsizetype dataLength = length.captured(1).toLongLong();
        if (dataStart + dataLength > end) continue;
        QByteArray mended;
        if (!MendCmap(pdf.mid(dataStart, dataLength), map, &mended)) continue;
        // The bytes between the data and the word endstream, normally a line break, are carried
        // over unchanged.
        const QByteArray tail = pdf.mid(dataStart + dataLength, end - dataStart - dataLength);
        changes.append(
            {dict, end, "<< /Length " + QByteArray::number(mended.size()) + " >>\nstream\n" + mended + tail});
    }
    if (changes.isEmpty()) return true;

    // The cross-reference table and where it starts.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) return true;
    bool ok = false;
    // The number after the word startxref, which has 9 letters, is the byte offset of the
    // cross-reference table.
    const qsizetype xref = pdf.mid(startxref + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    // A file with a cross-reference stream does not have the word xref at that place and is left
    // alone.
    if (!ok || xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) return true;
    // Moves an offset by the growth of the changes that lie before it: one at 1000 that adds 40
    // bytes takes 5000 to 5040 and leaves 900 where it is.
    const auto shifted = [&](qsizetype offset) {
        qsizetype delta = 0;
        for (const Change& change : changes)
            if (change.from < offset) delta += change.with.size() - (change.to - change.from);
        return offset + delta;
    };
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype copied = 0;
    // Copies the stretches between the changes and puts the new streams in their place; copied
    // marks how far the old file has been used.
    for (const Change& change : changes) {
        out += pdf.mid(copied, change.from - copied);
        out += change.with;
        copied = change.to;
    }
    out += pdf.mid(copied, xref - copied);
    // "xref\n0 N\n" then N entries "oooooooooo ggggg n \n".
    const qsizetype table = pdf.indexOf('\n', pdf.indexOf('\n', xref) + 1) + 1;
    const QList<QByteArray> head = pdf.mid(xref, table - xref).split('\n');
    const int count = head.value(1).split(' ').value(1).toInt(&ok);
    // Each entry has 20 bytes, so N entries must end before startxref; a count that does not fit
    // means another shape, and the file is kept.
    if (!ok || count <= 0 || table + qsizetype(count) * 20 > startxref) return true;
    out += pdf.mid(xref, table - xref);
    for (int i = 0; i < count; ++i) {
        QByteArray entry = pdf.mid(table + qsizetype(i) * 20, 20);
        if (entry.size() != 20) return true;
        // Ten digits, a blank, five digits and a blank put the letter at position 17. Entries
        // marked 'f' are free and hold no byte offset, so they are copied as they stand.
        if (entry[17] == 'n') {
            const qsizetype offset = entry.left(10).toLongLong(&ok);
            if (!ok) return true;
            // Padded to ten digits, because a reader finds an entry by counting 20 bytes for each.
            entry.replace(0, 10, QByteArray::number(shifted(offset)).rightJustified(10, '0'));
        }
        out += entry;
    }
    const qsizetype trailer = table + qsizetype(count) * 20;
    out += pdf.mid(trailer, startxref - trailer);
    // The table itself has moved with the text before it, so its own offset is written anew.
    out += "startxref\n" + QByteArray::number(shifted(xref)) + " \n%%EOF\n";

    // QSaveFile writes to a temporary file and replaces the PDF in commit, so a failure here
    // leaves the file that Qt wrote intact. commit also reports an earlier failed write.
    QSaveFile save(path);
    if (!save.open(QIODevice::WriteOnly)) return false;
    save.write(out);
    return save.commit();
}

// The radicals the report's own texts hold: those stay radicals in the text layer.
QSet<char16_t> PrintedRadicals(const ReportTemplate& report, const ReportRows& rows) {
    QSet<char16_t> found;
    const auto look = [&](const QString& text) {
        for (const QChar c : text)
            if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) found.insert(c.unicode());
    };
    for (const QString& text :
         {report.pageHeader, report.pageFooter, report.header, report.footer, report.detail})
        look(text);
    for (const QString& text : report.staticTexts) look(text);
    // Looks at every value of the rows, printed or not; an extra radical found this way merely
    // keeps its own code.
    for (const QVector<QVariant>& row : rows.values)
        for (const QVariant& value : row)
            if (value.metaType().id() == QMetaType::QString) look(value.toString());
    return found;
}

QSizeF PaperOf(const ReportTemplate& report) {
    // fullRect takes the orientation into account: A4 in landscape gives 297 by 210 mm.
    return QPageLayout(QPageSize(report.pageSize), report.orientation, QMarginsF())
        .fullRect(QPageLayout::Millimeter)
        .size();
}

bool SamePaper(const QSizeF& a, const QSizeF& b) {
    // Sizes that went through a printer come back slightly rounded; a tenth of a millimetre of
    // play lets the cached layout be used again.
    return std::abs(a.width() - b.width()) < 0.1 && std::abs(a.height() - b.height()) < 0.1;
}

// The cancellable notice over a long layout or print; it shows once the work has run past the load
// notice's delay, and never without a widget application.
class PrintNotice {
  public:
    explicit PrintNotice(QWidget* parent, const QString& text) : parent_(parent), text_(text) {
        // The delay counts from here, so the object has to be made right before the work it
        // watches.
        clock_.start();
    }
    // The window may have gone already with its parent; the guarded pointer is then null and the
    // delete does nothing.
    ~PrintNotice() { delete window_.data(); }
    PrintNotice(const PrintNotice&) = delete;
    PrintNotice& operator=(const PrintNotice&) = delete;

    bool Proceed(int done, int total) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
        if (!window_) {
            if (clock_.elapsed() < LoadNoticeDelayMs()) return true;
            window_ = new LoadProgressWindow(parent_ ? parent_.data() : QApplication::activeWindow());
            // Just %1 is replaced by the number; the last percent sign stays, as in "已完成 25%".
            window_->SetTexts(text_, QStringLiteral("已完成 %1%"));
        }
        // Widened before multiplying so that a large count cannot overflow: 50 of 200 gives 25. A
        // total of 0 shows 0.
        return window_->Proceed(total > 0 ? qint64(done) * 100 / total : 0);
    }

  private:
    QPointer<QWidget> parent_;
    QString text_;
    QElapsedTimer clock_;
    QPointer<LoadProgressWindow> window_;
};

std::function<void(Report&)>& PreviewHook() {
    // Held inside a function, so it exists whenever the first caller sets it, whatever the order
    // in which static objects are built.
    static std::function<void(Report&)> hook;
    return hook;
}

}  // namespace

void SetReportPreviewHook(std::function<void(Report&)> hook) { PreviewHook() = std::move(hook); }

// No printed radicals are given, so every radical the fonts share with a character is replaced.
bool MendPdfTextLayer(const QString& path) { return MendPdfTextMap(path, {}); }

Report::Layout* Report::PreparedLayout(const QSizeF& paperMm) {
    // Layouts are kept for one paper size at a time. Repeated previews and the PDF on the same
    // paper thus paint from the same pages.
    if (layout_ && SamePaper(layout_->PaperMm(), paperMm)) return layout_.get();
    layout_.reset();
    PrintNotice notice(noticeParent_, reporttexts::LayingOut);
    auto layout = std::make_unique<Layout>(template_, rows_, Columns(), paperMm,
                                           [&](int done, int total) { return notice.Proceed(done, total); });
    // An incomplete layout comes from a cancel and not from an error, so cancelled_ is set and
    // error_ stays as it is; callers tell the two apart by this.
    if (!layout->Complete()) {
        cancelled_ = true;
        return nullptr;
    }
    layout_ = std::move(layout);
    // Still owned by the report: the pointer holds until the next setter, load or other paper
    // size.
    return layout_.get();
}

int Report::PageCount() {
    // An error and a cancel both give 0, which a finished layout does not, as it has at least one
    // page.
    if (HasError() || !CheckFields()) return 0;
    Layout* layout = PreparedLayout(PaperOf(template_));
    return layout ? layout->PageCount() : 0;
}

QStringList Report::BarcodeFailures() const {
    QStringList failed;
    if (!loaded_ || template_.kind != ReportTemplate::Kind::Cards) return failed;
    QStringList fields;
    QString out, reason;
    ExpandPlaceholders(
        template_.detail,
        [&](const Placeholder& p) {
            if (p.kind == Placeholder::Barcode && !fields.contains(p.name)) fields.append(p.name);
            return QString();
        },
        &out, &reason);
    for (int r = 0; r < rows_.Count(); ++r) {
        for (const QString& field : fields) {
            // The same conversion as in CardDocument, so this list names just the values whose
            // cards carry the replacement text.
            const QString value = ReportValueText(rows_.Value(r, field), 0, ReportFormat::Text);
            if (!EncodeCode128(value).ok && !failed.contains(value)) failed.append(value);
        }
    }
    return failed;
}

bool Report::Print(QPrinter& printer) {
    if (HasError() || !CheckFields()) return false;
    // The painter's origin then is the corner of the paper. The margins come from the template
    // through the layout, and the printer's own would be added to them.
    printer.setFullPage(true);
    // Asks the printer and not the template, since the user may have chosen another paper in the
    // preview; the pages are then laid out again for it.
    Layout* layout = PreparedLayout(printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
    if (!layout) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    PrintNotice notice(noticeParent_, reporttexts::Printing);
    // A printer of 1200 dpi gives 1200 / 96 = 12.5 device dots to a layout pixel.
    const double scale = printer.resolution() / kLayoutDpi;
    for (int page = 0; page < layout->PageCount(); ++page) {
        // Asked before each page, so a cancel takes effect between pages. The painter is ended
        // first, and what was written so far is for the caller to deal with.
        if (!notice.Proceed(page, layout->PageCount())) {
            cancelled_ = true;
            painter.end();
            return false;
        }
        // The printer starts with an open page; calling this for the first one as well would put a
        // blank sheet in front.
        if (page > 0) printer.newPage();
        // Scaled afresh for each page, so that nothing a page does to the painter carries over to
        // the next.
        painter.save();
        painter.scale(scale, scale);
        layout->PaintPage(painter, page);
        painter.restore();
    }
    // The PDF is complete when the painter has ended, so the text maps can be rewritten from here
    // on and no earlier.
    if (!painter.end()) return false;
    // A PDF file, whether written here or chosen in the print dialog, carries the printed characters.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return MendPdfTextMap(printer.outputFileName(), PrintedRadicals(template_, rows_));
    return true;
}

namespace {
void PreparePrinter(QPrinter& printer, const ReportTemplate& report) {
    // The margins are zero here, because the layout has already taken the template's margins off
    // the page.
    printer.setPageLayout(QPageLayout(QPageSize(report.pageSize), report.orientation, QMarginsF()));
    printer.setFullPage(true);
    printer.setDocName(report.title);
}
}  // namespace

bool Report::WritePdf(const QString& path) {
    if (HasError() || !CheckFields()) return false;
    // A cancel from an earlier run must not be mistaken for one of this run, as the flag decides
    // below between silence and an error.
    cancelled_ = false;
    {
        // The block destroys the printer before the size of its file is read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        PreparePrinter(printer, template_);
        if (!Print(printer)) {
            if (cancelled_) {
                // A cancelled print leaves an unfinished file behind, which is removed. No error
                // is recorded, so the false alone does not mean a failure.
                QFile::remove(path);
                return false;
            }
            return Fail(reporttexts::PdfFailed + QDir::toNativeSeparators(path));
        }
    }
    // Printing may report success and still leave nothing on disk, so an absent or empty file
    // counts as failed.
    return QFileInfo(path).size() > 0 || Fail(reporttexts::PdfFailed + QDir::toNativeSeparators(path));
}

bool Report::PrintPreview(QWidget* parent) {
    // The result is not needed here: a failed check records its error, and the next line asks for
    // that.
    if (!HasError()) CheckFields();
    if (HasError()) {
        messages::ShowMessage(error_, parent);
        return false;
    }
    noticeParent_ = parent;
    cancelled_ = false;
    // The pages are laid out once, here, under the notice; the preview and its PDF paint from them.
    if (!PreparedLayout(PaperOf(template_))) return false;
    // Told before the preview opens; the report goes on, with a text on the cards concerned.
    const QStringList noBarcode = BarcodeFailures();
    if (!noBarcode.isEmpty())
        messages::ShowMessage(reporttexts::NoBarcodeCards + noBarcode.join(QStringLiteral("、")), parent);
    if (PreviewHook()) {
        // An installed hook takes the place of the dialog and gets the report with its pages
        // already laid out.
        PreviewHook()(*this);
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, template_);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(template_.title.isEmpty() ? QStringLiteral("打印预览") : template_.title);
    // The dialog asks for the pages again each time its settings change. Print finds the cached
    // layout while the paper is the same, so such a repaint is quick.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) { Print(*target); });
    // The button goes into the dialog's own toolbar, found as a child; if there is none, the
    // preview opens without it.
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
            if (path.isEmpty()) return;
            // WritePdf makes a printer of its own from the template, so the file has the
            // template's paper whatever was chosen in the preview.
            if (WritePdf(path)) {
                messages::ShowMessage(reporttexts::PdfSaved + QDir::toNativeSeparators(path), &dialog);
            } else if (!cancelled_) {
                messages::ShowMessage(error_, &dialog);
                error_.clear();  // the preview itself still prints
            }
        });
    }
    dialog.exec();
    return true;
}

#include "Report.moc"

#include "PersonPieces.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QValidator>
#include <algorithm>

#include "Database.h"
#include "IniFile.h"
#include "InstitutionTree.h"
#include "Messages.h"
#include "Paths.h"
#include "TextRoutines.h"

namespace {

const QString kCloseCaption = QStringLiteral("关闭");
constexpr int kPickerArrowWidth = 22;
constexpr int kInstitutionTreeHeight = 80;

// The number of a run of digits; -1 when the text holds anything else.
int DigitsNumber(const QString& digits) {
    int number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return digits.isEmpty() ? -1 : number;
}

// Digits and capital X only, at most 18 characters.
class IdNumberValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return IsIdNumberInput(input) ? Acceptable : Invalid;
    }
};

}  // namespace

// ---------------------------------------------------------------- identity number

IdNumberFacts DeriveFromIdNumber(const QString& idNumber) {
    IdNumberFacts facts;
    static const QRegularExpression form(QStringLiteral("^[0-9]{17}[0-9X]$"));
    if (!form.match(idNumber).hasMatch()) return facts;
    const QString year = idNumber.mid(6, 4);
    const QString month = idNumber.mid(10, 2);
    const QString day = idNumber.mid(12, 2);
    // A number whose date is none (30 February, month 13) or lies before 1900 tells nothing: a made-up
    // birth date would be saved as the person's.
    const QDate birth(DigitsNumber(year), DigitsNumber(month), DigitsNumber(day));
    if (!birth.isValid() || birth.year() < 1900) return facts;
    facts.derived = true;
    facts.birthText = year + QStringLiteral("年") + month + QStringLiteral("月") + day + QStringLiteral("日");
    facts.sex = idNumber.at(16).digitValue() % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
    return facts;
}

bool IsIdNumberInput(const QString& text) {
    if (text.size() > IdNumberLength) return false;
    for (const QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && c != u'X') return false;
    }
    return true;
}

// ---------------------------------------------------------------- birth date

QDate NoBirthDate() { return QDate(1899, 12, 30); }

QString BirthDateBoxText(const QDateTime& stored) {
    if (!stored.isValid() || stored.date().year() < 1900) return {};
    return FormatDateText(stored, true);
}

bool ReadDateText(const QString& text, QDate* date) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9]{4})\\s*[-/.年]\\s*([0-9]{1,2})\\s*[-/.月]\\s*([0-9]{1,2})\\s*日?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return false;
    const QDate read(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!read.isValid()) return false;
    if (date) *date = read;
    return true;
}

bool ReadBirthDateText(const QString& text, QDate* date) {
    if (text.trimmed().isEmpty()) {
        if (date) *date = NoBirthDate();
        return true;
    }
    QDate read;
    if (!ReadDateText(text, &read) || read.year() < 1900) return false;
    if (date) *date = read;
    return true;
}

// ---------------------------------------------------------------- ethnic groups

QString EthnicGroupFilePath() { return ProgramFile(QStringLiteral("ini/minzu.ini")); }

QStringList ReadEthnicGroups() {
    const QString value =
        ReadIniValue(EthnicGroupFilePath(), QStringLiteral("民族列表"), QStringLiteral("民族"));
    QStringList names;
    for (const QString& part : value.split(u'|', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

// ---------------------------------------------------------------- photo

QString PhotoFileFilter() {
    return QStringLiteral("JPG图片 (*.jpg *.jpeg);;BMP图片 (*.bmp);;PNG图片 (*.png)");
}

namespace {

// A reader over photo bytes that knows its format and size from the header alone.
struct PhotoReader {
    explicit PhotoReader(const QByteArray& bytes) : copy(bytes), buffer(&copy) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(true);
        format = reader.format().toLower();
        size = reader.size();
    }
    bool KnownFormat() const {
        return format == "jpeg" || format == "jpg" || format == "bmp" || format == "png";
    }
    bool TooLarge() const { return qint64(size.width()) * size.height() > MaxPhotoPixels; }

    QByteArray copy;
    QBuffer buffer;
    QImageReader reader;
    QByteArray format;
    QSize size;
};

// Qt refuses to decode pictures above its allocation limit (128 MB); the pixel limit is ours here.
class AllocationAllowance {
  public:
    AllocationAllowance() : before_(QImageReader::allocationLimit()) {
        // 8 bytes a pixel: a 16-bit PNG decodes to 64-bit colour.
        const int needed = int(MaxPhotoPixels * 8 / (1024 * 1024)) + 1;
        if (before_ != 0 && before_ < needed) QImageReader::setAllocationLimit(needed);
    }
    ~AllocationAllowance() { QImageReader::setAllocationLimit(before_); }
    AllocationAllowance(const AllocationAllowance&) = delete;
    AllocationAllowance& operator=(const AllocationAllowance&) = delete;

  private:
    int before_;
};

}  // namespace

QImage DecodePhoto(const QByteArray& bytes, QSize bound) {
    if (bytes.isEmpty()) return {};
    PhotoReader photo(bytes);
    if (!photo.KnownFormat() || !photo.size.isValid() || photo.TooLarge()) return {};
    if (bound.isValid() && (photo.size.width() > bound.width() || photo.size.height() > bound.height()))
        photo.reader.setScaledSize(photo.size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const AllocationAllowance allowance;
    return photo.reader.read();
}

QString PhotoBytesProblem(const QByteArray& bytes) {
    if (bytes.size() > MaxPhotoBytes) return QStringLiteral("照片文件不能大于5MB，请重新选择！");
    const QString notAPicture = QStringLiteral("所选文件不是JPG、BMP或PNG图片，请重新选择！");
    if (bytes.isEmpty()) return notAPicture;
    {
        const PhotoReader photo(bytes);
        if (!photo.KnownFormat() || !photo.size.isValid()) return notAPicture;
        if (photo.TooLarge()) return PhotoTooLargeText;
    }
    if (DecodePhoto(bytes, QSize(StoredPhotoSide, StoredPhotoSide)).isNull()) return notAPicture;
    return {};
}

QByteArray PhotoBytesToStore(const QByteArray& bytes) {
    QByteArray format;
    {
        const PhotoReader photo(bytes);
        if (photo.size.width() <= StoredPhotoSide && photo.size.height() <= StoredPhotoSide) return bytes;
        format = photo.format;
    }
    const QImage picture = DecodePhoto(bytes, QSize(StoredPhotoSide, StoredPhotoSide));
    if (picture.isNull()) return bytes;
    QByteArray scaled;
    QBuffer out(&scaled);
    out.open(QIODevice::WriteOnly);
    const bool jpeg = format == "jpeg" || format == "jpg";
    if (!picture.save(&out, jpeg ? "JPG" : "PNG", jpeg ? 90 : -1)) return bytes;
    return scaled;
}

PhotoFileResult ReadPhotoFile(const QString& path) {
    PhotoFileResult result;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > MaxPhotoBytes) {
        result.message = PhotoBytesProblem(QByteArray(MaxPhotoBytes + 1, '\0'));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("无法读取所选的照片文件！");
        return result;
    }
    // One byte more than allowed is enough to refuse a file that grew after the size was looked at.
    const QByteArray bytes = file.read(MaxPhotoBytes + 1);
    result.message = PhotoBytesProblem(bytes);
    if (!result.message.isEmpty()) return result;
    result.ok = true;
    result.bytes = PhotoBytesToStore(bytes);
    return result;
}

// ---------------------------------------------------------------- institution path

QString InstitutionPath(const QTreeWidgetItem* item) {
    QString path;
    for (const QTreeWidgetItem* node = item; node; node = node->parent()) path.prepend(node->text(0));
    return path;
}

// ---------------------------------------------------------------- widgets

IdNumberFilter::IdNumberFilter(QLineEdit* idBox, QLineEdit* birthBox, QComboBox* sexBox)
    : QObject(idBox), idBox_(idBox), birthBox_(birthBox), sexBox_(sexBox) {
    // The box refuses any change that leaves other characters; a loaded text of another form stays shown.
    idBox_->setValidator(new IdNumberValidator(idBox_));
    connect(idBox_, &QLineEdit::textEdited, this, &IdNumberFilter::Edited);
}

void IdNumberFilter::Edited(const QString& text) {
    const IdNumberFacts facts = DeriveFromIdNumber(text);
    if (!facts.derived) return;
    if (birthBox_) birthBox_->setText(facts.birthText);
    if (sexBox_) sexBox_->setCurrentText(facts.sex);
}

TextOverPicker::TextOverPicker(QWidget* picker, const QString& textName, QWidget* parent)
    : QWidget(parent), text_(new QLineEdit(this)), picker_(picker) {
    picker_->setParent(this);
    picker_->setFocusPolicy(Qt::ClickFocus);  // Tab goes to the edit box
    // So does a Tab that would land on the picker's own line edit, behind the edit box.
    for (QWidget* inner : picker_->findChildren<QWidget*>()) inner->setFocusPolicy(Qt::ClickFocus);
    text_->setObjectName(textName);
    text_->raise();
    setFocusProxy(text_);
    setSizePolicy(text_->sizePolicy());
}

void TextOverPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picker_->setGeometry(rect());
    text_->setGeometry(0, 0, std::max(0, width() - kPickerArrowWidth), height());
}

QSize TextOverPicker::sizeHint() const {
    const QSize text = text_->sizeHint();
    return {text.width() + kPickerArrowWidth, std::max(text.height(), picker_->sizeHint().height())};
}

DateTextBox::DateTextBox(const QString& textName, const QString& pickerName, QWidget* parent)
    : TextOverPicker(new QDateEdit, textName, parent), dates_(static_cast<QDateEdit*>(picker_)) {
    dates_->setObjectName(pickerName);
    dates_->setCalendarPopup(true);
    dates_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dates_->setDate(QDate::currentDate());
    const auto write = [this](QDate date) {
        if (date.isValid()) text_->setText(FormatDateText(QDateTime(date, QTime(0, 0)), true));
    };
    connect(dates_, &QDateEdit::dateChanged, this, write);
    // A click on the day already shown changes no date, yet is a choice.
    if (QCalendarWidget* calendar = dates_->calendarWidget()) {
        connect(calendar, &QCalendarWidget::clicked, this, write);
        connect(calendar, &QCalendarWidget::activated, this, write);
    }
    // The calendar opens on the day the box names.
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
        QDate date;
        if (!ReadDateText(text, &date)) return;
        const QSignalBlocker blocker(dates_);
        dates_->setDate(date);
    });
}

void DateTextBox::SetPickerTabStop() {
    dates_->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(text_, dates_);
}

ChoiceTextBox::ChoiceTextBox(const QString& textName, const QString& choiceName, const QStringList& choices,
                             bool readOnlyText, QWidget* parent)
    : TextOverPicker(new QComboBox, textName, parent), choices_(static_cast<QComboBox*>(picker_)) {
    choices_->setObjectName(choiceName);
    choices_->addItems(choices);
    choices_->setCurrentIndex(-1);
    text_->setReadOnly(readOnlyText);
    connect(choices_, &QComboBox::activated, this,
            [this](int index) { text_->setText(choices_->itemText(index)); });
}

EthnicGroupComboBox::EthnicGroupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void EthnicGroupComboBox::showPopup() {
    const QString text = currentText();
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(ReadEthnicGroups());
        setCurrentIndex(findText(text));
        setEditText(text);
    }
    QComboBox::showPopup();
}

PhotoBox::PhotoBox(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(96, 120);
}

void PhotoBox::SetPhoto(const QByteArray& bytes) {
    bytes_ = bytes;
    // Once, at a size that stays sharp in any box a window gives it.
    picture_ = QPixmap::fromImage(DecodePhoto(bytes_, QSize(480, 480)));
    ShowScaled();
}

void PhotoBox::ClearPhoto() {
    bytes_.clear();
    picture_ = QPixmap();
    clear();
}

bool PhotoBox::ChooseFile(QWidget* dialogParent) {
    const QString path =
        messages::ChooseOpenFile(dialogParent, QStringLiteral("选择照片"), QString(), PhotoFileFilter());
    if (path.isEmpty()) return false;
    const PhotoFileResult photo = ReadPhotoFile(path);
    if (!photo.ok) {
        messages::ShowMessage(photo.message, dialogParent);
        return false;
    }
    SetPhoto(photo.bytes);
    return true;
}

void PhotoBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowScaled();
}

void PhotoBox::ShowScaled() {
    if (picture_.isNull()) {
        clear();
        return;
    }
    setPixmap(picture_.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

InstitutionPicker::InstitutionPicker(QLineEdit* pathBox, QPushButton* button, QTreeWidget* tree,
                                     const QString& openCaption, Connection* connection)
    : QObject(button),
      pathBox_(pathBox),
      button_(button),
      tree_(tree),
      openCaption_(openCaption),
      connection_(connection) {
    tree_->setHeaderHidden(true);
    tree_->hide();
    button_->setText(openCaption_);
    connect(button_, &QPushButton::clicked, this, &InstitutionPicker::Toggle);
    connect(tree_, &QTreeWidget::itemClicked, this, &InstitutionPicker::Choose);
    connect(tree_, &QTreeWidget::itemActivated, this, &InstitutionPicker::Choose);
}

bool InstitutionPicker::IsOpen() const { return !tree_->isHidden(); }

void InstitutionPicker::Toggle() {
    if (IsOpen()) {
        Close();
        return;
    }
    QWidget* area = tree_->parentWidget();
    const QPoint below = area ? pathBox_->mapTo(area, QPoint(0, pathBox_->height() + 2)) : QPoint();
    tree_->setGeometry(below.x(), below.y(), pathBox_->width(), kInstitutionTreeHeight);
    if (connection_) {
        Recordset recordset(*connection_);
        FillInstitutionTree(tree_, recordset, QString());
    }
    tree_->expandAll();
    tree_->show();
    tree_->raise();
    tree_->setFocus();
    button_->setText(kCloseCaption);
}

void InstitutionPicker::Close() {
    tree_->hide();
    button_->setText(openCaption_);
}

void InstitutionPicker::Choose(QTreeWidgetItem* item) {
    if (!item) return;
    pathBox_->setText(InstitutionPath(item));
    Close();
}

void PlaceLabelled(QGridLayout* grid, int row, int column, const QString& label, QWidget* field, int span) {
    auto* caption = new QLabel(label);
    caption->setBuddy(field);
    grid->addWidget(caption, row, column, Qt::AlignRight);
    grid->addWidget(field, row, column + 1, 1, span);
}

EditorButtons MakeEditorButtons() {
    EditorButtons buttons;
    buttons.area = new QGroupBox;
    buttons.area->setObjectName(QStringLiteral("分组框2"));
    auto* row = new QHBoxLayout(buttons.area);
    buttons.add = MakeButton(QStringLiteral("按钮_新增"), QStringLiteral("新增"));
    buttons.modify = MakeButton(QStringLiteral("按钮_修改"), QStringLiteral("修改"));
    buttons.save = MakeButton(QStringLiteral("按钮_保存"), QStringLiteral("保存"));
    buttons.save->setDefault(true);
    row->addStretch(1);
    row->addWidget(buttons.add);
    row->addWidget(buttons.modify);
    row->addWidget(buttons.save);
    row->addStretch(1);
    return buttons;
}

void ShowEditorModeButton(const EditorButtons& buttons, bool isNew) {
    buttons.add->setVisible(isNew);
    buttons.modify->setVisible(!isNew);
}

void ShowEditorState(const EditorButtons& buttons, const QList<QWidget*>& areas, bool editing) {
    for (QWidget* area : areas) area->setEnabled(editing);
    buttons.add->setEnabled(!editing);
    buttons.modify->setEnabled(!editing);
    buttons.save->setEnabled(editing);
    if (!editing) (buttons.add->isHidden() ? buttons.modify : buttons.add)->setFocus();
}

#pragma once

// The pieces the student and teacher editors share: the identity number (its key filter and what it
// tells of birth date and sex), birth-date texts, the ethnic-group list, the photo box and the institution
// picker. They sit here, below both window libraries, so that each editor uses them as they are.

#include <QByteArray>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ControlMakers.h"

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Connection;

// ---------------------------------------------------------------- identity number

inline constexpr int IdNumberLength = 18;

// What an identity number tells: only a valid 18-character number (17 digits, then a digit or "X")
// whose characters 7 to 14 name a calendar date from 1900 on tells anything; derived is false for every
// other text (a 15-digit number, 30 February, month 13), which is saved as it is all the same.
// birthText: year + "年" + month + "月" + day + "日" with the characters as they stand in the number.
// sex: "男" when character 17 is odd, else "女".
struct IdNumberFacts {
    bool derived = false;
    QString birthText;
    QString sex;
};
IdNumberFacts DeriveFromIdNumber(const QString& idNumber);

// Whether a text may stand in the identity box: digits and capital "X" only, at most 18 characters.
bool IsIdNumberInput(const QString& text);

// ---------------------------------------------------------------- birth date

// What is stored for "no birth date": 1899-12-30.
QDate NoBirthDate();

// The box text of a stored birth date: "" for a date before 1900 (no birth date), else "yyyy-MM-dd".
QString BirthDateBoxText(const QDateTime& stored);

// Reads a date text: "2024-03-05", "2024-3-5", "2024/03/05", "2024.03.05", "2024年03月05日".
// False for anything else and for a text that names no calendar date (2024-02-30).
bool ReadDateText(const QString& text, QDate* date);

// The birth date a box text stands for: the empty text is NoBirthDate(); otherwise a real date from
// 1900 on. False (with *date untouched) for any other text.
bool ReadBirthDateText(const QString& text, QDate* date);

inline const QString BirthDateProblemText = QStringLiteral("出生日期不是有效的日期，请重新填写！");

// ---------------------------------------------------------------- ethnic groups

// ini/minzu.ini beside the program: section 民族列表, key 民族, the names joined by "|".
QString EthnicGroupFilePath();
// The names in file order; empty when the file or key is missing.
QStringList ReadEthnicGroups();

// ---------------------------------------------------------------- photo

inline constexpr qint64 MaxPhotoBytes = 5 * 1024 * 1024;
// The largest picture taken, by its pixel count (a 48-megapixel phone photo fits); larger ones would
// take hundreds of megabytes to decode.
inline constexpr qint64 MaxPhotoPixels = 50'000'000;
inline const QString PhotoTooLargeText = QStringLiteral("照片不能超过5000万像素，请重新选择较小的照片！");
// A stored photo's longer side: larger pictures are scaled down to it once, when they are chosen.
inline constexpr int StoredPhotoSide = 1600;

// The file dialog's filter: JPG, BMP and PNG pictures, JPG first.
QString PhotoFileFilter();

// A chosen photo file: a JPG, BMP or PNG picture of at most 5 MB and MaxPhotoPixels gives its bytes,
// unchanged when neither side is above StoredPhotoSide, else the picture scaled down to it (a JPG stays a
// JPG, the others become PNG); otherwise ok is false and message tells why.
struct PhotoFileResult {
    bool ok = false;
    QByteArray bytes;
    QString message;
};
PhotoFileResult ReadPhotoFile(const QString& path);
// The same check over bytes already read: the size from the picture's header first, so that a picture
// too large is refused as such without decoding it.
QString PhotoBytesProblem(const QByteArray& bytes);
// The picture of photo bytes, at most bound large (scaled while it is decoded where the format allows);
// a null image when the bytes are no JPG, BMP or PNG picture or one above MaxPhotoPixels.
QImage DecodePhoto(const QByteArray& bytes, QSize bound);
// The bytes to store for an accepted photo (see PhotoFileResult).
QByteArray PhotoBytesToStore(const QByteArray& bytes);

// ---------------------------------------------------------------- institution path

// The institution path of a tree item: the names from the top-level item down to it, joined.
QString InstitutionPath(const QTreeWidgetItem* item);

// ---------------------------------------------------------------- widgets

// The key filter and derivation of an identity box. Only typing digits and capital "X" changes the box
// (deleting always works); a change the user makes that leaves 18 characters writes the derived birth
// text into birthBox and the sex into sexBox. Texts put in by the program (a loaded number) are shown
// as they are and derive nothing.
class IdNumberFilter : public QObject {
    Q_OBJECT

  public:
    IdNumberFilter(QLineEdit* idBox, QLineEdit* birthBox, QComboBox* sexBox);

  private:
    void Edited(const QString& text);

    QLineEdit* idBox_;
    QLineEdit* birthBox_;
    QComboBox* sexBox_;
    QString accepted_;  // the box's text before the user's last change
};

// An edit box lying over a picker so that only the picker's drop-down arrow shows: the edit box holds the
// value, the picker offers choices that are written into it.
class TextOverPicker : public QWidget {
    Q_OBJECT

  public:
    QLineEdit* TextBox() const { return text_; }

  protected:
    TextOverPicker(QWidget* picker, const QString& textName, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;

    QLineEdit* text_;
    QWidget* picker_;
};

// 编辑框_出生日期 over 日期框_出生日期: a day chosen in the picker's calendar is written as "yyyy-MM-dd".
class DateTextBox : public TextOverPicker {
    Q_OBJECT

  public:
    DateTextBox(const QString& textName, const QString& pickerName, QWidget* parent = nullptr);
    QDateEdit* Picker() const { return dates_; }
    // Makes the picker a Tab stop of its own, right after the edit box, so that a keyboard user can
    // step the day there; the text and picker pairs of a search row need it.
    void SetPickerTabStop();

  private:
    QDateEdit* dates_;
};

// An edit box over a choice list (优惠方式, 当前学历, 当前学位): choosing an item writes its text into
// the box. readOnlyText: the box takes its value from the list alone.
class ChoiceTextBox : public TextOverPicker {
    Q_OBJECT

  public:
    ChoiceTextBox(const QString& textName, const QString& choiceName, const QStringList& choices,
                  bool readOnlyText, QWidget* parent = nullptr);
    QComboBox* Choices() const { return choices_; }

  private:
    QComboBox* choices_;
};

// 组合框_民族: an editable box whose list is read again from ReadEthnicGroups() each time it drops down;
// the box's own text stays as it is.
class EthnicGroupComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit EthnicGroupComboBox(QWidget* parent = nullptr);
    void showPopup() override;
};

// 图片框_照片: shows a picture from bytes and keeps the bytes for the save.
class PhotoBox : public QLabel {
    Q_OBJECT

  public:
    explicit PhotoBox(QWidget* parent = nullptr);
    const QByteArray& Bytes() const { return bytes_; }
    void SetPhoto(const QByteArray& bytes);
    void ClearPhoto();
    // The file dialog (通用对话框1), then ReadPhotoFile: a refused file shows its message and leaves the
    // box as it was. True when a photo was taken.
    bool ChooseFile(QWidget* dialogParent);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowScaled();
    QByteArray bytes_;
    QPixmap picture_;  // decoded once per photo; a resize only scales it
};

// The institution drop-down of a person editor: the button opens the tree (树型框1) right under the path
// box (same left and width, 2 pixels below, 80 high), filled afresh from 管理机构信息表, and turns its
// caption to "关闭"; pressed again, or when an item is chosen (click or Enter), the tree closes and the
// button shows openCaption again. Choosing an item writes InstitutionPath(item) into the path box.
class InstitutionPicker : public QObject {
    Q_OBJECT

  public:
    InstitutionPicker(QLineEdit* pathBox, QPushButton* button, QTreeWidget* tree, const QString& openCaption,
                      Connection* connection);
    bool IsOpen() const;
    void Toggle();
    void Close();
    void Choose(QTreeWidgetItem* item);

  private:
    QLineEdit* pathBox_;
    QPushButton* button_;
    QTreeWidget* tree_;
    QString openCaption_;
    Connection* connection_;
};

// ---------------------------------------------------------------- editor layout

// A label and its field at (row, column) of a grid of label/field pairs; the field spans span columns.
void PlaceLabelled(QGridLayout* grid, int row, int column, const QString& label, QWidget* field,
                   int span = 1);
template <typename Field>
Field* Place(QGridLayout* grid, int row, int column, const QString& label, Field* field, int span = 1) {
    PlaceLabelled(grid, row, column, label, field, span);
    return field;
}

// The 新增 / 修改 / 保存 row (分组框2) of a person editor; Enter saves.
struct EditorButtons {
    QGroupBox* area = nullptr;
    QPushButton* add = nullptr;
    QPushButton* modify = nullptr;
    QPushButton* save = nullptr;
};
EditorButtons MakeEditorButtons();

// Shows 新增 (a new-person editor) or 修改 (a modify editor), hiding the other.
void ShowEditorModeButton(const EditorButtons& buttons, bool isNew);
// The edit state (the areas and 保存 enabled, 新增 and 修改 disabled) or the view state (the reverse).
void ShowEditorState(const EditorButtons& buttons, const QList<QWidget*>& areas, bool editing);

#pragma once

// What the student and teacher editors share: the identity rows, the photo, the phone rows and the
// institution drop-down they both show, the 新增 / 修改 / 保存 row, and the switching between the edit
// state and the view state. Each editor adds its own boxes, loads, clears and saves its own record.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include "AppState.h"
#include "Messages.h"
#include "PersonPieces.h"
#include "PickList.h"

class Connection;
class QGridLayout;
class QHBoxLayout;
class QLabel;

class PersonEditWindow : public QDialog {
    Q_OBJECT

  protected:
    PersonEditWindow(app::EditMode editMode, const QString& objectName, const QString& title,
                     QWidget* parent);

    // Rows 0..3 of the basic area: number (drawn at the save) and own number, name and identity number,
    // birth date and sex (in that order when birthBeforeSex, else the other way), ethnic group and
    // category.
    void BuildIdentityRows(QGridLayout* grid, const QString& numberLabel, const QString& numberName,
                           const QString& categoryName, bool birthBeforeSex);
    // The photo and its button in column 4 of the basic area, beside the two columns of fields.
    void BuildPhoto(QGridLayout* grid);
    // Rows 0..1 of the contact area: the three phones, QQ, WeChat and e-mail.
    void BuildPhoneRows(QGridLayout* grid);
    // The institution box and the button that opens its tree; the editor places label and row.
    struct InstitutionRow {
        QLabel* label = nullptr;
        QHBoxLayout* row = nullptr;
    };
    InstitutionRow BuildInstitutionRow(const QString& buttonCaption);

    // A stored sex the box does not offer (an imported "M", say) is added as an entry of its own, so
    // that a save of the other fields writes it back unchanged instead of an empty text.
    void ShowSex(const QString& sex);

    // The boxes both editors have, shown from the loaded fields (the loaded number in the number box)
    // and read back into the fields to save; the other fields are the editor's own.
    template <typename Fields>
    void ShowSharedFields(const Fields& f, const PickSource& categories) {
        numberBox_->setText(loadedNumber_);
        customNumberBox_->setText(f.customNumber);
        nameBox_->setText(f.name);
        idNumberBox_->setText(f.idNumber);
        ShowSex(f.sex);
        birthBox_->TextBox()->setText(f.birthText);
        ethnicBox_->setEditText(f.ethnicGroup);
        // A code the list no longer offers stays shown and is saved again as it is.
        ShowPickCode(categoryBox_, connection_, categories, f.category);
        institutionBox_->setText(f.institution);
        remarksBox_->setText(f.remarks);
        mobileBox_->setText(f.mobile);
        secondPhoneBox_->setText(f.secondPhone);
        homePhoneBox_->setText(f.homePhone);
        qqBox_->setText(f.qq);
        weChatBox_->setText(f.weChat);
        emailBox_->setText(f.email);
        addressBox_->setText(f.address);
    }
    template <typename Fields>
    void ReadSharedFields(Fields& f) const {
        f.customNumber = customNumberBox_->text();
        f.name = nameBox_->text();
        f.idNumber = idNumberBox_->text();
        f.sex = sexBox_->currentText();
        f.birthText = birthBox_->TextBox()->text();
        f.ethnicGroup = ethnicBox_->currentText();
        f.category = CurrentPickCode(categoryBox_);
        f.institution = institutionBox_->text();
        f.remarks = remarksBox_->text();
        f.mobile = mobileBox_->text();
        f.secondPhone = secondPhoneBox_->text();
        f.homePhone = homePhoneBox_->text();
        f.qq = qqBox_->text();
        f.weChat = weChatBox_->text();
        f.email = emailBox_->text();
        f.address = addressBox_->text();
    }
    // Empties the shared text boxes for the next person (the institution stays).
    void ClearSharedFields();

    // After the editor's boxes are built: the button row, the institution tree, the identity-number
    // derivation, the wiring, and the state of the mode (a new person is cleared, a loaded one editable).
    void FinishBuilding(const QString& institutionCaption, const QString& personNumber);

    // The record the editor shows: loaded from loadedNumber_, cleared for the next one, saved.
    virtual void LoadIntoEditor() = 0;
    virtual void ClearFields() = 0;
    virtual void Save() = 0;

    // 保存 through the editor's rule (SaveStudent, SaveTeacher over a PersonSaveInput): the input gets the
    // mode, what was loaded, the boxes and the photo; a refusal is shown, a saved person's number is shown
    // in the view state.
    template <typename Input, typename Fields, typename Rule, typename Result>
    void SavePerson(const Fields& loaded, const Fields& boxes, Rule save, QString Result::*savedNumber) {
        if (!connection_) return ShowSaveRefused(messages::SaveFailedText);
        Input input;
        input.isNew = editMode_ != app::EditMode::Modify;
        input.loadedNumber = loadedNumber_;
        input.loadedCustomNumber = loaded.customNumber;
        input.loadedIdNumber = loaded.idNumber;
        input.fields = boxes;
        input.photo = photoBox_->Bytes();
        const Result result = save(*connection_, input);
        if (!result.ok) return ShowSaveRefused(result.message);
        ShowSaved(result.*savedNumber);
    }
    void ShowSaveRefused(const QString& message);
    void ShowSaved(const QString& personNumber);

    void ShowEditState();
    void ShowViewState();
    void AddNew();
    void Modify();

    Connection* connection_;
    app::EditMode editMode_;
    QString loadedNumber_;

    QGroupBox* basicArea_ = nullptr;
    QGroupBox* contactArea_ = nullptr;
    QLineEdit* numberBox_ = nullptr;
    QLineEdit* customNumberBox_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* idNumberBox_ = nullptr;
    QComboBox* sexBox_ = nullptr;
    DateTextBox* birthBox_ = nullptr;
    EthnicGroupComboBox* ethnicBox_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    PhotoBox* photoBox_ = nullptr;
    QPushButton* photoButton_ = nullptr;
    QLineEdit* institutionBox_ = nullptr;
    QPushButton* institutionButton_ = nullptr;
    QTreeWidget* institutionTree_ = nullptr;
    InstitutionPicker* institutionPicker_ = nullptr;
    QLineEdit* remarksBox_ = nullptr;
    QLineEdit* mobileBox_ = nullptr;
    QLineEdit* secondPhoneBox_ = nullptr;
    QLineEdit* homePhoneBox_ = nullptr;
    QLineEdit* qqBox_ = nullptr;
    QLineEdit* weChatBox_ = nullptr;
    QLineEdit* emailBox_ = nullptr;
    QLineEdit* addressBox_ = nullptr;

    EditorButtons buttons_;
};

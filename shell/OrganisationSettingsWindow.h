#pragma once

// 使用单位设置: the school's name shown in the banner.

#include <QDialog>

class QLineEdit;

class OrganisationSettingsWindow : public QDialog {
    Q_OBJECT
  public:
    explicit OrganisationSettingsWindow(QWidget* parent = nullptr);

  private:
    void Save();

    QLineEdit* nameBox_ = nullptr;
    QString loadedName_;  // the name read when the window opened; a save does not replace it
};

#pragma once

// 版本及作者信息: the program's picture and version; a click on the picture or the close button closes it.

#include <QDialog>

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    explicit AboutWindow(QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* picture_ = nullptr;
};

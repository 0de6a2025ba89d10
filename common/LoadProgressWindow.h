#pragma once

// The notice a long list load shows once it has run past half a second: a small window without caption,
// a text, a moving bar, the rows read so far and a 取消 button. Cancelling stops the load; the list it
// was meant for stays as it was.

#include <QWidget>

class QLabel;
class QProgressBar;

class LoadProgressWindow : public QWidget {
    Q_OBJECT

  public:
    explicit LoadProgressWindow(QWidget* parent = nullptr);

    static QString NoticeText();
    // Another notice and count for other long work; counted holds %1 for the number.
    void SetTexts(const QString& notice, const QString& counted);
    // Shows the rows read, lets the notice be painted and its button pressed; false once cancelled.
    bool Proceed(qint64 rowsRead);

  private:
    QLabel* text_;
    QLabel* rows_;
    QString counted_ = QStringLiteral("已读取 %1 行");
    QProgressBar* bar_;
    bool cancelled_ = false;
};

// Makes every long load of the program show a LoadProgressWindow (nothing without a widget application).
void UseLoadProgressNotice();

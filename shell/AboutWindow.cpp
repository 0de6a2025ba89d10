/*
 * Shows a fixed-size modal dialog with a version strip above a picture. The constructor places
 * everything by pixel coordinates, without a layout, and the strip's button closes the dialog
 * through a signal. The picture is watched by an event filter instead, as QSvgWidget has no click
 * signal.
 */
#include "AboutWindow.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSvgWidget>
#include <QToolButton>

#include "Paths.h"

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("版本及作者信息"));
    setModal(true);
    setFixedSize(640, 441);

    auto* strip = new QWidget(this);
    strip->setGeometry(0, 0, 640, 34);
    // A plain child widget does not paint its palette's window colour unless auto-fill is on.
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, QColor(0xee, 0xf3, 0xfa));
    strip->setPalette(stripPalette);

    auto* version = new QLabel(QStringLiteral("版本号：V1.2.1"), strip);
    version->setObjectName(QStringLiteral("透明标签_版本号"));
    version->setGeometry(14, 0, 300, 34);
    version->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    version->setAttribute(Qt::WA_TranslucentBackground);

    auto* closeButton = new QToolButton(strip);
    closeButton->setObjectName(QStringLiteral("图形按钮_关闭"));
    closeButton->setIcon(QIcon(ProgramFile(QStringLiteral("images/about_close.svg"))));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setAutoRaise(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setToolTip(QStringLiteral("关闭"));
    // Starts at x 608 and ends at 636, four pixels from the right edge; 3 + 28 = 31 stays within
    // the strip's height of 34.
    closeButton->setGeometry(640 - 32, 3, 28, 28);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::close);

    auto* picture = new QSvgWidget(ProgramFile(QStringLiteral("images/about.svg")), this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(0, 34, 640, 408);
    picture->setCursor(Qt::PointingHandCursor);
    picture->installEventFilter(this);
    picture_ = picture;
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on the picture closes the dialog, and it is consumed; other
    // events go on to the base class.
    if (watched == picture_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

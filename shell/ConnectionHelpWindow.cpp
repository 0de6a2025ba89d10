/*
 * The help file is read anew for each window and shown read-only in a tool window beside the
 * settings window. The window deletes itself on closing and emits Closed first, so its owner can
 * reset the help button while the object still exists.
 */
#include "ConnectionHelpWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "Paths.h"

QString ReadConnectionHelpText() {
    QFile file(ConnectionHelpPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    return text;
}

ConnectionHelpWindow::ConnectionHelpWindow(QWidget* settingsWindow) : QWidget(settingsWindow, Qt::Tool) {
    setObjectName(QStringLiteral("ConnectionHelpWindow"));
    setWindowTitle(QStringLiteral("数据库连接说明"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(380, 329);
    auto* heading = new QLabel(QStringLiteral("数据库连接说明"), this);
    heading->setObjectName(QStringLiteral("标签_标题"));
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: #1b5a76;"));
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("编辑框1"));
    text->setReadOnly(true);
    text->setPlainText(ReadConnectionHelpText());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    if (settingsWindow) {
        const QRect frame = settingsWindow->frameGeometry();
        // left + width is the first column past the frame: left 200 and width 430 give 630, where
        // QRect::right() would give 629.
        move(frame.left() + frame.width(), frame.top());
    }
}

void ConnectionHelpWindow::closeEvent(QCloseEvent* event) {
    emit Closed();
    QWidget::closeEvent(event);
}

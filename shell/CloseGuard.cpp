/*
 * Two event filters change how a start-up window reacts without that window overriding its own
 * handlers. One swallows close requests and Esc and turns Alt+F4 into ChainResult::EndProgram; it
 * ends the dialog through Finish, and ChainResultOf turns the dialog's integer code back into the
 * enum. The other moves a frameless window by its background. Both are children of the window they
 * watch, so they are destroyed with it.
 */
#include "CloseGuard.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>

CloseGuard::CloseGuard(QDialog* window, QLabel* hintLabel) : QObject(window), window_(window) {
    window_->setWindowFlag(Qt::WindowCloseButtonHint, false);
    window_->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    window_->installEventFilter(this);
    // Reaches the window from any of its controls, whichever has the focus.
    auto* exitKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), window_);
    exitKey->setContext(Qt::WindowShortcut);
    connect(exitKey, &QShortcut::activated, this, [this] { Finish(ChainResult::EndProgram); });
    if (hintLabel) hintLabel->setText(QStringLiteral("Alt+F4 退出程序"));
}

void CloseGuard::Finish(ChainResult result) {
    // A close event that arrives while done() runs has to pass the filter; without the flag it
    // would be ignored like a request from the title bar.
    finishing_ = true;
    window_->done(static_cast<int>(result));
    finishing_ = false;
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Close:
            if (finishing_) return false;
            // An ignored close leaves the window open. Ending the program is queued below, so this
            // handler returns before done() runs.
            event->ignore();
            // A window manager that keeps Alt+F4 for itself sends a close request in place of the key.
            // With Alt still held, that request is the key and ends the program.
            if (event->spontaneous() && (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier))
                QMetaObject::invokeMethod(
                    this, [this] { Finish(ChainResult::EndProgram); }, Qt::QueuedConnection);
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier)) {
                Finish(ChainResult::EndProgram);
                return true;
            }
            // QDialog would reject on Esc.
            if (key->key() == Qt::Key_Escape) return true;
            return false;
        }
        default:
            return false;
    }
}

ChainResult ChainResultOf(int dialogResult) {
    switch (dialogResult) {
        case static_cast<int>(ChainResult::LoggedIn):
            return ChainResult::LoggedIn;
        case static_cast<int>(ChainResult::OpenSettings):
            return ChainResult::OpenSettings;
        case static_cast<int>(ChainResult::Connected):
            return ChainResult::Connected;
        // Codes other than the three above, 0 included, count as the end of the program, so an
        // unexpected value does not lead on into the chain.
        default:
            return ChainResult::EndProgram;
    }
}

WindowDragger::WindowDragger(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            // The grip point relative to the frame's corner. Pressed at (510, 320) with the frame
            // at (400, 300) it is (110, 20); a pointer moved to (530, 330) then puts the frame at
            // (420, 310).
            offset_ = mouse->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_ && (mouse->buttons() & Qt::LeftButton))
            window_->move(mouse->globalPosition().toPoint() - offset_);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        dragging_ = false;
    }
    return false;
}

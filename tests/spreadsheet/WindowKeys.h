#pragma once

// The keyboard path of a window: the named controls that Tab reaches, in order.

#include <QStringList>
#include <QWidget>

inline QStringList TabChain(QWidget& window) {
    QStringList names;
    QWidget* widget = &window;
    while ((widget = widget->nextInFocusChain()) != &window) {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QStringLiteral("qt_")) && !widget->inherits("QScrollBar"))
            names.append(widget->objectName());
    }
    return names;
}

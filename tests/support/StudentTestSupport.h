#pragma once

// Small helpers of the student tests: controls found by name, pictures made in memory.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <QtTest>

template <typename T>
T* Find(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromUtf8(name));
    if (!found) qWarning("control %s not found", name);
    return found;
}

// A small picture written in the given format ("PNG", "JPG", "BMP").
inline QByteArray ImageBytes(const char* format, QSize size = {8, 10},
                             QImage::Format pixels = QImage::Format_RGB32) {
    QImage image(size, pixels);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

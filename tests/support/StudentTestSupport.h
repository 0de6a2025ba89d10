#pragma once

// Small helpers of the student tests: pictures made in memory, beside the shared helpers.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <QtTest>

#include "TestHelpers.h"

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

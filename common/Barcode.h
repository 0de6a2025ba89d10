#pragma once

// Code 128 barcodes (libzint), kept as bars in module units so they paint crisp on any device.

#include <QImage>
#include <QString>
#include <QVector>

class QPainter;
class QRectF;

struct BarcodeBar {
    double start = 0.0;  // modules from the left edge of the quiet zone
    double width = 0.0;  // modules
};

struct Barcode {
    bool ok = false;
    QString error;             // libzint's reason when the text cannot be encoded
    QVector<BarcodeBar> bars;  // left to right
    int modules = 0;           // the whole symbol, quiet zones included
};

// The quiet zone on either side, in modules (the standard asks for at least 10).
inline constexpr int BarcodeQuietModules = 10;

// Code 128 of the text (Latin-1 characters only; others fail with the library's reason).
Barcode EncodeCode128(const QString& text);

// Paints the bars black over the whole height of target, the symbol (quiet zones included) stretched to
// its width. The background is left as it is.
void PaintBarcode(QPainter& painter, const QRectF& target, const Barcode& barcode);

// The barcode as a white image with whole pixels per module, for screens and checks.
QImage BarcodeImage(const Barcode& barcode, int pixelsPerModule, int heightPixels);

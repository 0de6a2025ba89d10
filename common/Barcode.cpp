/*
 * Turns text into Code 128 bars measured in modules, then scales those bars to a painter's
 * rectangle or an image. Encoding reports failure through ok and error, and painting draws nothing
 * for a failed barcode, so callers can pass the result on unchecked.
 */
#include "Barcode.h"

#include <zint.h>

#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <memory>

namespace {
struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
}  // namespace

Barcode EncodeCode128(const QString& text) {
    Barcode barcode;
    if (text.isEmpty()) {
        barcode.error = QStringLiteral("条码内容为空");
        return barcode;
    }
    // The deleter frees the symbol on every return below.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        barcode.error = QStringLiteral("条码库不可用");
        return barcode;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray data = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and still come with a usable symbol. The width check
    // also guards the division below.
    if (result >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) {
        barcode.error = QString::fromUtf8(symbol->errtxt);
        return barcode;
    }
    // The vector output is in its own units; one module is its width over the symbol's module count.
    const double unit = double(symbol->vector->width) / symbol->width;
    // With a unit of 2, a rectangle at x 22 and width 4 becomes start 21, width 2: 10 quiet
    // modules plus 11.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        barcode.bars.append({BarcodeQuietModules + rect->x / unit, rect->width / unit});
    std::sort(barcode.bars.begin(), barcode.bars.end(),
              [](const BarcodeBar& a, const BarcodeBar& b) { return a.start < b.start; });
    barcode.modules = symbol->width + 2 * BarcodeQuietModules;
    barcode.ok = !barcode.bars.isEmpty();
    return barcode;
}

void PaintBarcode(QPainter& painter, const QRectF& target, const Barcode& barcode) {
    if (!barcode.ok || target.isEmpty()) return;
    const double module = target.width() / barcode.modules;
    painter.save();
    // Antialiasing would blur bar edges that fall between pixels into grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const BarcodeBar& bar : barcode.bars)
        painter.fillRect(
            QRectF(target.left() + bar.start * module, target.top(), bar.width * module, target.height()),
            Qt::black);
    painter.restore();
}

QImage BarcodeImage(const Barcode& barcode, int pixelsPerModule, int heightPixels) {
    // A symbol of 90 modules at 3 pixels each is 270 wide, so PaintBarcode gets exactly 3 pixels
    // per module. A failed barcode has 0 modules and gives a white image one pixel wide.
    const int width = qMax(1, barcode.modules * pixelsPerModule);
    QImage image(width, qMax(1, heightPixels), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintBarcode(painter, QRectF(0, 0, width, image.height()), barcode);
    return image;
}

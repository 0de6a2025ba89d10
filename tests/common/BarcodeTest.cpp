/*
 * Checks the Code 128 encoder from both ends: a full round trip through an image file and an
 * outside reader, and direct checks of bar positions, margins and refusals. The round trip needs
 * the zbarimg program on the path.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "Barcode.h"

// Each barcode is drawn to an image and read back with zbarimg, an independent reader.
class BarcodeTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir_;

    static QString ReadBack(const QString& imagePath) {
        QProcess reader;
        reader.start(QStringLiteral("zbarimg"),
                     {QStringLiteral("--quiet"), QStringLiteral("--raw"), imagePath});
        // A reader that cannot start or exceeds 30 seconds yields this marker, which equals no
        // test text, so the comparison fails instead of being skipped.
        if (!reader.waitForFinished(30000)) return QStringLiteral("<zbarimg did not run>");
        // Trimming removes the line end after the decoded text, so test texts must not begin or
        // end with a blank.
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }

  private slots:
    void readsBack_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("student number") << QStringLiteral("S202403050001");
        QTest::newRow("digits only") << QStringLiteral("20240001");
        QTest::newRow("letters and signs") << QStringLiteral("T-07/ab c");
        QTest::newRow("one character") << QStringLiteral("7");
    }

    void readsBack() {
        QFETCH(QString, text);
        const Barcode barcode = EncodeCode128(text);
        QVERIFY2(barcode.ok, qPrintable(barcode.error));
        const QString path = dir_.filePath(QStringLiteral("code.png"));
        QVERIFY(BarcodeImage(barcode, 3, 90).save(path));
        QCOMPARE(ReadBack(path), text);
    }

    // The bars start and end exactly at the quiet zones, so the card may set them tight to other text.
    void keepsQuietZones() {
        const Barcode barcode = EncodeCode128(QStringLiteral("ABC123"));
        QVERIFY(barcode.ok);
        QCOMPARE(barcode.bars.first().start, double(BarcodeQuietModules));
        const BarcodeBar last = barcode.bars.last();
        QCOMPARE(last.start + last.width, double(barcode.modules - BarcodeQuietModules));
        const QImage image = BarcodeImage(barcode, 2, 10);
        QCOMPARE(image.width(), barcode.modules * 2);
        // At 2 pixels per module each margin is twice BarcodeQuietModules wide; both are scanned
        // at half the image height.
        for (int x = 0; x < BarcodeQuietModules * 2; ++x) {
            QCOMPARE(image.pixelColor(x, 5), QColor(Qt::white));
            QCOMPARE(image.pixelColor(image.width() - 1 - x, 5), QColor(Qt::white));
        }
        // The first pixel after the margin must be black, or an overly wide margin would pass.
        QCOMPARE(image.pixelColor(BarcodeQuietModules * 2, 5), QColor(Qt::black));
    }

    void refusesWhatCode128CannotHold_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("学生001");
        QTest::newRow("empty") << QString();
    }

    void refusesWhatCode128CannotHold() {
        QFETCH(QString, text);
        const Barcode barcode = EncodeCode128(text);
        QVERIFY(!barcode.ok);
        QVERIFY(!barcode.error.isEmpty());
        // A refused text leaves no bars that could be drawn by mistake.
        QVERIFY(barcode.bars.isEmpty());
    }
};

QTEST_MAIN(BarcodeTest)
#include "BarcodeTest.moc"

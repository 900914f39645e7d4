// Decoding a photo at the size shown: the rounded corners keep the radius asked of the box, also
// when the picture is smaller than its box and is stretched to fill it.

#include "widgets/photo_images.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarnwick;

class TestPhotoDecode : public QObject {
    Q_OBJECT

private slots:
    void roundedCornersFollowTheShownSize_data() {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("decoded");
        // A point well inside the corner's curve (clear) and one just inside the picture's own
        // rounded edge (drawn): both in decoded pixels.
        QTest::addColumn<QPoint>("clear");
        QTest::addColumn<QPoint>("drawn");

        // A box of 400x300 with a radius of 24 box pixels.
        QTest::newRow("large photo, cover") << QSize(800, 600) << int(PhotoDecodeRequest::Cover) << QSize(400, 300)
                                            << QSize(400, 300) << QPoint(2, 2) << QPoint(12, 12);
        // A quarter of the box: the corner is cut to 6 pixels, which stretch to 24.
        QTest::newRow("small photo, cover") << QSize(100, 75) << int(PhotoDecodeRequest::Cover) << QSize(400, 300)
                                            << QSize(100, 75) << QPoint(0, 0) << QPoint(3, 3);
        QTest::newRow("small photo, width") << QSize(100, 75) << int(PhotoDecodeRequest::Width) << QSize(400, 0)
                                            << QSize(100, 75) << QPoint(0, 0) << QPoint(3, 3);
        QTest::newRow("small photo, fit") << QSize(100, 75) << int(PhotoDecodeRequest::Fit) << QSize(800, 300)
                                          << QSize(100, 75) << QPoint(0, 0) << QPoint(3, 3);
    }
    void roundedCornersFollowTheShownSize() {
        QFETCH(QSize, photo);
        QFETCH(int, mode);
        QFETCH(QSize, box);
        QFETCH(QSize, decoded);
        QFETCH(QPoint, clear);
        QFETCH(QPoint, drawn);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        QImage source(photo, QImage::Format_RGB32);
        source.fill(QColor(40, 120, 60));
        QVERIFY(source.save(file));

        const QImage image = decodePhoto(file, {PhotoDecodeRequest::Mode(mode), box, 24});
        QCOMPARE(image.size(), decoded);
        QCOMPARE(qAlpha(image.pixel(clear)), 0);
        QCOMPARE(qAlpha(image.pixel(drawn)), 255);
        // The middle of the picture is untouched.
        QCOMPARE(image.pixel(decoded.width() / 2, decoded.height() / 2), source.pixel(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestPhotoDecode)
#include "test_photo_decode.moc"

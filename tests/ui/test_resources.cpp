// The icon files in resources/ as Qt reads them: each holds every size from
// 16 to 64 pixels, and each size shows a picture rather than nothing.

#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>

class ResourcesTest : public QObject {
  Q_OBJECT

 private slots:
  void iconHoldsEverySize_data() {
    QTest::addColumn<QString>("fileName");
    QTest::newRow("program icon") << QStringLiteral("pokopen.ico");
    QTest::newRow("right answer") << QStringLiteral("FACE02.ICO");
    QTest::newRow("wrong answer") << QStringLiteral("MISC20.ICO");
  }

  void iconHoldsEverySize() {
    QFETCH(QString, fileName);
    QImageReader reader(QStringLiteral(RESOURCES_DIR "/") + fileName);
    QCOMPARE(reader.format(), QByteArray("ico"));

    QSet<int> sizes;
    for (int index = 0; index < reader.imageCount(); ++index) {
      QVERIFY(reader.jumpToImage(index));
      const QImage image = reader.read();
      QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
      QCOMPARE(image.width(), image.height());
      // The centre of every drawing is opaque: a blank or fully transparent
      // frame would show as no picture at all.
      QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);
      sizes.insert(image.width());
    }
    QCOMPARE(sizes, (QSet<int>{16, 24, 32, 48, 64}));
  }
};

QTEST_MAIN(ResourcesTest)
#include "test_resources.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures compiled into the program as pixels are, pixel for pixel, what
// Qt makes of the files they were generated from: the backgrounds from their
// BMP files, the print glyph and the icon from their PNG files.
#include "ui/Pictures.h"

#include "qtcompat/QtCompat.h"

#include <QImage>
#include <QtTest>

using namespace Qt::StringLiterals;

class PicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void compiledInPicturesAreTheirFiles_data();
    void compiledInPicturesAreTheirFiles();
};

void PicturesTest::compiledInPicturesAreTheirFiles_data()
{
    QTest::addColumn<QPixmap>("compiledIn");
    QTest::addColumn<QString>("file");
    using zorvel::Picture;
    QTest::newRow("header") << zorvel::loadPicture(Picture::Header) << u"header.bmp"_s;
    QTest::newRow("panel") << zorvel::loadPicture(Picture::Panel) << u"panel.bmp"_s;
    QTest::newRow("strip") << zorvel::loadPicture(Picture::Strip) << u"strip.bmp"_s;
    QTest::newRow("print glyph") << zorvel::loadPicture(Picture::PrintGlyph) << u"print.png"_s;
    QTest::newRow("icon, 32 px") << zorvel::programIconPixmap(32) << u"zorvel-32.png"_s;
    QTest::newRow("icon, 16 px") << zorvel::programIconPixmap(16) << u"zorvel-16.png"_s;
}

void PicturesTest::compiledInPicturesAreTheirFiles()
{
    QFETCH(QPixmap, compiledIn);
    QFETCH(QString, file);
    const QImage decoded(QStringLiteral(ZORVEL_RESOURCES_DIR) + u'/' + file);
    QVERIFY(!decoded.isNull());
    QCOMPARE(compiledIn.size(), decoded.size());
    QCOMPARE(compiledIn.hasAlphaChannel(), decoded.hasAlphaChannel());
    // As shown: both through a pixmap, which premultiplies the alpha.
    QCOMPARE(compiledIn.toImage(), QPixmap::fromImage(decoded).toImage());
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"

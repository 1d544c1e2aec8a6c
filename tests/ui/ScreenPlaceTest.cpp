// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on screens it fits and screens it does not: its opening
// place (64, 8) where it fits, else moved onto the free area, never resized;
// and the expert's names whole in their field. Run on a 1280 x 1024 screen at 100 %,
// 150 % and 200 % (CTest sets QT_SCALE_FACTOR).
#include "ui/ScreenPlace.h"

#include "qtcompat/QtCompat.h"
#include "tests/ui/WindowDriver.h"
#include "ui/ZorvelPolForm.h"

#include <QComboBox>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QtTest>

using namespace zorvel;
using namespace zorvel::test;
using namespace Qt::StringLiterals;

namespace {

// The right edge of the ink that `text` draws in `font`, in pixels from where
// it starts: what the eye sees of it, whatever the font's metrics round.
qreal inkRight(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 2 * metrics.height(), 2 * metrics.height(),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, metrics.height()), text);
    painter.end();
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return x + 1;
        }
    }
    return 0;
}

} // namespace

class ScreenPlaceTest : public QObject, public WindowDriver
{
    Q_OBJECT

public:
    // The screens are scaled as the program has them scaled.
    static void initMain() { prepareHighDpi(); }

private slots:
    void placeOnScreen_data();
    void placeOnScreen();
    void windowIsPutOnTheScreen();
    void expertNamesFitTheirField_data();
    void expertNamesFitTheirField();
};

void ScreenPlaceTest::placeOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");

    const QRect window(QPoint(64, 8), QSize(608, 547));
    QTest::newRow("100 %: the designed place")
        << window << QRect(0, 0, 1280, 1024) << QPoint(64, 8);
    QTest::newRow("150 %: still fits") << window << QRect(0, 0, 853, 683) << QPoint(64, 8);
    // 1200 x 1040 pixels on 1280 x 1024: left as far as it must, top at the
    // top, the same size.
    QTest::newRow("200 %") << window << QRect(0, 0, 640, 512) << QPoint(32, 0);
    QTest::newRow("a panel along the top") << window << QRect(0, 30, 1280, 994) << QPoint(64, 30);
    QTest::newRow("a panel along the left")
        << window << QRect(100, 0, 1180, 1024) << QPoint(100, 8);
    QTest::newRow("just fits") << window << QRect(0, 0, 672, 555) << QPoint(64, 8);
    QTest::newRow("one pixel short each way") << window << QRect(0, 0, 671, 554) << QPoint(63, 7);
    QTest::newRow("a screen left of the first") << QRect(QPoint(-1216, 8), QSize(608, 547))
                                                << QRect(-1280, 0, 1280, 1024) << QPoint(-1216, 8);
    QTest::newRow("off the right of its screen")
        << QRect(QPoint(1000, 8), QSize(608, 547)) << QRect(0, 0, 1280, 1024) << QPoint(672, 8);
    QTest::newRow("no screen known") << window << QRect() << QPoint(64, 8);
}

void ScreenPlaceTest::placeOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, place);

    QCOMPARE(zorvel::placeOnScreen(frame, available), place);
}

void ScreenPlaceTest::windowIsPutOnTheScreen()
{
    if (!OffscreenScreensConfigurable && QGuiApplication::platformName() == u"offscreen"_s)
        QSKIP("this Qt's offscreen platform has one 800 x 600 screen: it takes no configfile");
    QVERIFY(start());
    TZorvelPolForm *form = window();
    QScreen *screen = form->screen();
    // 1280 x 1024 pixels, give or take Qt's rounding to logical pixels.
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    QVERIFY(qAbs(pixels.width() - 1280) <= 1 && qAbs(pixels.height() - 1024) <= 1);
    const QRect available = screen->availableGeometry();
    const QRect frame = form->frameGeometry();
    // Never resized: the client area stays 600 x 501 at every scale.
    QCOMPARE(form->size(), QSize(600, form->menuBar()->sizeHint().height() + 501));

    const QRect designed(QPoint(64, 8), frame.size());
    if (available.contains(designed)) {
        QCOMPARE(frame.topLeft(), QPoint(64, 8));
    } else {
        QVERIFY(screen->devicePixelRatio() > 1.5);
        QVERIFY(available.left() <= frame.left() && frame.right() <= available.right());
        QCOMPARE(frame.top(), available.top());
        // The print button and "Не учитывать" are on the screen.
        for (const QString &name : {u"ButtonPrint"_s, u"OptionButton5"_s}) {
            const QWidget *widget = find(name);
            const QRect onScreen(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            QVERIFY2(available.contains(onScreen.topLeft())
                         && available.right() >= onScreen.right(),
                     qPrintable(name));
        }
    }
    stop();
}

void ScreenPlaceTest::expertNamesFitTheirField_data()
{
    QTest::addColumn<int>("item");
    // The names the tests seed, as long as those a first start seeds.
    for (int item = 0; item < 4; ++item)
        QTest::addRow("name %d", item + 1) << item;
}

void ScreenPlaceTest::expertNamesFitTheirField()
{
    QFETCH(int, item);

    QVERIFY(start());
    auto *combo = find<QComboBox>(u"ComboBox1"_s);
    combo->setCurrentIndex(item);
    QCOMPARE(combo->size(), QSize(105, 24));
    QLineEdit *field = combo->lineEdit();
    const QFont face = field->font();
    if (QFontInfo(combo->font()).family() != u"System"_s)
        QCOMPARE(QFontInfo(face).family(), u"Liberation Sans Narrow"_s);
    QCOMPARE(face.pixelSize(), 13);
    // The line edit keeps two pixels each side of its text; what is drawn of
    // the name (its ink, to the last full stop) must lie within the rest.
#ifdef Q_OS_WIN
    // Windows has the System face, so the narrow face is never taken there;
    // under Wine the offscreen platform lacks it and measures the narrow face
    // with FreeType fully hinted, a pixel wider than either real platform draws.
    if (QGuiApplication::platformName() == u"offscreen"_s
        && !zorvel::fontFamilies().contains(u"System"_s))
        QSKIP("the fit is measured with the Linux build's font engine, not offscreen under Wine");
#endif
    const QMargins margins = field->textMargins();
    const int room = field->contentsRect().width() - margins.left() - margins.right() - 4;
    const qreal ink = inkRight(face, combo->currentText());
    QVERIFY2(
        ink <= room,
        qPrintable(u"«%1» reaches %2 px of %3"_s.arg(combo->currentText()).arg(ink).arg(room)));
    stop();
}

QTEST_MAIN(ScreenPlaceTest)
#include "ScreenPlaceTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The faces the program is drawn in. The window asks for Times New Roman and
// the page for Arial; on this platform their metric twins from Liberation
// stand in, and every width and line break was laid out with them. A machine
// without them must say so plainly; a machine with no fonts at all must still
// run the program, if unreadably.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/ProgramWindows.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zorvel;
using namespace Qt::StringLiterals;

class FontsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faces_data();
    void faces();
    // Run by CTest with fontconfig pointed at a configuration without fonts.
    void withoutAnyFont();
};

void FontsTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void FontsTest::faces_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("use");
    QTest::newRow("Times New Roman")
        << u"Times New Roman"_s << u"Liberation Serif"_s << u"every caption of the main window"_s;
    QTest::newRow("Arial") << u"Arial"_s << u"Liberation Sans"_s << u"the printed appendix"_s;
}

void FontsTest::faces()
{
    QFETCH(QString, asked);
    QFETCH(QString, face);
    QFETCH(QString, use);

    const bool installed = zorvel::fontFamilies().contains(face);
    QFont font(asked);
    font.setBold(true);
    font.setPixelSize(16);
    const QString resolved = QFontInfo(font).family();
    const QString missing = u"%1 is not installed (asked for as %2, it draws %3; fontconfig gives "
                            u"\"%4\" instead): install the Debian package fonts-liberation2"_s.arg(
                                face, asked, use, resolved);
    QVERIFY2(installed, qPrintable(missing));
    QVERIFY2(
        resolved == face,
        qPrintable(u"%1 is installed, yet fontconfig gives \"%2\" for %3: the metric "
                   u"aliases of its configuration (30-metric-aliases.conf) are not in force"_s.arg(
                       face, resolved, asked)));
}

void FontsTest::withoutAnyFont()
{
    // fontconfig still names its generic families, but no face stands behind them.
    const QString face = QFontInfo(QFont(u"Times New Roman"_s)).family();
    if (!face.isEmpty())
        QSKIP("fontconfig finds fonts here; CTest runs this case as robust_fonts_none, with "
              "FONTCONFIG_FILE naming a configuration without font folders");

    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form()));
    windows.form().grab();

    windows.mark(tagOf(1, OptionMale));
    windows.mark(tagOf(19, OptionMale));
    windows.mark(tagOf(39, OptionMale));
    windows.mark(tagOf(38, OptionFemale));
    QCOMPARE(windows.koefText(), u"47,712"_s);
    QCOMPARE(windows.verdictText(), u"М"_s);

    // The preview paints the page, without a face to paint it in, and the
    // page goes into a PDF all the same.
    int pages = 0;
    bool painted = false;
    QString saveError;
    const QString pdf = root.folder() + u"/без шрифтов.pdf"_s;
    windows.onPreview([&](TQRPreviewWindow *window) {
        pages = window->previewWidget()->pageCount();
        painted = !window->previewWidget()->grab().isNull();
        saveError = window->savePage(pdf);
    });
    windows.print();
    QCOMPARE(windows.previews(), 1);
    QCOMPARE(pages, 1);
    QVERIFY(painted);
    QCOMPARE(saveError, QString());
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(windows.report().previewWindows().isEmpty());
    QCOMPARE(windows.report().QRLabelDK->caption(), u"47,712"_s);

    // The About box too.
    bool aboutShown = false;
    QTimer::singleShot(0, &windows.form(), [&] {
        aboutShown = QApplication::activeModalWidget() == &windows.about();
        if (QWidget *front = QApplication::activeModalWidget())
            front->close();
    });
    windows.form().findChild<QAction *>(u"About1"_s)->trigger();
    QVERIFY(aboutShown);
    QVERIFY(windows.form().isVisible());
}

QTEST_MAIN(FontsTest)
#include "FontsTest.moc"

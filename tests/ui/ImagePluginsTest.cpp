// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the About box come on show without loading any
// image-format plug-in. Their own pictures and icons are compiled in as
// pixels, and Qt's own images (the menu bar's extension arrow) are PNG, which
// Qt reads itself; asking every plug-in whether it reads a file, as building
// an icon from a file name does, would map them all at every start. Built here
// on their own, without the report and its preview's icons.
#include "app/ProgramWindows.h"
#include "qtcompat/QtCompat.h"
#include "tests/support/SettingsRoot.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The image-format plug-ins mapped into this process.
QStringList mappedImagePlugins()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {u"(no /proc/self/maps)"_s};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const zorvel::QtSize at = line.indexOf("/imageformats/");
        if (at >= 0 && !found.contains(QString::fromUtf8(line.mid(at))))
            found << QString::fromUtf8(line.mid(at));
    }
    return found;
}

} // namespace

class ImagePluginsTest : public QObject
{
    Q_OBJECT

private slots:
    void windowsShownWithoutImagePlugins();
};

void ImagePluginsTest::windowsShownWithoutImagePlugins()
{
    QCOMPARE(mappedImagePlugins(), QStringList());

    zorvel::test::SettingsRoot settings("Name1=Воронцов А.В.\n");
    zorvel::prepareApplication();
    TZorvelPolForm form(settings.key());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TAboutBox about(&form);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(mappedImagePlugins(), QStringList());
    about.hide();

    // The check sees a plug-in once one is loaded: asking for every format
    // loads them all.
    QVERIFY(QImageReader::supportedImageFormats().contains("jpeg"));
    QVERIFY(!mappedImagePlugins().isEmpty());
}

QTEST_MAIN(ImagePluginsTest)
#include "ImagePluginsTest.moc"

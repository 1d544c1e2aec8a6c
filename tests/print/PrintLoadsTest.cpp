// SPDX-License-Identifier: GPL-3.0-or-later
// What printing needs is loaded by the first print command, never by the
// start: libcups with the twenty libraries it brings, and Qt's CUPS print
// support. A run that never prints maps none of it. The test functions run in
// this order in one process, each looking at what the ones before left mapped.
#include "print/CupsLibrary.h"
#include "print/DetachedTask.h"
#include "print/Printers.h"
#include "qtcompat/QtCompat.h"
#include "report/QRZorvelForm.h"
#include "tests/support/ProgramWindows.h"
#include "ui/ZorvelPolForm.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const auto LibCups = u"/libcups.so"_s;
const auto CupsPrintSupport = u"/printsupport/libcupsprintersupport.so"_s;
const auto ImageFormats = u"/imageformats/"_s;

// The files of this process's mappings whose paths hold one of `parts`.
QStringList mapped(const QStringList &parts)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    QSet<QString> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const zorvel::QtSize at = line.indexOf('/');
        if (at < 0)
            continue;
        const QString file = QString::fromLocal8Bit(line.mid(at));
        for (const QString &part : parts) {
            if (file.contains(part))
                files.insert(file);
        }
    }
    QStringList sorted(files.begin(), files.end());
    sorted.sort();
    return sorted;
}

} // namespace

class PrintLoadsTest : public QObject
{
    Q_OBJECT

private slots:
    void theReportLoadsNothingOfPrinting();
    void theStartLoadsNothingOfPrintingAndTheFirstPrintCommandDoes();
    void unusableLibraryIsToldWhy_data();
    void unusableLibraryIsToldWhy();
};

void PrintLoadsTest::theReportLoadsNothingOfPrinting()
{
    // The report exists from the start; so does its preview's machinery,
    // which waits for the first print command to make anything.
    const TQRZorvelForm report;
    QCoreApplication::processEvents();
    QCOMPARE(mapped({LibCups, CupsPrintSupport, ImageFormats}), QStringList());
    QVERIFY(zorvel::DetachedTasks::waitForAll(0ms));
}

void PrintLoadsTest::theStartLoadsNothingOfPrintingAndTheFirstPrintCommandDoes()
{
    // What the main window loads for its own pictures is the window's
    // tests' to look at; here, what belongs to printing.
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form()));
    QCOMPARE(mapped({LibCups, CupsPrintSupport}), QStringList());
    QVERIFY2(zorvel::DetachedTasks::waitForAll(0ms),
             "a printer is being made before any print command");
    QCOMPARE(windows.report().printers().current(), nullptr);

    windows.print();
    QCOMPARE(windows.previews(), 1);
    // The report's printer is made meanwhile, away from the window's thread;
    // here the service named does not exist, so that takes no time.
    QTRY_VERIFY_WITH_TIMEOUT(windows.report().printers().current(), 10000);
    QVERIFY(zorvel::DetachedTasks::waitForAll(10s));
    const QStringList loaded = mapped({LibCups, CupsPrintSupport});
    qInfo() << "loaded by the first print command:" << loaded;
    QCOMPARE(loaded.size(), 2);
    QVERIFY2(loaded.first().endsWith(u"/libcups.so.2"_s), qPrintable(loaded.first()));
    QVERIFY(loaded.last().endsWith(CupsPrintSupport));
    // The program's own calls reach it.
    QString why;
    QVERIFY2(zorvel::cupsLibrary(&why), qPrintable(why));
}

void PrintLoadsTest::unusableLibraryIsToldWhy_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("told");
    QTest::newRow("no such file")
        << QByteArray("libzorvel-no-such-cups.so.2")
        << u"библиотека «libzorvel-no-such-cups.so.2» не загружается (libzorvel-no-such-cups.so.2: "_s;
    QTest::newRow("a library without its functions")
        << QByteArray("libm.so.6") << u"в библиотеке «libm.so.6» нет функции cupsAddOption"_s;
}

void PrintLoadsTest::unusableLibraryIsToldWhy()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, told);
    zorvel::CupsLibrary library;
    QString why;
    QVERIFY(!zorvel::openCupsLibrary(file.constData(), library, why));
    // The loader's own words follow, in the system's language.
    QVERIFY2(why.startsWith(told), qPrintable(why));
    // Nothing half resolved is handed out.
    QVERIFY(!library.cupsAddOption);
    QVERIFY(!library.httpClose);
}

QTEST_MAIN(PrintLoadsTest)
#include "PrintLoadsTest.moc"

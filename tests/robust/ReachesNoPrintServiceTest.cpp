// SPDX-License-Identifier: GPL-3.0-or-later
// Every test runs with CUPS_SERVER naming a socket that does not exist
// (zorvel_add_test), so that none prints on, or waits for, the print service
// of the machine the tests run on. This one tries to reach it the way the
// program does, through Qt's printer list, and must find nothing there.
#include "qtcompat/QtCompat.h"

#include <QFileInfo>
#include <QPrinterInfo>
#include <QTest>

using namespace Qt::StringLiterals;

class ReachesNoPrintServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void theServiceNamedIsNowhere()
    {
        const QString server = qEnvironmentVariable("CUPS_SERVER");
        QVERIFY2(!server.isEmpty(), "CUPS_SERVER is not set: the machine's print service is asked");
        QVERIFY2(!QFileInfo::exists(server),
                 qPrintable(u"CUPS_SERVER names something that exists: "_s + server));
    }

    void noQueueOfTheMachineIsFound()
    {
        const QStringList queues = QPrinterInfo::availablePrinterNames();
        QVERIFY2(queues.isEmpty(),
                 qPrintable(u"a test sees the machine's print queues: "_s + queues.join(u", "_s)));
        QCOMPARE(QPrinterInfo::defaultPrinterName(), QString());
    }
};

QTEST_GUILESS_MAIN(ReachesNoPrintServiceTest)
#include "ReachesNoPrintServiceTest.moc"

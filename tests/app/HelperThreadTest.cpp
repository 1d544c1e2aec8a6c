// SPDX-License-Identifier: GPL-3.0-or-later
// A helper begun beside its caller does its work, and does it on every
// processor its caller may use: the hold that starts it off the caller's
// processor is gone before the work begins, so nothing the work starts
// inherits it.
#include "app/HelperThread.h"

#include <QTest>
#include <sched.h>

class HelperThreadTest : public QObject
{
    Q_OBJECT
private slots:
    void workRunsOnAllTheCallersProcessors_data();
    void workRunsOnAllTheCallersProcessors();
};

void HelperThreadTest::workRunsOnAllTheCallersProcessors_data()
{
    QTest::addColumn<int>("processors");
    QTest::newRow("a caller on one processor") << 1;
    QTest::newRow("a caller on two processors") << 2;
    QTest::newRow("a caller on all it was given") << 0;
}

void HelperThreadTest::workRunsOnAllTheCallersProcessors()
{
    QFETCH(int, processors);
    cpu_set_t given;
    CPU_ZERO(&given);
    QCOMPARE(sched_getaffinity(0, sizeof given, &given), 0);
    cpu_set_t caller = given;
    if (processors > 0) {
        if (CPU_COUNT(&given) < processors)
            QSKIP("this test is given fewer processors than the row needs");
        CPU_ZERO(&caller);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
            if (CPU_ISSET(cpu, &given)) {
                CPU_SET(cpu, &caller);
                ++taken;
            }
        }
        QCOMPARE(sched_setaffinity(0, sizeof caller, &caller), 0);
    }

    cpu_set_t during;
    CPU_ZERO(&during);
    bool ran = false;
    std::jthread helper = zorvel::startBesideCaller(
        [&] { ran = sched_getaffinity(0, sizeof during, &during) == 0; });
    QVERIFY(helper.joinable());
    helper.join();
    sched_setaffinity(0, sizeof given, &given);

    QVERIFY(ran);
    QVERIFY(CPU_EQUAL(&during, &caller));
}

QTEST_GUILESS_MAIN(HelperThreadTest)
#include "HelperThreadTest.moc"

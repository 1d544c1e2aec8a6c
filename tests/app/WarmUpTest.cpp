// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"
#include "app/WarmUpThread.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <atomic>
#include <pthread.h>
#include <sched.h>

using namespace Qt::StringLiterals;

namespace {

// Restores the test thread's processors and the application's font.
class Restore
{
public:
    Restore() { sched_getaffinity(0, sizeof m_processors, &m_processors); }
    ~Restore()
    {
        sched_setaffinity(0, sizeof m_processors, &m_processors);
        QApplication::setFont(m_font);
    }
    const cpu_set_t &processors() const { return m_processors; }

private:
    cpu_set_t m_processors {};
    QFont m_font = QApplication::font();
};

bool contains(const cpu_set_t &outer, const cpu_set_t &inner)
{
    cpu_set_t both;
    CPU_AND(&both, &outer, &inner);
    return CPU_EQUAL(&both, &inner);
}

} // namespace

class WarmUpTest : public QObject
{
    Q_OBJECT

private slots:
    void helperRunsBesideTheCallersProcessor_data();
    void helperRunsBesideTheCallersProcessor();
    void defaultFamilyBecomesTheInstalledFaceQtWouldUse_data();
    void defaultFamilyBecomesTheInstalledFaceQtWouldUse();
};

void WarmUpTest::helperRunsBesideTheCallersProcessor_data()
{
    QTest::addColumn<bool>("oneProcessor");
    QTest::newRow("caller on several processors") << false;
    QTest::newRow("caller held to one processor") << true;
}

void WarmUpTest::helperRunsBesideTheCallersProcessor()
{
    QFETCH(bool, oneProcessor);
    const Restore restore;
    cpu_set_t caller = restore.processors();
    if (oneProcessor) {
        const int here = sched_getcpu();
        QVERIFY(here >= 0);
        CPU_ZERO(&caller);
        CPU_SET(here, &caller);
        QCOMPARE(sched_setaffinity(0, sizeof caller, &caller), 0);
    } else if (CPU_COUNT(&caller) < 2) {
        QSKIP("this machine gives the test one processor");
    }

    std::atomic<bool> release = false;
    std::atomic<bool> ran = false;
    std::jthread helper = zorvel::startBeside([&] {
        while (!release)
            std::this_thread::yield();
        ran = true;
    });
    QVERIFY(helper.joinable());
    cpu_set_t besides;
    CPU_ZERO(&besides);
    QCOMPARE(pthread_getaffinity_np(helper.native_handle(), sizeof besides, &besides), 0);
    release = true;
    helper.join();
    QVERIFY(ran);

    QVERIFY(contains(caller, besides));
    // One processor fewer than the caller's, never none.
    QCOMPARE(CPU_COUNT(&besides), oneProcessor ? 1 : CPU_COUNT(&caller) - 1);
}

void WarmUpTest::defaultFamilyBecomesTheInstalledFaceQtWouldUse_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("Qt's generic family") << u"Sans Serif"_s << true;
    QTest::newRow("a family nothing provides") << u"Zorvel Test No Such Face"_s << true;
    QTest::newRow("an installed family") << u"Liberation Sans"_s << false;
}

void WarmUpTest::defaultFamilyBecomesTheInstalledFaceQtWouldUse()
{
    QFETCH(QString, family);
    QFETCH(bool, renamed);
    const Restore restore;
    if (!renamed && !QFontDatabase::families().contains(family))
        QSKIP("Liberation Sans is not installed here");
    QFont font = QApplication::font();
    font.setFamilies({family});
    font.setPointSize(9);
    QApplication::setFont(font);
    // The face Qt itself ends on for this font, through its own fallback.
    const QString used = QFontInfo(font).family();

    zorvel::nameInstalledDefaultFamily();

    const QFont named = QApplication::font();
    QCOMPARE(named.family(), renamed ? used : family);
    QVERIFY(QFontDatabase::families().contains(named.family()));
    QCOMPARE(QFontInfo(named).family(), used);
    QCOMPARE(named.pointSize(), 9);
}

QTEST_MAIN(WarmUpTest)
#include "WarmUpTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Every thread of a start may run on every processor the process was started
// with. A thread that narrows its own set hands the narrowed set on to each
// thread and process it starts, for the whole run: Qt's session-bus thread,
// made by whichever thread first asks for the bus, and a bus daemon libdbus
// starts through the X display. Each case runs in a child copy of this test,
// started on the test's processors as the program is started, which goes
// through the program's start (the font warm-up, the application object, the
// bus warm-up, the three windows) and then lists every thread whose
// processors differ from its own at its start.
//
// The test starts an Xvfb of its own; where none can start it reports itself
// skipped (exit code 77), or fails where every test is required.
#include "app/FontWarmUp.h"
#include "app/Startup.h"
#include "qtcompat/QtCompat.h"
#include "tests/support/PrivateX.h"
#include "tests/support/RequiredSkip.h"
#include "tests/support/SettingsRoot.h"
#include "ui/ZorvelPolForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sched.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char ChildVariable[] = "ZORVEL_PROCESSORS_TEST_CHILD";
// The name Qt gives the thread that carries its bus connections.
constexpr char BusThread[] = "QDBusConnection";

QString processorsText(const cpu_set_t &set)
{
    QStringList numbers;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            numbers << QString::number(cpu);
    }
    return numbers.join(u',');
}

// One line for each thread of this process: its name, then "ok" or the
// processors it may run on where they are not `started`.
QStringList threadLines(const cpu_set_t &started)
{
    QStringList lines;
    const QDir tasks(u"/proc/self/task"_s);
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + u"/comm"_s));
        const QString name = comm.open(QIODevice::ReadOnly)
            ? QString::fromUtf8(comm.readAll()).trimmed()
            : u"(gone)"_s;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(tid.toInt(), sizeof allowed, &allowed) != 0)
            continue; // ended meanwhile
        lines << name + u' '
                + (CPU_EQUAL(&allowed, &started) ? u"ok"_s : u"on "_s + processorsText(allowed));
    }
    return lines;
}

} // namespace

class ThreadProcessorsXTest : public QObject
{
    Q_OBJECT
private slots:
    void everyThreadKeepsTheProcessorsOfTheStart_data();
    void everyThreadKeepsTheProcessorsOfTheStart();
};

void ThreadProcessorsXTest::everyThreadKeepsTheProcessorsOfTheStart_data()
{
    QTest::addColumn<bool>("ownBus");
    QTest::newRow("a session bus of the test's own") << true;
    QTest::newRow("no session bus") << false;
}

void ThreadProcessorsXTest::everyThreadKeepsTheProcessorsOfTheStart()
{
    QFETCH(bool, ownBus);
    cpu_set_t processors;
    CPU_ZERO(&processors);
    QCOMPARE(sched_getaffinity(0, sizeof processors, &processors), 0);
    if (CPU_COUNT(&processors) < 2)
        ZORVEL_SKIP_MISSING("this test is given one processor: no thread could have fewer");

    std::optional<zorvel::test::PrivateServer> bus;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), u"1"_s);
    if (ownBus) {
        bus.emplace(std::vector<std::string> {"dbus-daemon", "--session", "--nofork",
                                              "--print-address={fd}"});
        if (bus->line().empty())
            ZORVEL_SKIP_MISSING("no session bus could start (dbus-daemon)");
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromStdString(bus->line()));
    } else {
        // A bus that is not there, so that libdbus starts no daemon that
        // would outlive the test.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                           u"unix:path=/nonexistent/zorvel-test-has-no-session-bus"_s);
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60'000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());

    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The bus thread is there to be looked at: it is the one that keeps a
    // narrowed set for the whole run.
    QVERIFY2(!lines.filter(QString::fromLatin1(BusThread)).isEmpty(),
             qPrintable(lines.join(u"; ")));
    const QStringList narrowed = lines.filter(u" on "_s);
    QVERIFY2(narrowed.isEmpty(), qPrintable(narrowed.join(u"; ")));
}

// A child copy: the program's start as main makes it, over settings of its
// own; once the windows are shown, its threads are listed and the run ends.
static int childRun(int argc, char **argv)
{
    cpu_set_t started;
    CPU_ZERO(&started);
    if (sched_getaffinity(0, sizeof started, &started) != 0)
        return 2;
    const std::jthread fonts = zorvel::warmUpFonts();
    const zorvel::test::SettingsRoot root;
    const auto app = zorvel::makeApplication(argc, argv);
    QTimer::singleShot(0, app.get(), [&started] {
        for (const QString &line : threadLines(started))
            std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        ZorvelPolForm->close();
    });
    return zorvel::runZorvel(*app, root.key());
}

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (qEnvironmentVariableIsSet(ChildVariable))
        return childRun(argc, argv);
    const zorvel::test::PrivateX x;
    if (x.display().empty())
        return zorvel::test::skipProgram("app_threads_x", "no X server could start (Xvfb)");
    setenv("DISPLAY", x.display().c_str(), 1);
    QCoreApplication app(argc, argv);
    ThreadProcessorsXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "ThreadProcessorsXTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The built program asked what it is, and started where it cannot run: it
// answers or ends with one line of its own, never with Qt's abort, and never
// writes the machine's settings meanwhile.
#include "qtcompat/QtCompat.h"
#include "tests/support/RequiredSkip.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    bool crashed = true;
    QByteArray out;
    QByteArray err;
};

// The environment of a start on a machine with no display at all.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return env;
}

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(10000))
        return result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// What is at the machine's settings place, to tell that a run left it alone.
QString machineSettings()
{
    const QFileInfo folder(u"/etc/xdg/Talvex"_s);
    return folder.exists() ? folder.lastModified().toString(Qt::ISODateWithMs) : u"absent"_s;
}

const QByteArray NoDisplay
    = "zorvel: no display: set DISPLAY or run under an X server (for instance xvfb-run)\n";

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void startsInAPrivateMachine_data();
    void startsInAPrivateMachine();
};

void CommandLineTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray version = "zorvel 1.0.0\n";
    const QByteArray help
        = u"Использование: zorvel [--version | --help]\n"
          "Определение пола черепа по анатомо-морфологическим признакам "
          "(по методу В.Н.Звягина) с печатью приложения к заключению "
          "эксперта.\n"
          "Настройки: /etc/xdg/Talvex/Morindal.conf; подробнее: man zorvel\n"_s.toUtf8();
    QTest::newRow("--version") << QStringList {u"--version"_s} << 0 << version << QByteArray();
    QTest::newRow("--help") << QStringList {u"--help"_s} << 0 << help << QByteArray();
    // Every other argument is ignored; the first of the two options answers.
    QTest::newRow("ignored, then --version")
        << QStringList {u"-x"_s, u"Name1=x"_s, u"--version"_s} << 0 << version << QByteArray();
    QTest::newRow("--help before --version")
        << QStringList {u"--help"_s, u"--version"_s} << 0 << help << QByteArray();
    QTest::newRow("no display") << QStringList() << 1 << QByteArray() << NoDisplay;
    QTest::newRow("no display, ignored argument")
        << QStringList {u"--verbose"_s} << 1 << QByteArray() << NoDisplay;
}

// Run as the machine's own program would be, with no display: none of these
// reaches the settings, so the machine's are safe even when the tests run as
// root.
void CommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const QString settingsBefore = machineSettings();
    const Run result = run(QStringLiteral(ZORVEL_BINARY), arguments, withoutDisplay());
    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(machineSettings(), settingsBefore);
}

void CommandLineTest::startsInAPrivateMachine_data()
{
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<bool>("asUser");
    QTest::addColumn<QByteArray>("settingsLine");

    const QByteArray tail = "; the expert list stays empty; see zorvel(1)\n";
    const QByteArray file = "zorvel: /etc/xdg/Talvex/Morindal.conf: ";
    // Root's first start seeds and says nothing.
    QTest::newRow("first start") << QString() << false << QByteArray();
    QTest::newRow("no right to create")
        << QString() << true << QByteArray(file + "Permission denied" + tail);
    QTest::newRow("no valid line")
        << u"mkdir -p /etc/xdg/Talvex && printf '[General]\\nName1 = Иванов И.И.\\n' "
           "> /etc/xdg/Talvex/Morindal.conf"_s
        << true << QByteArray(file + "no readable Title or Name1..Name4 line" + tail);
    QTest::newRow("root-only file")
        << u"mkdir -p /etc/xdg/Talvex && echo Name1=А > /etc/xdg/Talvex/Morindal.conf && "
           "chmod 600 /etc/xdg/Talvex/Morindal.conf"_s
        << true << QByteArray(file + "Permission denied" + tail);
    QTest::newRow("readable names")
        << u"mkdir -p /etc/xdg/Talvex && echo Name1=А > /etc/xdg/Talvex/Morindal.conf"_s << true
        << QByteArray();
}

// The whole start-up of the built program, up to the display: in a mount
// namespace of its own with an empty /etc/xdg, so the machine's is never
// touched. The display named does not exist, so the program ends right after
// the settings, and the lines it wrote show what a real start writes.
void CommandLineTest::startsInAPrivateMachine()
{
    QFETCH(QString, arrange);
    QFETCH(bool, asUser);
    QFETCH(QByteArray, settingsLine);

    const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (unshare.isEmpty() || setpriv.isEmpty())
        ZORVEL_SKIP_MISSING("unshare and setpriv (util-linux) are needed");
    const Run probe = run(unshare, {u"--mount"_s, u"--propagation"_s, u"private"_s, u"true"_s},
                          withoutDisplay());
    if (probe.crashed || probe.exitCode != 0)
        ZORVEL_SKIP_MISSING("No mount namespace of our own here (not root?)");

    QString script = u"set -e; mount -t tmpfs -o mode=0755 zorvel-test /etc/xdg; "_s;
    if (!arrange.isEmpty())
        script += arrange + u"; "_s;
    script += asUser ? u"exec \"$2\" --reuid=65534 --regid=65534 --clear-groups \"$1\""_s
                     : u"exec \"$1\""_s;
    QProcessEnvironment env = withoutDisplay();
    // An X display that is not there: Qt gives up once the settings are done.
    env.insert(u"DISPLAY"_s, u":97"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

    const QString settingsBefore = machineSettings();
    const Run result = run(unshare,
                           {u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                            script, u"sh"_s, QStringLiteral(ZORVEL_BINARY), setpriv},
                           env);
    QCOMPARE(machineSettings(), settingsBefore);
    QVERIFY2(!result.crashed, result.err.constData());
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QByteArray());

    // The settings' line, when there is one, then the display's, and nothing
    // else: Qt's own words about the display it could not open are not shown.
    const QByteArray display = "zorvel: cannot open the display; set DISPLAY or run under an X "
                               "server (for instance xvfb-run)\n";
    QCOMPARE(result.err, settingsLine + display);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"

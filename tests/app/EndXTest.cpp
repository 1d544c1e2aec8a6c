// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program's run on a real X server: once the main window has
// closed, the program ends at once, without tearing its windows and Qt down,
// unless text the user copied from one of its fields is on the clipboard,
// which only the teardown hands on to the clipboard manager. Each case runs in
// a child copy of this test, started as the program starts, whose field gets
// its text and its Ctrl+C by keys.
//
// The test starts an Xvfb of its own; where none can start it reports itself
// skipped (exit code 77), or failed where every test is required.
#include "app/Startup.h"
#include "qtcompat/QtCompat.h"
#include "tests/support/PrivateX.h"
#include "tests/support/RequiredSkip.h"
#include "tests/support/SettingsRoot.h"
#include "ui/ZorvelPolForm.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr char ChildVariable[] = "ZORVEL_END_TEST_CHILD";
constexpr char Returned[] = "runZorvel returned";
// The sanitizer build always tears down, for its leak checker.
constexpr bool AlwaysTornDown = ZORVEL_TEST_SANITIZED;

} // namespace

class EndXTest : public QObject
{
    Q_OBJECT
private slots:
    void endOfTheRun_data();
    void endOfTheRun();
    void teardownFollowsTheClipboard();
};

void EndXTest::endOfTheRun_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("tornDown");
    QTest::newRow("nothing copied") << u""_s << AlwaysTornDown;
    QTest::newRow("a number typed, not copied") << u"type"_s << AlwaysTornDown;
    QTest::newRow("a number typed and copied") << u"copy"_s << true;
}

void EndXTest::endOfTheRun()
{
    QFETCH(QString, keys);
    QFETCH(bool, tornDown);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), keys.isEmpty() ? u"none"_s : keys);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60'000));
    const QByteArray output = child.readAllStandardOutput();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAllStandardError().constData());
    QCOMPARE(output.contains(Returned), tornDown);
}

void EndXTest::teardownFollowsTheClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QCOMPARE(zorvel::endNeedsTeardown(), AlwaysTornDown);
    clipboard->setText(u"12"_s);
    QVERIFY(clipboard->ownsClipboard());
    QVERIFY(zorvel::endNeedsTeardown());
    clipboard->clear();
    QCOMPARE(zorvel::endNeedsTeardown(), AlwaysTornDown);
}

// A child copy: the program's own run over settings of its own, ended as the
// program ends it, after the keys its case names.
static int childRun(QApplication &app, const QByteArray &keys)
{
    const zorvel::test::SettingsRoot root;
    QTimer::singleShot(0, &app, [keys] {
        auto *field = ZorvelPolForm->findChild<QLineEdit *>(u"EditPril"_s);
        if (keys != "none") {
            QTest::keyClicks(field, u"12"_s);
            if (keys == "copy") {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
            }
        }
        ZorvelPolForm->close();
    });
    const int status = zorvel::runZorvel(app, root.key(), zorvel::RunEnd::EndProcess);
    std::puts(Returned);
    std::fflush(stdout);
    return zorvel::finishRun(status);
}

int main(int argc, char **argv)
{
    const bool isChild = qEnvironmentVariableIsSet(ChildVariable);
    std::optional<zorvel::test::PrivateX> x;
    if (!isChild) {
        x.emplace();
        if (x->display().empty()) {
            return zorvel::test::skipProgram("app_end_x", "no X server could start (Xvfb)");
        }
        setenv("DISPLAY", x->display().c_str(), 1);
    }
    zorvel::test::useXcbWithoutSessionBus();
    QApplication app(argc, argv);
    if (isChild)
        return childRun(app, qgetenv(ChildVariable));
    EndXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "EndXTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayPlugin.h"
#include "app/FontWarmUp.h"
#include "app/WarmUpThread.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <atomic>
#include <dlfcn.h>
#include <map>
#include <pthread.h>
#include <sched.h>

using namespace Qt::StringLiterals;

namespace {

// Restores the test thread's processors and the application's font.
class Restore
{
public:
    // Pid 0 means the calling thread, so the mask saved is the test thread's own.
    Restore() { sched_getaffinity(0, sizeof m_processors, &m_processors); }
    // Runs also when QVERIFY, QCOMPARE or QSKIP leaves a test early, so the next row starts from
    // the same processors and font.
    ~Restore()
    {
        sched_setaffinity(0, sizeof m_processors, &m_processors);
        QApplication::setFont(m_font);
    }
    const cpu_set_t &processors() const { return m_processors; }

private:
    cpu_set_t m_processors {};
    // Taken at construction, so a Restore has to be declared before the test changes the font.
    QFont m_font = QApplication::font();
};

// The environment a row of the display plug-in test describes.
std::map<std::string, std::string> g_environment;

// Looks a name up as getenv does, giving null for an absent one. The pointer refers into
// g_environment and holds until that map is changed.
const char *fromRow(const char *name)
{
    const auto found = g_environment.find(name);
    return found == g_environment.end() ? nullptr : found->second.c_str();
}

// True when inner is a subset of outer, found by checking that the intersection equals inner. With
// outer {0,1,2}, inner {1,2} passes, while {2,3} leaves {2} and fails. An empty inner passes too,
// so the caller also checks the count.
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
    void displayPluginIsPreloadedOnlyWhereQtWillTakeIt_data();
    void displayPluginIsPreloadedOnlyWhereQtWillTakeIt();
    void preloadedDisplayPluginIsTheOneQtLoads();
};

void WarmUpTest::helperRunsBesideTheCallersProcessor_data()
{
    QTest::addColumn<bool>("oneProcessor");
    QTest::newRow("caller on several processors") << false;
    QTest::newRow("caller held to one processor") << true;
}

// Starts a helper, holds it in a loop while its processor mask is read, then lets it finish. A
// caller allowed on 8 processors expects the helper on 7 of them; a caller held to one expects it
// on that same one.
void WarmUpTest::helperRunsBesideTheCallersProcessor()
{
    QFETCH(bool, oneProcessor);
    const Restore restore;
    cpu_set_t caller = restore.processors();
    if (oneProcessor) {
        // The processor the thread is on now is one it may use, so narrowing the mask to it is
        // accepted.
        const int here = sched_getcpu();
        QVERIFY(here >= 0);
        CPU_ZERO(&caller);
        CPU_SET(here, &caller);
        QCOMPARE(sched_setaffinity(0, sizeof caller, &caller), 0);
    } else if (CPU_COUNT(&caller) < 2) {
        // With a single processor there is no second one to set the helper on, and the other row
        // covers that case.
        QSKIP("this machine gives the test one processor");
    }

    // Both flags are declared before the helper that refers to them, so they are destroyed after
    // it.
    std::atomic<bool> release = false;
    std::atomic<bool> ran = false;
    std::jthread helper = zorvel::startBeside([&] {
        // Keeps the thread alive until its mask has been read through the native handle.
        while (!release)
            std::this_thread::yield();
        ran = true;
    });
    QVERIFY(helper.joinable());
    cpu_set_t besides;
    CPU_ZERO(&besides);
    // This call returns an error number directly instead of setting errno, hence the comparison
    // with 0.
    QCOMPARE(pthread_getaffinity_np(helper.native_handle(), sizeof besides, &besides), 0);
    release = true;
    // After the join the helper's work is over, so ran holds its final value.
    helper.join();
    QVERIFY(ran);

    // The helper must not end up on a processor outside the caller's mask.
    QVERIFY(contains(caller, besides));
    // One processor fewer than the caller's, never none.
    QCOMPARE(CPU_COUNT(&besides), oneProcessor ? 1 : CPU_COUNT(&caller) - 1);
}

void WarmUpTest::defaultFamilyBecomesTheInstalledFaceQtWouldUse_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("warmedUp");
    QTest::newRow("Qt's generic family") << u"Sans Serif"_s << true << false;
    QTest::newRow("a family nothing provides") << u"Zorvel Test No Such Face"_s << true << false;
    QTest::newRow("an installed family") << u"Liberation Sans"_s << false << false;
    // The warm-up thread has found the generic family's stand-in beforehand.
    QTest::newRow("Qt's generic family, after the warm-up") << u"Sans Serif"_s << true << true;
    QTest::newRow("an installed family, after the warm-up")
        << u"Liberation Sans"_s << false << true;
}

void WarmUpTest::defaultFamilyBecomesTheInstalledFaceQtWouldUse()
{
    QFETCH(QString, family);
    QFETCH(bool, renamed);
    QFETCH(bool, warmedUp);
    const Restore restore;
    if (warmedUp) {
        // The jthread joins when this block ends, so the warm-up has finished before the font is
        // set below.
        std::jthread warmUp = zorvel::warmUpFonts();
        QVERIFY(warmUp.joinable());
    }
    // Rows that expect a rename need no particular font. The other rows name a real family and
    // mean nothing without it.
    if (!renamed && !QFontDatabase::families().contains(family))
        QSKIP("Liberation Sans is not installed here");
    QFont font = QApplication::font();
    // Replaces the whole family list, so no further family of the earlier font is left to fall
    // back on.
    font.setFamilies({family});
    font.setPointSize(9);
    QApplication::setFont(font);
    // The face Qt itself ends on for this font, through its own fallback.
    const QString used = QFontInfo(font).family();

    // Works on the application's font, which is why setFont has to come first.
    zorvel::nameInstalledDefaultFamily();

    const QFont named = QApplication::font();
    QCOMPARE(named.family(), renamed ? used : family);
    // The name must be one the font database lists, which a generic or unknown family need not be.
    QVERIFY(QFontDatabase::families().contains(named.family()));
    // The name may change but the face may not: the new name has to resolve to the face the old
    // one ended on.
    QCOMPARE(QFontInfo(named).family(), used);
    QCOMPARE(named.pointSize(), 9);
}

void WarmUpTest::displayPluginIsPreloadedOnlyWhereQtWillTakeIt_data()
{
    using Environment = std::map<std::string, std::string>;
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<bool>("preloaded");
    QTest::newRow("an X display, the default platform") << Environment {{"DISPLAY", ":0"}} << true;
    QTest::newRow("an X display, X11 named")
        << Environment {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}} << true;
    QTest::newRow("an X11 session")
        << Environment {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}} << true;
    QTest::newRow("another platform named")
        << Environment {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}} << false;
    QTest::newRow("no display") << Environment {} << false;
    QTest::newRow("a Wayland display beside X")
        << Environment {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}} << false;
    // The session type alone decides here; WAYLAND_DISPLAY is absent.
    QTest::newRow("a Wayland session")
        << Environment {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}} << false;
    // The same session with xcb named gives the opposite result, so an explicit platform outranks
    // the session type.
    QTest::newRow("a Wayland session, X11 named") << Environment {{"DISPLAY", ":0"},
                                                                  {"XDG_SESSION_TYPE", "wayland"},
                                                                  {"QT_QPA_PLATFORM", "xcb"}}
                                                  << true;
    QTest::newRow("plug-ins from a folder of the user's")
        << Environment {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM_PLUGIN_PATH", "/tmp"}} << false;
}

void WarmUpTest::displayPluginIsPreloadedOnlyWhereQtWillTakeIt()
{
    using Environment = std::map<std::string, std::string>;
    // The alias keeps the comma of the map's type out of the macro's arguments, where it would
    // split them.
    QFETCH(Environment, environment);
    QFETCH(bool, preloaded);
    // Set before the call, since fromRow reads the row through this global.
    g_environment = environment;
    const auto file = zorvel::displayPluginToPreload(fromRow);
    QCOMPARE(file.has_value(), preloaded);
    if (file)
        QVERIFY(QString::fromStdString(*file).endsWith(u"/platforms/libqxcb.so"_s));
}

void WarmUpTest::preloadedDisplayPluginIsTheOneQtLoads()
{
    g_environment = {{"DISPLAY", ":0"}};
    const auto file = zorvel::displayPluginToPreload(fromRow);
    QVERIFY(file);
    // Qt takes a platform plug-in from the first of its library folders that
    // holds one by that name.
    QString qtsOwn;
    // The order of the folders matters: the search stops at the first hit, and a later copy is not
    // the one compared.
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        if (QFile::exists(folder + u"/platforms/libqxcb.so"_s)) {
            qtsOwn = folder + u"/platforms/libqxcb.so"_s;
            break;
        }
    }
    if (qtsOwn.isEmpty())
        QSKIP("Qt's X11 plug-in is not installed here");
    // Canonical paths resolve links, so one file reached through two folder names compares equal.
    QCOMPARE(QFileInfo(QString::fromStdString(*file)).canonicalFilePath(),
             QFileInfo(qtsOwn).canonicalFilePath());

    // And the program's own environment, set so, has it loaded.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland"
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        QSKIP("this environment leaves the choice to Qt");
    // RTLD_NOLOAD gives a handle only for a library already in the process, and that handle counts
    // as a reference, hence the dlclose. If it is loaded beforehand, the check at the end would
    // prove nothing.
    if (void *before = dlopen(file->c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(before);
        QSKIP("the X11 plug-in is loaded in this process already");
    }
    // The array is null for an unset variable and merely empty for one set to nothing; the
    // restoring lambda depends on that difference.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":0");
    // Takes no lookup function, unlike displayPluginToPreload, so the real environment had to be
    // changed for it.
    zorvel::preloadDisplayPlugin();
    const auto restore = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    // Both variables are put back before the next check, which may leave the test.
    restore("QT_QPA_PLATFORM", platform);
    restore("DISPLAY", display);
    // Finds the library only if the preload brought it in and left it loaded.
    void *loaded = dlopen(file->c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    QVERIFY(loaded);
    // Gives back the reference taken by the check just above.
    dlclose(loaded);
}

QTEST_MAIN(WarmUpTest)
#include "WarmUpTest.moc"

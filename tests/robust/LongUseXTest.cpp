// SPDX-License-Identifier: GPL-3.0-or-later
// A long day of printing on a real X server: the preview opened by Ctrl+P and
// closed by Escape a thousand times, each preview shown, painted and active
// before it goes. On X every preview is a native window that is exposed and
// painted, which the offscreen platform never does to a preview closed at
// once: what a paint leaves behind (pixmaps of its icons, cached by the
// style) only piles up here.
//
// What is held is the resident size with the heap's free pages handed back
// (heldResidentKiB), read over the second half of the day: by then whatever
// the program makes once has been made, however slowly a loaded machine got
// there, and a leak of even half a kibibyte a preview shows. A second row
// plants such a leak and must see the bound broken, so the measure is known
// to catch one.
//
// The test starts an Xvfb of its own; where none can start it reports itself
// skipped (exit code 77), or failed where every test is required.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/robust/Resident.h"
#include "tests/support/PrivateX.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/RequiredSkip.h"
#include "ui/ZorvelPolForm.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

using namespace zorvel;

namespace {

constexpr int CycleCount = ROBUST_X_CYCLE_COUNT;
// Growth is measured from here to the last preview.
constexpr int HalfDay = CycleCount / 2;
// Half a kibibyte a preview over the second half; what the program's bounded
// caches still take in then stays well below it.
constexpr qint64 MaxGrowthKiB = HalfDay / 2;
// As in the offscreen long-use test: the sanitizer's quarantine grows with
// the work done, so its build counts the cycles but holds no bound.
constexpr bool HoldBound = !ROBUST_SANITIZED;
// Generous: a loaded machine may take seconds to map a window.
constexpr int WaitMs = 30'000;

bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, WaitMs);
}

} // namespace

class LongUseXTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printAndEscape_data();
    void printAndEscape();
};

void LongUseXTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QApplication::setQuitOnLastWindowClosed(false);
}

void LongUseXTest::printAndEscape_data()
{
    QTest::addColumn<int>("plantedBytes");
    QTest::addColumn<bool>("bounded");
    QTest::newRow("as shipped") << 0 << true;
    // One small allocation a preview, kept until the row ends, as a leak
    // would keep it.
    QTest::newRow("a leak of 1 KiB a preview planted") << 1024 << false;
}

void LongUseXTest::printAndEscape()
{
    QFETCH(int, plantedBytes);
    QFETCH(bool, bounded);
    if (!HoldBound && plantedBytes > 0)
        QSKIP("no bound is held in this build, so none can be seen broken");
    std::vector<std::unique_ptr<char[]>> planted;
    // A step of a preview that did not happen; the cycles stop there.
    QString failed;
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key(),
                                         zorvel::test::ProgramWindows::Previews::LeaveOpen);
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form(), WaitMs));
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();

    // Each preview, once shown: waited for until it is on the screen, painted
    // and active, then closed by its Escape key.
    QObject::connect(&windows.report(), &TQuickRep::previewOpened, &windows.report(),
                     [&failed, &planted, plantedBytes](TQRPreviewWindow *shown) {
                         if (plantedBytes > 0) {
                             planted.push_back(std::make_unique<char[]>(plantedBytes));
                             std::memset(planted.back().get(), 1, plantedBytes);
                         }
                         QTimer::singleShot(0, shown, [&failed, window = QPointer(shown)] {
                             if (!QTest::qWaitForWindowExposed(window, WaitMs))
                                 failed = u"the preview was never exposed"_s;
                             else if (!activate(window))
                                 failed = u"the preview never became active"_s;
                             if (!window)
                                 return;
                             if (!failed.isEmpty()) {
                                 window->close();
                                 return;
                             }
                             QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
                         });
                     });

    qint64 atHalfDay = 0;
    for (int i = 1; i <= CycleCount && failed.isEmpty(); ++i) {
        // A mark between prints, so each preview has a page of its own.
        windows.mark(tagOf(i % FeatureCount, (i / FeatureCount) % 2 ? OptionMale : OptionFemale));
        QVERIFY2(activate(&windows.form()), "the main window never became active");
        // Returns once the preview it opens has gone.
        QTest::keyClick(windows.form().windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(failed.isEmpty(), qPrintable(u"cycle %1: %2"_s.arg(i).arg(failed)));
        QCOMPARE(windows.previews(), i);
        QVERIFY(windows.report().previewWindows().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i == 1 || i == 50 || i == 100 || i == HalfDay || i == CycleCount) {
            const qint64 held = zorvel::test::heldResidentKiB();
            qInfo("after %d previews: resident %lld KiB", i, held);
            if (i == HalfDay)
                atHalfDay = held;
        }
    }
    const qint64 after = zorvel::test::heldResidentKiB();
    const qint64 growth = after - atHalfDay;
    qInfo("%d previews by Ctrl+P and Escape: %+lld KiB over the last %d (bound %s)", CycleCount,
          growth, CycleCount - HalfDay,
          HoldBound ? qPrintable(u"%1 KiB"_s.arg(MaxGrowthKiB)) : "not held here");

    // Every preview has gone with its Escape: no hidden window is left over.
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    QCOMPARE(windows.report().QRLabelDK->caption(), windows.koefText());
    if (!HoldBound)
        return;
    if (bounded)
        QVERIFY2(growth <= MaxGrowthKiB,
                 qPrintable(u"grew by %1 KiB over the last %2 previews"_s.arg(growth).arg(
                     CycleCount - HalfDay)));
    else
        QVERIFY2(
            growth > MaxGrowthKiB,
            qPrintable(
                u"the planted leak went unseen: %1 KiB over the last %2 previews"_s.arg(growth).arg(
                    CycleCount - HalfDay)));
}

int main(int argc, char **argv)
{
    const zorvel::test::PrivateX x;
    if (x.display().empty())
        return zorvel::test::skipProgram("robust_long_use_x", "no X server could start (Xvfb)");
    setenv("DISPLAY", x.display().c_str(), 1);
    zorvel::test::useXcbWithoutSessionBus();
    QApplication app(argc, argv);
    LongUseXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "LongUseXTest.moc"

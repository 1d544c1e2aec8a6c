// SPDX-License-Identifier: GPL-3.0-or-later
// A long working day in one run: the print command again and again, and the
// option buttons clicked by the thousand. Nothing may pile up: windows, loops
// or memory. The resident sizes go to the log; only a generous bound is held.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/robust/Resident.h"
#include "tests/support/ProgramWindows.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace zorvel;

namespace {

// The counts come from CMake: smaller in the sanitizer build, where every step
// costs many times as much.
constexpr int PrintCount = ROBUST_PRINT_COUNT;
constexpr int ClickCount = ROBUST_CLICK_COUNT;
constexpr int WarmUp = 20;

// AddressSanitizer holds freed memory back in its quarantine, so resident size
// there grows with the work done and says little about leaks; its own leak
// check at exit speaks for that build.
constexpr bool HoldBound = !ROBUST_SANITIZED;

constexpr qint64 MaxGrowthKiB = 32 * 1024;

void reportGrowth(const char *what, int count, qint64 before, qint64 after)
{
    qInfo("%s: %d in a row; resident %lld KiB after warm-up, %lld KiB after (%+lld KiB, bound "
          "%s)",
          what, count, before, after, after - before,
          HoldBound ? qPrintable(u"%1 KiB"_s.arg(MaxGrowthKiB)) : "not held here");
}

} // namespace

class LongUseTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printCommands();
    void optionClicks();
};

void LongUseTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void LongUseTest::printCommands()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    windows.mark(tagOf(0, OptionMale));
    for (int i = 0; i < WarmUp; ++i)
        windows.print();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    const qint64 before = zorvel::test::residentKiB();

    for (int i = 0; i < PrintCount; ++i) {
        // A mark between prints, so each preview has a page of its own to show.
        windows.mark(tagOf(i % FeatureCount, (i / FeatureCount) % 2 ? OptionMale : OptionFemale));
        windows.print();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 after = zorvel::test::residentKiB();
    reportGrowth("Print commands", PrintCount, before, after);

    QCOMPARE(windows.previews(), WarmUp + PrintCount);
    QVERIFY(windows.report().previewWindows().isEmpty());
    // Every preview has gone with its closing: no hidden window is left over.
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    QCOMPARE(windows.report().QRLabelDK->caption(), windows.koefText());
    if (HoldBound)
        QVERIFY2(after - before < MaxGrowthKiB,
                 qPrintable(u"grew by %1 KiB"_s.arg(after - before)));
}

void LongUseTest::optionClicks()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    QVERIFY(QTest::qWaitForWindowExposed(&windows.form()));

    // Goes to the feature's panel, then clicks the button as the mouse does.
    std::array<OptionValue, FeatureCount> expected;
    expected.fill(OptionNotCounted);
    auto click = [&](int step) {
        // A stride prime to 120 reaches every button, in an order that jumps
        // between panels.
        const int tag = (step * 77) % OptionTagCount;
        const int feature = tag / OptionCount;
        windows.form().ButtonOtdelClick(static_cast<int>(FeatureCatalogue()[feature].panel));
        QTest::mouseClick(windows.optionButton(tag), Qt::LeftButton);
        // Between two clicks of a hand the event loop runs: the paints that a
        // change of panel posts are done, not left to pile up in the queue.
        QCoreApplication::processEvents();
        expected[feature] = OptionValue(tag % OptionCount);
    };
    for (int i = 0; i < WarmUp * 10; ++i)
        click(i);
    const qint64 before = zorvel::test::residentKiB();
    for (int i = 0; i < ClickCount; ++i)
        click(i);
    const qint64 after = zorvel::test::residentKiB();
    reportGrowth("Option clicks", ClickCount, before, after);

    // The window still counts exactly what is marked.
    const AssessmentState &state = windows.form().assessment();
    int men = 0, women = 0;
    for (int k = 0; k < FeatureCount; ++k) {
        QCOMPARE(state.FeatureOptions[k], expected[k]);
        QCOMPARE(windows.optionButton(tagOf(k, expected[k]))->isChecked(), true);
        men += expected[k] == OptionMale;
        women += expected[k] == OptionFemale;
    }
    QCOMPARE(state.CountMen, men);
    QCOMPARE(state.CountWom, women);
    QCOMPARE(state.CountUnknown, FeatureCount - men - women);
    if (HoldBound)
        QVERIFY2(after - before < MaxGrowthKiB,
                 qPrintable(u"grew by %1 KiB"_s.arg(after - before)));
}

QTEST_MAIN(LongUseTest)
#include "LongUseTest.moc"

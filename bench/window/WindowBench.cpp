// SPDX-License-Identifier: GPL-3.0-or-later
// The two things the expert waits for in the window: a mark, from the click
// to ДК and the verdict shown, and the print command, from the menu to the
// first page painted in its preview. The real windows, on Qt's offscreen
// platform unless another is given, with a settings folder of their own.
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "settings/SettingsKey.h"
#include "tests/support/ProgramWindows.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A settings folder seeded as a first start seeds it.
struct SeededSettings {
    SeededSettings() { zorvel::seedDefaults(root.key()); }
    zorvel::test::SettingsRoot root;
};

// The program's three windows as the start leaves them, over a seeded
// settings folder, the main window shown and exposed. Previews stay open for
// the benchmark to close.
class Session : private SeededSettings, public zorvel::test::ProgramWindows
{
public:
    Session()
        : ProgramWindows(root.key(), Previews::LeaveOpen)
    {
        m_ready = QTest::qWaitForWindowExposed(&form());
        m_koef = form().findChild<QLabel *>(u"LabelKoef"_s);
        m_sex = form().findChild<QLabel *>(u"LabelSex"_s);
    }

    bool ready() const { return m_ready && m_koef && m_sex; }
    QString shown() const { return m_sex->text() + u' ' + m_koef->text(); }

private:
    QLabel *m_koef = nullptr;
    QLabel *m_sex = nullptr;
    bool m_ready = false;
};

// The option buttons of the frontal bone, the panel on show at start, in an
// order that moves ДК across the whole scale and through all three verdicts,
// so that nearly every click changes what both labels show.
const std::array<int, 14> &frontalTags()
{
    // feature * 3 + option; features 0..5 and 39 stand on this panel.
    static const std::array<int, 14> tags {0, 3, 6, 9, 13, 16, 117, 1, 4, 7, 10, 14, 17, 118};
    return tags;
}

// The buttons of frontalTags(), in its order.
std::array<QAbstractButton *, 14> frontalButtons(const Session &session)
{
    std::array<QAbstractButton *, 14> buttons {};
    for (std::size_t k = 0; k < buttons.size(); ++k)
        buttons[k] = session.optionButton(frontalTags()[k]);
    return buttons;
}

// The handler alone, as the button group calls it.
void BM_ButtonSelectClick(benchmark::State &state)
{
    Session session;
    if (!session.ready()) {
        state.SkipWithError("the main window did not show");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        session.form().ButtonSelectClick(frontalTags()[i]);
        i = (i + 1) % frontalTags().size();
    }
    benchmark::DoNotOptimize(session.shown());
}
BENCHMARK(BM_ButtonSelectClick)->Unit(benchmark::kMicrosecond);

// A mouse click on the option button: press and release through the
// application, the button group, the handler, both labels' new texts.
void BM_OptionMouseClick(benchmark::State &state)
{
    Session session;
    if (!session.ready()) {
        state.SkipWithError("the main window did not show");
        return;
    }
    const auto buttons = frontalButtons(session);
    const QString before = session.shown();
    std::size_t i = 0;
    for (auto _ : state) {
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        i = (i + 1) % buttons.size();
    }
    if (session.shown() == before)
        state.SkipWithError("the clicks changed nothing the window shows");
}
BENCHMARK(BM_OptionMouseClick)->Unit(benchmark::kMicrosecond);

// The same click and then the repaint it asks for, so that the new texts
// are on the screen.
void BM_OptionMouseClickPainted(benchmark::State &state)
{
    Session session;
    if (!session.ready()) {
        state.SkipWithError("the main window did not show");
        return;
    }
    const auto buttons = frontalButtons(session);
    std::size_t i = 0;
    for (auto _ : state) {
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        i = (i + 1) % buttons.size();
    }
}
BENCHMARK(BM_OptionMouseClickPainted)->Unit(benchmark::kMicrosecond);

// Watches a preview for the first paint of its page and then closes it.
// The zero timer fires once that paint and its flush are done: the moment
// the page is on the screen.
class FirstPagePaint : public QObject
{
public:
    FirstPagePaint(const QElapsedTimer &clock, TQRPreviewWindow *window)
        : m_clock(clock)
        , m_window(window)
    {
        if (auto *view = window->previewWidget()->findChild<QGraphicsView *>())
            view->viewport()->installEventFilter(this);
    }
    qint64 paintedNs() const { return m_paintedNs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] {
                m_paintedNs = m_clock.nsecsElapsed();
                if (m_window)
                    m_window->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer &m_clock;
    QPointer<TQRPreviewWindow> m_window;
    bool m_seen = false;
    qint64 m_paintedNs = -1;
};

// The print command: the heading read, every label filled, the preview
// window made and shown, the page painted in it. The time is up to that
// paint; closing the window again is counted apart ("close_ms").
void BM_PrintToFirstPagePainted(benchmark::State &state)
{
    Session session;
    if (!session.ready()) {
        state.SkipWithError("the main window did not show");
        return;
    }
    // A page with marks on it, as a real one has.
    for (int tag : frontalTags())
        session.form().ButtonSelectClick(tag);

    QElapsedTimer clock;
    std::unique_ptr<FirstPagePaint> watch;
    QObject::connect(
        &session.report(), &TQuickRep::previewOpened, &session.report(),
        [&](TQRPreviewWindow *window) { watch = std::make_unique<FirstPagePaint>(clock, window); });
    // Ends a preview that is never painted, so that the failure shows.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &session.report(), [&session] {
        for (TQRPreviewWindow *window : session.report().previewWindows())
            window->close();
    });

    double closeMs = 0;
    for (auto _ : state) {
        watch.reset();
        watchdog.start(10000);
        clock.start();
        session.form().N1Click();
        const qint64 returnedNs = clock.nsecsElapsed();
        watchdog.stop();
        if (!watch || watch->paintedNs() < 0) {
            state.SkipWithError("the preview's page was never painted");
            break;
        }
        state.SetIterationTime(double(watch->paintedNs()) / 1e9);
        closeMs += double(returnedNs - watch->paintedNs()) / 1e6;
        // The preview's window is deleted later; let it go before the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (state.iterations() > 0)
        state.counters["close_ms"] = closeMs / double(state.iterations());
}
BENCHMARK(BM_PrintToFirstPagePainted)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

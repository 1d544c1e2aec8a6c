// SPDX-License-Identifier: GPL-3.0-or-later
// The handle on work beside the window's thread: its answer reaches the
// listener through the event loop while the handle is held, and never once it
// has been let go, even an answer posted before; a task let go before its
// answer is made lets that answer go on its own thread; and the one count of
// live tasks is what the program's end can wait on. Thousands of tasks that
// end as soon as they start each run once and answer once: a thread system
// that loses or repeats a thread when one ends as its creator lets go of it
// fails there.
#include "print/DetachedTask.h"

#include "qtcompat/QtCompat.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using zorvel::DetachedTask;
using zorvel::DetachedTasks;
using zorvel::TaskControl;

namespace {

// Work that waits until the test lets it go on.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// An answer that notes the thread it is destroyed on.
struct Traced {
    std::shared_ptr<std::thread::id> diedOn;
    Traced() = default;
    explicit Traced(std::shared_ptr<std::thread::id> where)
        : diedOn(std::move(where))
    { }
    Traced(Traced &&other) noexcept = default;
    Traced &operator=(Traced &&other) noexcept = default;
    ~Traced()
    {
        if (diedOn)
            *diedOn = std::this_thread::get_id();
    }
};

void runEventLoop()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class DetachedTaskTest : public QObject
{
    Q_OBJECT

private slots:
    void answerReachesTheListener();
    void answerPostedBeforeTheLetGoIsNeverDelivered();
    void answerMadeAfterTheLetGoDiesOnTheTasksThread();
    void everyShortTaskRunsAndAnswersOnce();
};

void DetachedTaskTest::answerReachesTheListener()
{
    QObject listener;
    int delivered = 0, answer = 0;
    std::thread::id workedOn;
    DetachedTask<int> task(
        &listener,
        [&](int value) {
            ++delivered;
            answer = value;
        },
        [&workedOn](TaskControl &control) {
            workedOn = std::this_thread::get_id();
            return control.abandoned() ? -1 : 42;
        });
    QVERIFY(QTest::qWaitFor([&] { return delivered > 0; }, 10000));
    QCOMPARE(answer, 42);
    QVERIFY(workedOn != std::this_thread::get_id());
    QVERIFY(DetachedTasks::waitForAll(10s));
    runEventLoop();
    QCOMPARE(delivered, 1);
}

void DetachedTaskTest::answerPostedBeforeTheLetGoIsNeverDelivered()
{
    QObject listener;
    bool delivered = false;
    {
        DetachedTask<int> task(
            &listener, [&delivered](int) { delivered = true; }, [](TaskControl &) { return 1; });
        // The work ends and posts its answer; the loop has not run yet.
        QVERIFY(DetachedTasks::waitForAll(10s));
    }
    runEventLoop();
    QVERIFY(!delivered);
}

void DetachedTaskTest::answerMadeAfterTheLetGoDiesOnTheTasksThread()
{
    QObject listener;
    Gate gate;
    std::atomic<bool> sawLetGo = false;
    bool delivered = false;
    const auto diedOn = std::make_shared<std::thread::id>();
    {
        DetachedTask<Traced> task(
            &listener, [&delivered](Traced) { delivered = true; },
            [&gate, &sawLetGo, diedOn](TaskControl &control) {
                gate.pass();
                sawLetGo = control.abandoned();
                return Traced(diedOn);
            });
        // Still running: the count says so, and an end would not wait for it.
        QVERIFY(!DetachedTasks::waitForAll(0ms));
    }
    gate.release();
    QVERIFY(DetachedTasks::waitForAll(10s));
    runEventLoop();
    QVERIFY(sawLetGo);
    QVERIFY(!delivered);
    QVERIFY(*diedOn != std::thread::id());
    QVERIFY(*diedOn != std::this_thread::get_id());
}

void DetachedTaskTest::everyShortTaskRunsAndAnswersOnce()
{
    constexpr int Tasks = 3000;
    // At most this many alive at once, as a loaded machine lets them be.
    constexpr int Alive = 64;
    QObject listener;
    std::vector<std::atomic<int>> runs(Tasks);
    std::vector<int> answers(Tasks, 0);
    std::vector<std::unique_ptr<DetachedTask<int>>> tasks;
    int delivered = 0;
    for (int i = 0; i < Tasks; ++i) {
        tasks.push_back(std::make_unique<DetachedTask<int>>(
            &listener,
            [&answers, &delivered](int index) {
                ++answers[static_cast<std::size_t>(index)];
                ++delivered;
            },
            [&runs, i](TaskControl &) {
                ++runs[static_cast<std::size_t>(i)];
                return i;
            }));
        if (i - delivered >= Alive)
            QVERIFY2(QTest::qWaitFor([&] { return i - delivered < Alive; }, 30000),
                     qPrintable(u"%1 of %2 tasks answered"_s.arg(delivered).arg(i + 1)));
    }
    QVERIFY2(QTest::qWaitFor([&] { return delivered == Tasks; }, 30000),
             qPrintable(u"%1 of %2 tasks answered"_s.arg(delivered).arg(Tasks)));
    QVERIFY(DetachedTasks::waitForAll(10s));
    runEventLoop();
    for (int i = 0; i < Tasks; ++i) {
        QCOMPARE(runs[static_cast<std::size_t>(i)].load(), 1);
        QCOMPARE(answers[static_cast<std::size_t>(i)], 1);
    }
}

QTEST_GUILESS_MAIN(DetachedTaskTest)
#include "DetachedTaskTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The handle on work beside the window's thread: its answer reaches the
// listener through the event loop while the handle is held, and never once it
// has been let go, even an answer posted before; a task let go before its
// answer is made lets that answer go on its own thread; and the one count of
// live tasks is what the program's end can wait on.
#include "print/DetachedTask.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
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

QTEST_GUILESS_MAIN(DetachedTaskTest)
#include "DetachedTaskTest.moc"

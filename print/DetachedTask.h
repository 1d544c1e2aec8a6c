// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zorvel {

// Every piece of work that runs beside the window's thread goes through here:
// making printers, and print jobs, on every platform. The work may wait on
// the print service for as long as the service takes, so its thread is never
// joined; the window's thread holds a DetachedTask, a handle on it, and never
// waits for it.
//
// What crosses between the threads: the copies the work was given (never an
// object of the program's), the Answer it returns, and the flags of Control.
// The answer reaches its listener through the listener's event loop. Once the
// handle is let go, nothing more is delivered, not even an answer already on
// its way; the work sees abandoned() at its next chance, and an answer made
// after that is destroyed on the work's own thread.
class DetachedTasks
{
public:
    // Waits at most `bound` for every task still running, of every kind, and
    // says whether none is left. A program about to end asks first: work
    // inside Qt's printer code while the process runs its exit code would
    // meet Qt's print support half torn down. Where no task ever started,
    // this returns at once.
    static bool waitForAll(std::chrono::milliseconds bound);

private:
    template<typename> friend class DetachedTask;
    friend struct TaskThread;
    // Counted from before a task's thread starts until it has let go of
    // everything it held.
    static void started();
    static void ended();

    // What a task's thread runs, once, and then destroys there.
    struct Body {
        virtual ~Body() = default;
        virtual void run() = 0;
    };
    template<typename Run> struct BodyOf final : Body {
        explicit BodyOf(Run run)
            : m_run(std::move(run))
        { }
        void run() override { m_run(); }
        Run m_run;
    };
    // Starts a thread that nobody joins and that counts as running until
    // the body has been destroyed, or throws std::system_error, the task
    // then not counted.
    static void startThread(std::unique_ptr<Body> body);
};

// What the work sees of its handle.
class TaskControl
{
public:
    // Whether the handle has been let go: the answer will reach no one.
    bool abandoned() const
    {
        const std::lock_guard lock(m_mutex);
        return m_abandoned;
    }
    // Marks the work as handed to the print service where it can no longer
    // be withdrawn, unless the handle has been let go: then false, and the
    // work should stop.
    bool handOver()
    {
        const std::lock_guard lock(m_mutex);
        if (m_abandoned)
            return false;
        m_handedOver = true;
        return true;
    }

private:
    template<typename> friend class DetachedTask;
    mutable std::mutex m_mutex;
    bool m_abandoned = false;
    bool m_handedOver = false;
};

template<typename Answer> class DetachedTask
{
public:
    // Runs `work(control)` on a thread of its own; the Answer it returns
    // reaches `deliver` on `listener`'s thread, unless the handle has been
    // let go by then. The listener must outlive the handle (it is usually
    // the handle's owner).
    template<typename Work>
    DetachedTask(QObject *listener, std::function<void(Answer)> deliver, Work work)
        : m_state(std::make_shared<State>())
    {
        m_state->deliver = std::move(deliver);
        auto run = [state = m_state, listener, work = std::move(work)]() mutable {
            {
                std::optional<Answer> answer(work(state->control));
                std::unique_lock lock(state->control.m_mutex);
                if (!state->control.m_abandoned) {
                    state->answer = std::move(answer);
                    // Posted while the handle, and so the listener, is still
                    // there; run on the listener's thread, where the handle
                    // is let go, so that a handle let go meanwhile is seen.
                    QMetaObject::invokeMethod(
                        listener, [state] { state->deliverAnswer(); }, Qt::QueuedConnection);
                }
                // Otherwise the answer goes here, on this thread, with the
                // lock given back first.
                lock.unlock();
            }
        };
        DetachedTasks::startThread(
            std::make_unique<DetachedTasks::BodyOf<decltype(run)>>(std::move(run)));
    }

    DetachedTask(const DetachedTask &) = delete;
    DetachedTask &operator=(const DetachedTask &) = delete;

    // Lets the work go; never waits.
    ~DetachedTask()
    {
        const std::lock_guard lock(m_state->control.m_mutex);
        m_state->control.m_abandoned = true;
    }

    bool handedOver() const
    {
        const std::lock_guard lock(m_state->control.m_mutex);
        return m_state->control.m_handedOver;
    }

private:
    struct State {
        TaskControl control;
        std::optional<Answer> answer;
        std::function<void(Answer)> deliver;

        void deliverAnswer()
        {
            std::optional<Answer> taken;
            {
                const std::lock_guard lock(control.m_mutex);
                if (control.m_abandoned || !answer)
                    return;
                taken = std::move(answer);
                answer.reset();
            }
            deliver(std::move(*taken));
        }
    };
    std::shared_ptr<State> m_state;
};

} // namespace zorvel

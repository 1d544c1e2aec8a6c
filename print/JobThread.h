// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zorvel {

// A print's work on a thread of its own, which may wait on the print service
// for as long as the service takes: the job that started it hears the answer
// through its own thread's event loop, or, once it has let the work go, never.
// Letting go never waits: a thread still waiting goes on alone with what it
// holds, looks at abandoned() to stop at its next chance, and frees what it
// shares with the job when the last of the two is done with it.
template<typename Answer> class JobThread
{
public:
    // What the work's thread and the job share; `mutex` guards every field.
    struct Shared {
        std::mutex mutex;
        bool finished = false;
        bool abandoned = false;
        // Set by the work once what it handed to the print service can no
        // longer be withdrawn.
        bool handedOver = false;
        Answer answer {};
        // Where the answer goes, while someone still listens.
        QObject *listener = nullptr;
        std::function<void(const Answer &)> deliver;
    };

    // Runs `work(shared)` on a new thread; the Answer it returns reaches
    // `deliver` on `listener`'s thread, unless the job has let go by then.
    template<typename Work>
    JobThread(QObject *listener, std::function<void(const Answer &)> deliver, Work work)
        : m_shared(std::make_shared<Shared>())
    {
        m_shared->listener = listener;
        m_shared->deliver = std::move(deliver);
        m_thread = std::thread([shared = m_shared, work = std::move(work)]() mutable {
            Answer answer = work(*shared);
            const std::lock_guard lock(shared->mutex);
            shared->answer = std::move(answer);
            shared->finished = true;
            // Posted while the lock keeps the listener alive; it runs on the
            // listener's thread, and never once the listener is gone.
            if (shared->listener)
                QMetaObject::invokeMethod(
                    shared->listener, [shared] { shared->deliver(shared->answer); },
                    Qt::QueuedConnection);
        });
    }

    JobThread(const JobThread &) = delete;
    JobThread &operator=(const JobThread &) = delete;

    ~JobThread()
    {
        bool ended = false;
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->listener = nullptr;
            m_shared->abandoned = true;
            ended = m_shared->finished;
        }
        if (ended)
            m_thread.join();
        else
            m_thread.detach();
    }

    bool handedOver() const
    {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->handedOver;
    }

    // For the work, from its own thread: whether the job has let it go.
    static bool abandoned(Shared &shared)
    {
        const std::lock_guard lock(shared.mutex);
        return shared.abandoned;
    }

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace zorvel

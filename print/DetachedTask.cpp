// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/DetachedTask.h"

#include <cerrno>
#include <condition_variable>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <thread>
#endif

namespace zorvel {

namespace {

struct LiveTasks {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

LiveTasks &liveTasks()
{
    // Never destroyed: a task left waiting on a stalled service may end
    // after the program's exit code has run.
    static auto *tasks = new LiveTasks;
    return *tasks;
}

} // namespace

void DetachedTasks::started()
{
    const std::lock_guard lock(liveTasks().mutex);
    ++liveTasks().running;
}

void DetachedTasks::ended()
{
    const std::lock_guard lock(liveTasks().mutex);
    --liveTasks().running;
    liveTasks().ended.notify_all();
}

// The thread's first and last word: runs the body, destroys it there, and
// only then counts the task as ended.
struct TaskThread {
    static void run(std::unique_ptr<DetachedTasks::Body> body)
    {
        body->run();
        body.reset();
        DetachedTasks::ended();
    }
#ifdef _WIN32
    static unsigned __stdcall entry(void *body)
    {
        run(std::unique_ptr<DetachedTasks::Body>(static_cast<DetachedTasks::Body *>(body)));
        return 0;
    }
#endif
};

void DetachedTasks::startThread(std::unique_ptr<Body> body)
{
    started();
#ifdef _WIN32
    // A thread of the system's own, not std::thread: on a loaded machine,
    // std::thread made and detached at once over MinGW's pthreads now and
    // then never runs its task, or runs one already run and destroyed, and
    // the process crashes as the thread starts (print_task's thousands of
    // short tasks, under Wine on two busy cores: 4 runs of 5 failed). A
    // thread handle, closed at once, is the system's own way to let go.
    Body *const given = body.release();
    const auto handle = _beginthreadex(nullptr, 0, &TaskThread::entry, given, 0, nullptr);
    if (handle == 0) {
        const int error = errno;
        delete given;
        ended();
        throw std::system_error(error, std::generic_category(), "_beginthreadex");
    }
    CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
    try {
        std::thread(&TaskThread::run, std::move(body)).detach();
    } catch (...) {
        ended();
        throw;
    }
#endif
}

bool DetachedTasks::waitForAll(std::chrono::milliseconds bound)
{
    std::unique_lock lock(liveTasks().mutex);
    return liveTasks().ended.wait_for(lock, bound, [] { return liveTasks().running == 0; });
}

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/DetachedTask.h"

#include <condition_variable>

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

bool DetachedTasks::waitForAll(std::chrono::milliseconds bound)
{
    std::unique_lock lock(liveTasks().mutex);
    return liveTasks().ended.wait_for(lock, bound, [] { return liveTasks().running == 0; });
}

} // namespace zorvel

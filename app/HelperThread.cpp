// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelperThread.h"

#include <latch>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace zorvel {

std::jthread startBesideCaller(std::function<void()> work)
{
    cpu_set_t callers;
    CPU_ZERO(&callers);
    const bool known = sched_getaffinity(0, sizeof callers, &callers) == 0;
    cpu_set_t others = callers;
    const int here = sched_getcpu();
    const bool elsewhere = known && here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &callers)
        && CPU_COUNT(&callers) > 1;
    if (elsewhere)
        CPU_CLR(here, &others);
    // The thread takes its processors back only once it has been held off
    // the caller's: the other way round, the hold would be the last word.
    const auto held = std::make_shared<std::latch>(1);
    try {
        std::jthread thread([work = std::move(work), callers, known, held] {
            held->wait();
            if (known)
                static_cast<void>(pthread_setaffinity_np(pthread_self(), sizeof callers, &callers));
            work();
        });
        // A refusal leaves the thread where the system put it, which is only slower.
        if (elsewhere)
            static_cast<void>(
                pthread_setaffinity_np(thread.native_handle(), sizeof others, &others));
        held->count_down();
        return thread;
    } catch (const std::system_error &) {
        return {};
    }
}

} // namespace zorvel

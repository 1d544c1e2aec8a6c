// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <system_error>
#include <thread>
#include <utility>

namespace zorvel {

// Keeps `thread` off the processor the calling thread runs on, where the
// process may use more than one. Linux places a new thread on its creator's
// processor and moves it only when the balancer next looks: on a virtual
// machine measured here the start-up's helpers waited there for the window
// thread to block or be preempted, and each took its few milliseconds out of
// the window thread's start instead of running beside it. A thread the
// helper starts inherits the mask: that is one processor fewer, never none.
void keepOffCallersProcessor(std::jthread &thread);

// Starts `work` on a thread of its own that runs beside the calling thread;
// the object is empty where no thread can start.
template<class Work> [[nodiscard]] std::jthread startBeside(Work &&work)
{
    try {
        std::jthread thread(std::forward<Work>(work));
        keepOffCallersProcessor(thread);
        return thread;
    } catch (const std::system_error &) {
        return {};
    }
}

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <thread>

namespace zorvel {

// Starts `work` on a thread of its own that begins on another of the
// caller's processors than the one the caller runs on, where it has another,
// and then may run on every processor the caller may. Linux puts a new thread
// on its creator's processor and moves it only when its balancer next looks:
// a start-up helper left there waits for the window thread instead of running
// beside it. So the thread is started held off the caller's processor, and
// its first act, before any work, is to take back all of the caller's: every
// thread and process it starts (Qt's session-bus thread, a bus daemon libdbus
// starts) has the processors the program was started with. The hold can go
// once Linux places a new thread on an idle processor by itself. Empty where
// no thread can start.
[[nodiscard]] std::jthread startBesideCaller(std::function<void()> work);

} // namespace zorvel

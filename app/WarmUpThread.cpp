// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WarmUpThread.h"

#include <pthread.h>
#include <sched.h>

namespace zorvel {

void keepOffCallersProcessor(std::jthread &thread)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (!thread.joinable() || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(here, &allowed);
    // A refusal leaves the thread where the system put it, which is only slower.
    static_cast<void>(pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed));
}

} // namespace zorvel

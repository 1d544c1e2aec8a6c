// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

// What a test reaches in the stand-in for libcups (FaultyCups.cpp), through
// dlsym on the file it has the program open.
extern "C" {
// At the next call of the libcups function `call`, sends `signal` to `pid`
// before the call goes on; a pid of 0 stands down.
void zorvelFaultyCupsAt(const char *call, pid_t pid, int signal);
// At the next call of `call` on a connection, shuts that connection both
// ways before the call goes on.
void zorvelFaultyCupsShutAt(const char *call);
// How many faults were made.
int zorvelFaultyCupsFired();
}

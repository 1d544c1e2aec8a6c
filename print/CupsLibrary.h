// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>
#include <cups/cups.h>

namespace zorvel {

// The functions of libcups that the program calls itself, opened at the first
// print instead of linked: libcups brings some twenty libraries of its own
// (gnutls, krb5, avahi, ...), which a linked program maps and relocates at
// every start, though most starts never print. Each pointer has the type of
// the function the header declares, under the same name.
#define ZORVEL_CUPS_FUNCTIONS(F)                                                                   \
    F(cupsAddOption)                                                                               \
    F(cupsCancelJob2)                                                                              \
    F(cupsCreateJob)                                                                               \
    F(cupsDoRequest)                                                                               \
    F(cupsEncryption)                                                                              \
    F(cupsFinishDocument)                                                                          \
    F(cupsFreeDests)                                                                               \
    F(cupsFreeOptions)                                                                             \
    F(cupsGetNamedDest)                                                                            \
    F(cupsLastError)                                                                               \
    F(cupsServer)                                                                                  \
    F(cupsSetPasswordCB2)                                                                          \
    F(cupsSetServer)                                                                               \
    F(cupsStartDocument)                                                                           \
    F(cupsWriteRequestData)                                                                        \
    F(httpClose)                                                                                   \
    F(httpConnect2)                                                                                \
    F(httpError)                                                                                   \
    F(httpSetTimeout)                                                                              \
    F(httpShutdown)                                                                                \
    F(ippAddInteger)                                                                               \
    F(ippAddString)                                                                                \
    F(ippAddStrings)                                                                               \
    F(ippDelete)                                                                                   \
    F(ippFindAttribute)                                                                            \
    F(ippGetInteger)                                                                               \
    F(ippGetStatusCode)                                                                            \
    F(ippNewRequest)                                                                               \
    F(ippPort)                                                                                     \
    F(cupsUser)

struct CupsLibrary {
#define ZORVEL_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    ZORVEL_CUPS_FUNCTIONS(ZORVEL_CUPS_POINTER)
#undef ZORVEL_CUPS_POINTER
};

// The library file the program opens: the soname the headers were built for.
inline constexpr char CupsLibraryFile[] = "libcups.so.2";

// Opens `file` and resolves every function; false, with the reason in the
// user's words in `why`, where the file cannot be opened or lacks one. The
// library stays open for the rest of the run.
bool openCupsLibrary(const char *file, CupsLibrary &library, QString &why);

// The program's libcups: opened once, by whichever thread asks first, and
// shared from then on. Null where it cannot be used, `why` then saying why.
// Opening maps the library and what it needs, which takes a while: never
// asked in the window's thread.
const CupsLibrary *cupsLibrary(QString *why = nullptr);

// A connection to the print service (cupsServer()), made within `connectMs`,
// whose every wait asks `keepWaiting(http, data)` four times a second whether
// to go on; null where none can be made.
http_t *connectToPrintService(const CupsLibrary &cups, int connectMs, http_timeout_cb_t keepWaiting,
                              void *data);
// A keepWaiting for connectToPrintService that goes on until the
// std::chrono::steady_clock::time_point `deadline` points at.
int waitUntilDeadline(http_t *http, void *deadline);

// Makes cupsLibrary() open `file` in place of CupsLibraryFile: for a test
// that meets a machine without a usable libcups, before anything asks.
void useCupsLibraryFile(const char *file);

} // namespace zorvel

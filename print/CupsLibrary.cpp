// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/CupsLibrary.h"

#include "qtcompat/QtCompat.h"

#include <dlfcn.h>
#include <mutex>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;

const char *g_file = CupsLibraryFile;

} // namespace

bool openCupsLibrary(const char *file, CupsLibrary &library, QString &why)
{
    // Local: the program's own calls go through the pointers, and the
    // symbols stay out of the way of every later lookup. Qt's print support
    // plug-in, which needs the same soname, shares this copy.
    void *handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = ::dlerror();
        why = u"библиотека «%1» не загружается (%2)"_s.arg(
            QString::fromLocal8Bit(file), error ? QString::fromLocal8Bit(error) : QString());
        return false;
    }
    CupsLibrary resolved;
    QString missing;
#define ZORVEL_CUPS_RESOLVE(name)                                                                  \
    resolved.name = reinterpret_cast<decltype(resolved.name)>(::dlsym(handle, #name));             \
    if (!resolved.name && missing.isEmpty())                                                       \
        missing = QString::fromLatin1(#name);
    ZORVEL_CUPS_FUNCTIONS(ZORVEL_CUPS_RESOLVE)
#undef ZORVEL_CUPS_RESOLVE
    if (!missing.isEmpty()) {
        // Never called into, so let go again.
        ::dlclose(handle);
        why = u"в библиотеке «%1» нет функции %2"_s.arg(QString::fromLocal8Bit(file), missing);
        return false;
    }
    library = resolved;
    return true;
}

const CupsLibrary *cupsLibrary(QString *why)
{
    // Never destroyed: a print thread left waiting on a stalled service may
    // still call into it while the program ends.
    static CupsLibrary *library = nullptr;
    static QString *failure = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        auto *opened = new CupsLibrary;
        QString reason;
        if (openCupsLibrary(g_file, *opened, reason)) {
            library = opened;
        } else {
            delete opened;
            failure = new QString(reason);
        }
    });
    if (!library && why)
        *why = *failure;
    return library;
}

http_t *connectToPrintService(const CupsLibrary &cups, int connectMs, http_timeout_cb_t keepWaiting,
                              void *data)
{
    http_t *http = cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                     cups.cupsEncryption(), 1, connectMs, nullptr);
    if (http)
        cups.httpSetTimeout(http, 0.25, keepWaiting, data);
    return http;
}

int waitUntilDeadline(http_t *, void *deadline)
{
    return std::chrono::steady_clock::now()
            < *static_cast<const std::chrono::steady_clock::time_point *>(deadline)
        ? 1
        : 0;
}

void useCupsLibraryFile(const char *file)
{
    g_file = file;
}

} // namespace zorvel

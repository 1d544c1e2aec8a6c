// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for libcups that a test has the program open in its place
// (useCupsLibraryFile): every function the program calls is passed on to the
// real library, and at the call a test names, the test's own cupsd is sent a
// signal first. So a test meets the service failing at one exact moment:
// killed once the document is uploaded and before its answer is read, or the
// program's connection broken there while the service stays up.
//
// The test opens this same file and sets the moment through
// zorvelFaultyCupsAt (see FaultyCups.h); the program's copy is the same
// copy, since a file opened twice is loaded once.
#include "tests/print/FaultyCups.h"

#include <atomic>
#include <cstring>
#include <cups/cups.h>
#include <dlfcn.h>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/socket.h>

namespace {

std::mutex g_mutex;
std::string g_call;
pid_t g_pid = 0;
int g_signal = 0;
std::atomic<int> g_fired {0};

bool g_shut = false;

int realHttpGetFd(http_t *http);

// At the named call, once: sends the signal, or shuts the connection the
// call is given, both ways, as a network that breaks would.
void reached(const char *call, http_t *http = nullptr)
{
    const std::lock_guard lock(g_mutex);
    if (g_call != call)
        return;
    if (g_shut && http) {
        ::shutdown(realHttpGetFd(http), SHUT_RDWR);
        g_shut = false;
    } else if (g_pid > 0) {
        ::kill(g_pid, g_signal);
        g_pid = 0;
    } else {
        return;
    }
    g_call.clear();
    ++g_fired;
}

void *realLibrary()
{
    static void *const library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    return library;
}

template<typename Function> Function realFunction(const char *name)
{
    void *library = realLibrary();
    return library ? reinterpret_cast<Function>(::dlsym(library, name)) : nullptr;
}

int realHttpGetFd(http_t *http)
{
    static const auto real = realFunction<decltype(&::httpGetFd)>("httpGetFd");
    return real(http);
}

} // namespace

// Each stand-in has the real function's type and passes its arguments on.
#define ZORVEL_PASS_ON(name, ...)                                                                  \
    static const auto real = realFunction<decltype(&::name)>(#name);                               \
    reached(#name);                                                                                \
    return real(__VA_ARGS__);
// The same for a call on a connection, which a test may have shut.
#define ZORVEL_PASS_ON_HTTP(name, http, ...)                                                       \
    static const auto real = realFunction<decltype(&::name)>(#name);                               \
    reached(#name, http);                                                                          \
    return real(http, __VA_ARGS__);

extern "C" {

void zorvelFaultyCupsAt(const char *call, pid_t pid, int signal)
{
    const std::lock_guard lock(g_mutex);
    g_call = call ? call : "";
    g_pid = pid;
    g_signal = signal;
    g_shut = false;
}

void zorvelFaultyCupsShutAt(const char *call)
{
    const std::lock_guard lock(g_mutex);
    g_call = call ? call : "";
    g_pid = 0;
    g_shut = true;
}

int zorvelFaultyCupsFired()
{
    return g_fired.load();
}

int cupsAddOption(const char *name, const char *value, int count, cups_option_t **options) {
    ZORVEL_PASS_ON(cupsAddOption, name, value, count, options)} ipp_status_t
    cupsCancelJob2(http_t *http, const char *printer, int job, int purge)
{
    ZORVEL_PASS_ON(cupsCancelJob2, http, printer, job, purge)
}
int cupsCreateJob(http_t *http, const char *printer, const char *title, int count,
                  cups_option_t *options) {
    ZORVEL_PASS_ON(cupsCreateJob, http, printer, title, count,
                   options)} ipp_t *cupsDoRequest(http_t *http, ipp_t *request,
                                                  const char *resource) {
    ZORVEL_PASS_ON(cupsDoRequest, http, request, resource)} http_encryption_t
    cupsEncryption(void) {ZORVEL_PASS_ON(cupsEncryption)} ipp_status_t
    cupsFinishDocument(http_t *http, const char *printer)
{
    ZORVEL_PASS_ON_HTTP(cupsFinishDocument, http, printer)
}
void cupsFreeDests(int count, cups_dest_t *dests)
{
    ZORVEL_PASS_ON(cupsFreeDests, count, dests)
}
void cupsFreeOptions(int count, cups_option_t *options) {
    ZORVEL_PASS_ON(cupsFreeOptions, count,
                   options)} cups_dest_t *cupsGetNamedDest(http_t *http, const char *name,
                                                           const char *instance) {
    ZORVEL_PASS_ON(cupsGetNamedDest, http, name, instance)} ipp_status_t cupsLastError(void)
{
    ZORVEL_PASS_ON(cupsLastError)
}
const char *cupsServer(void)
{
    ZORVEL_PASS_ON(cupsServer)
}
void cupsSetPasswordCB2(cups_password_cb2_t callback, void *data)
{
    ZORVEL_PASS_ON(cupsSetPasswordCB2, callback, data)
}
void cupsSetServer(const char *server) {ZORVEL_PASS_ON(cupsSetServer, server)} http_status_t
    cupsStartDocument(http_t *http, const char *printer, int job, const char *name,
                      const char *format, int last)
{
    ZORVEL_PASS_ON_HTTP(cupsStartDocument, http, printer, job, name, format, last)
}
const char *cupsUser(void) {ZORVEL_PASS_ON(cupsUser)} http_status_t
    cupsWriteRequestData(http_t *http, const char *buffer, size_t length)
{
    ZORVEL_PASS_ON(cupsWriteRequestData, http, buffer, length)
}
void httpClose(http_t *http) {ZORVEL_PASS_ON(httpClose, http)} http_t *httpConnect2(
    const char *host, int port, http_addrlist_t *addresses, int family,
    http_encryption_t encryption, int blocking, int msec, int *cancel)
{
    ZORVEL_PASS_ON(httpConnect2, host, port, addresses, family, encryption, blocking, msec, cancel)
}
int httpError(http_t *http)
{
    ZORVEL_PASS_ON(httpError, http)
}
void httpSetTimeout(http_t *http, double timeout, http_timeout_cb_t callback, void *data)
{
    ZORVEL_PASS_ON(httpSetTimeout, http, timeout, callback, data)
}
void httpShutdown(http_t *http) {ZORVEL_PASS_ON(httpShutdown, http)} ipp_attribute_t *ippAddInteger(
    ipp_t *ipp, ipp_tag_t group, ipp_tag_t valueTag, const char *name, int value) {
    ZORVEL_PASS_ON(ippAddInteger, ipp, group, valueTag, name,
                   value)} ipp_attribute_t *ippAddString(ipp_t *ipp, ipp_tag_t group,
                                                         ipp_tag_t valueTag, const char *name,
                                                         const char *language, const char *value) {
    ZORVEL_PASS_ON(ippAddString, ipp, group, valueTag, name, language,
                   value)} ipp_attribute_t *ippAddStrings(ipp_t *ipp, ipp_tag_t group,
                                                          ipp_tag_t valueTag, const char *name,
                                                          int count, const char *language,
                                                          const char *const *values)
{
    ZORVEL_PASS_ON(ippAddStrings, ipp, group, valueTag, name, count, language, values)
}
void ippDelete(ipp_t *ipp) {
    ZORVEL_PASS_ON(ippDelete, ipp)} ipp_attribute_t *ippFindAttribute(ipp_t *ipp, const char *name,
                                                                      ipp_tag_t type)
{
    ZORVEL_PASS_ON(ippFindAttribute, ipp, name, type)
}
int ippGetInteger(ipp_attribute_t *attribute, int element) {
    ZORVEL_PASS_ON(ippGetInteger, attribute, element)} ipp_status_t ippGetStatusCode(ipp_t *ipp) {
    ZORVEL_PASS_ON(ippGetStatusCode, ipp)} ipp_t *ippNewRequest(ipp_op_t operation)
{
    ZORVEL_PASS_ON(ippNewRequest, operation)
}
int ippPort(void)
{
    ZORVEL_PASS_ON(ippPort)
}

} // extern "C"

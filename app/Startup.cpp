// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/AssistiveAnswers.h"
#include "app/BusWarmUp.h"
#include "app/FontWarmUp.h"
#include "app/ProgramWindows.h"
#include "core/ProgramTexts.h"
#include "print/DetachedTask.h"
#include "qtcompat/QtCompat.h"
#include "ui/ZorvelPolForm.h"

#include <QApplication>
#include <QClipboard>
#include <QLibraryInfo>
#include <QTranslator>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <tuple>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace zorvel {

namespace {

#if defined(__linux__)
bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}
#endif

// Qt ends the process through a fatal message when no platform plug-in can
// open its display, after warnings of its own about the plug-in it tried.
// Until the application object exists, Qt's messages are held back: a start
// that cannot open its display says so in one line of ours, with exit status
// 1; a start that can hands them on as they came.
QtMessageHandler g_previousHandler = nullptr;
std::mutex g_heldMutex;
std::vector<std::tuple<QtMsgType, std::string, std::string, QString>> g_held;

void handOn(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void holdUntilStarted(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        // The font warm-up thread may speak meanwhile.
        const std::lock_guard lock(g_heldMutex);
        g_held.emplace_back(type, context.category ? context.category : "",
                            context.file ? context.file : "", message);
        return;
    }
    std::fputs("zorvel: cannot open the display; set DISPLAY or run under an X server "
               "(for instance xvfb-run)\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

void handOnHeld()
{
    std::vector<std::tuple<QtMsgType, std::string, std::string, QString>> held;
    {
        const std::lock_guard lock(g_heldMutex);
        held.swap(g_held);
    }
    for (const auto &[type, category, file, message] : held) {
        const QMessageLogContext context(file.empty() ? nullptr : file.c_str(), 0, nullptr,
                                         category.empty() ? nullptr : category.c_str());
        handOn(type, context, message);
    }
}

// Ends the process here with `status`, once the standard streams are
// flushed, running nothing else: no exit handlers, no static destructors. On
// Windows _Exit would still run every library's own end (DLL_PROCESS_DETACH),
// Qt's among them, under an application object that was never torn down.
[[noreturn]] void endProcessNow(int status)
{
    std::fflush(nullptr);
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    std::_Exit(status);
}

} // namespace

std::string versionText()
{
    return "zorvel " ZORVEL_VERSION;
}

std::string helpText()
{
    // Naming the key opens nothing: --help works without touching the settings.
    const auto settings = machineSettingsKey();
    std::string text = "Использование: zorvel [--version | --help]\n"
                       "Определение пола черепа по анатомо-морфологическим признакам "
                       "(по методу В.Н.Звягина) с печатью приложения к заключению эксперта.\n"
                       "Настройки: "
        + settings->where();
    if (const auto manual = settings->manual())
        text += "; подробнее: " + *manual;
    return text + "\n";
}

std::optional<int> answerCommandLine(int argc, const char *const *argv, std::FILE *out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string text;
        if (argument == "--version")
            text = versionText() + "\n";
        else if (argument == "--help")
            text = helpText();
        else
            continue;
        const bool written = std::fputs(text.c_str(), out) >= 0;
        return std::fflush(out) == 0 && written ? 0 : 1;
    }
    return std::nullopt;
}

std::optional<std::string> missingDisplay()
{
#if defined(__linux__)
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM"))
        return "zorvel: no display: set DISPLAY or run under an X server (for instance xvfb-run)";
#endif
    return std::nullopt;
}

SettingsKey::Disposition prepareSettings(SettingsKey &key, std::FILE *diagnostics)
{
    const auto seeded = seedDefaults(key);
    if (const auto line = startupDiagnostic(key, seeded)) {
        std::fprintf(diagnostics, "%s\n", line->c_str());
        std::fflush(diagnostics);
    }
    return seeded;
}

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    prepareHighDpi();
    g_previousHandler = qInstallMessageHandler(holdUntilStarted);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    handOnHeld();
    return app;
}

int runZorvel(QApplication &app, const SettingsKey &settings, RunEnd end)
{
    const std::jthread bus = warmUpSessionBus();
    QApplication::setApplicationName(zorvel::fromUtf8(AppTitle));
    QApplication::setApplicationVersion(QStringLiteral(ZORVEL_VERSION));
    QApplication::setDesktopFileName(u"zorvel"_s);

    // The print and page set-up dialogs are Qt's own; they speak Russian like
    // the rest of the program, whatever the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(u"qtbase_ru"_s, qtTranslationsPath()))
        QApplication::installTranslator(&qtTexts);
    awaitFontWarmUp();

    // The first window made is the main window; closing it ends the program,
    // previews included, since those do not keep the program running.
    const ProgramWindows windows(settings);
    windows.form().show();
    app.exec();
    deliverAssistiveAnswers();
    // Once the main window has closed, nothing is left to do: nothing is
    // written at the end. Tearing the windows and Qt down (the application
    // object, its connections to the display and the session bus, the
    // libraries' own ends) would only keep the process some milliseconds
    // longer, and it would wait for any thread still making a printer.
    if (end == RunEnd::EndProcess && !endNeedsTeardown())
        endProcessNow(0);
    return 0;
}

bool endNeedsTeardown()
{
#if defined(ZORVEL_LEAK_CHECKED)
    // The leak checker looks at what is left once everything has been freed.
    return true;
#else
    // Text the user copied from a field outlives the program only when Qt
    // hands it to the clipboard manager, as the application object goes.
    if (qApp) {
        if (const QClipboard *clipboard = QGuiApplication::clipboard())
            return clipboard->ownsClipboard();
    }
    return false;
#endif
}

int finishRun(int status)
{
    // A print service that answers lets a printer being made or a page on
    // its way finish at once; one that has stalled holds that work where it
    // touches nothing, for as long as the service takes: the program does not
    // wait for it.
    if (DetachedTasks::waitForAll(std::chrono::milliseconds(200)))
        return status;
    endProcessNow(status);
}

} // namespace zorvel

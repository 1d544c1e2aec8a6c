// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SettingsKey.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class QApplication;

namespace zorvel {

// What `zorvel --version` prints, without its line end.
std::string versionText();
// What `zorvel --help` prints: a few lines in Russian, each ending in a line end.
std::string helpText();

// Answers --version or --help, the first of them given, on `out`, and gives
// the exit status to end with at once: 0, or 1 when `out` took no text.
// Nothing for any other arguments, which the program ignores.
std::optional<int> answerCommandLine(int argc, const char *const *argv, std::FILE *out);

// The line to end with, without its line end, when Qt is given no display to
// open at all (on Linux: no DISPLAY, no WAYLAND_DISPLAY and no
// QT_QPA_PLATFORM), where Qt itself would abort; nothing otherwise.
std::optional<std::string> missingDisplay();

// Makes sure of the settings key as a start does (seeding it when this start
// creates it) and, when the key then gives none of its values, writes one
// line saying why on `diagnostics`. The windows show nothing of it.
SettingsKey::Disposition prepareSettings(SettingsKey &key, std::FILE *diagnostics);

// The application object. Where Qt cannot open the display it was given, the
// process ends here with one line on standard error and exit status 1, not
// with Qt's abort.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv);

// How a run ends once its main window has closed: back to the caller with
// the windows torn down, or, as the program itself ends, at once with exit
// status 0 where endNeedsTeardown() does not hold.
enum class RunEnd { Return, EndProcess };

// Everything the program does once the settings key is seeded and the
// application object exists: the title, Qt's own Russian texts, the three
// windows in their order (main window first, then the About box, then the
// report), and the event loop until the main window closes. Returns 0, where
// it returns.
int runZorvel(QApplication &app, const SettingsKey &settings, RunEnd end = RunEnd::Return);

// Whether the process must end through the windows' and the application
// object's teardown: where the program owns the clipboard (Qt then hands the
// text on to the clipboard manager), and in the sanitizer build, whose leak
// checker needs everything freed.
bool endNeedsTeardown();

// The end of a run, once its windows are gone: returns `status` for main to
// return, once no thread is left making a printer; where one is still held by
// a print service that does not answer, ends the process with `status` here,
// without the exit code that would tear Qt's printer support down under it.
int finishRun(int status);

} // namespace zorvel

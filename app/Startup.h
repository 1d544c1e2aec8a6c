// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;

namespace zorvel {

class SettingsKey;

// Everything the program does once the settings key is seeded and the
// application object exists: the title, Qt's own Russian texts, the three
// windows in their order (main window first, then the About box, then the
// report), and the event loop until the main window closes. Returns 0.
int runZorvel(QApplication &app, const SettingsKey &settings);

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class TAboutBox;
class TQRZorvelForm;
class TZorvelPolForm;

namespace zorvel {

class SettingsKey;

// What the whole application needs before the first of the program's windows
// is made: the assistive tools' interfaces of our own, the window style, the
// menu bar kept in its window, and the faces of the main window's first frame
// made for the calling thread. ProgramWindows calls it before it makes the
// main window; a test that makes one of the windows on its own calls it
// first. Once done, it does nothing.
void prepareApplication();

// The program's three windows, made once each and in this order: the main
// window (the first window made: closing it ends the run), the About box over
// it, and the report. While they live, the globals ZorvelPolForm, AboutBox and
// QRZorvelForm name them; the globals are cleared before the windows go, and
// the windows go last made first. The start-up and every test that drives the
// windows make them here, so the two cannot drift apart.
class ProgramWindows
{
public:
    explicit ProgramWindows(const SettingsKey &settings);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    TZorvelPolForm &form() const { return *m_form; }
    TAboutBox &about() const { return *m_about; }
    TQRZorvelForm &report() const { return *m_report; }

private:
    std::unique_ptr<TZorvelPolForm> m_form;
    std::unique_ptr<TAboutBox> m_about;
    std::unique_ptr<TQRZorvelForm> m_report;
};

} // namespace zorvel

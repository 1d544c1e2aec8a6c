// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramWindows.h"

#include "report/QRZorvelForm.h"
#include "ui/AboutBox.h"
#include "ui/AccessibleCommands.h"
#include "ui/WindowStyle.h"
#include "ui/ZorvelPolForm.h"
#include "widgets/MnemonicKeys.h"

#include <QCoreApplication>

namespace zorvel {

void prepareApplication()
{
    // Before any widget exists, so that each is given its interface and its
    // style as it is made.
    installAccessibleCommands();
    installWindowStyle();
    // Alt and a letter is a mnemonic or nothing, in every window: the
    // fields' captions and the menus answer to the Cyrillic letter or the
    // Latin key at its place, and never type into a field.
    installMnemonicKeys();
    // The menu bar stays in the window on every desktop. Where the desktop
    // offers a global menu bar (a com.canonical.AppMenu.Registrar on the
    // session bus), Qt would hand the menu over to it and hide the window's
    // own; the keys that open the menu (Alt, F10), what a screen reader finds
    // in the window and the window's look are those of the menu bar in it.
    // Qt then also leaves out the call to the session bus, made while the
    // window is built, that looks for such a menu bar.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The first widget made asks for its accessible interface, which on
    // Linux waits for the session bus; with the connection begun on a thread
    // of its own (warmUpSessionBus), this work, needed for the first frame in
    // any case, is done while it is on its way instead of after it.
    prepareFirstFrameFonts();
}

ProgramWindows::ProgramWindows(const SettingsKey &settings)
{
    prepareApplication();
    m_form = std::make_unique<TZorvelPolForm>(settings);
    ZorvelPolForm = m_form.get();
    m_about = std::make_unique<TAboutBox>(m_form.get());
    AboutBox = m_about.get();
    m_report = std::make_unique<TQRZorvelForm>();
    QRZorvelForm = m_report.get();
}

ProgramWindows::~ProgramWindows()
{
    QRZorvelForm = nullptr;
    AboutBox = nullptr;
    ZorvelPolForm = nullptr;
    // The members go last made first: the report, the About box (before the
    // main window it stands over would take it along), the main window.
}

} // namespace zorvel

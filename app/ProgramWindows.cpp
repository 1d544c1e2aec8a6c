// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramWindows.h"

#include "report/QRZorvelForm.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

namespace zorvel {

ProgramWindows::ProgramWindows(const SettingsKey &settings)
{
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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ProgramWindows.h"
#include "tests/support/SettingsRoot.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class TQRPreviewWindow;

// What the window tests, the robustness tests and the window benchmarks share:
// the program's windows over settings of their own.
namespace zorvel::test {

// The program's three windows over a settings key, made where the start-up
// makes them (zorvel::ProgramWindows), with the main window shown. Each preview
// the print command opens is counted, handed to the handler given with
// onPreview (once), and, unless told otherwise, closed as soon as it is shown,
// as the user would.
class ProgramWindows : public zorvel::ProgramWindows
{
public:
    enum class Previews { Close, LeaveOpen };

    explicit ProgramWindows(const SettingsKey &key, Previews previews = Previews::Close);
    // Gives the threads still making printers a while to end, as the
    // program's own end does: a test program must not end with one inside
    // Qt's printer code.
    ~ProgramWindows();

    int previews() const { return m_previews; }
    void onPreview(std::function<void(TQRPreviewWindow *)> handler)
    {
        m_onPreview = std::move(handler);
    }

    QAbstractButton *optionButton(int tag) const;
    void mark(int tag) const;
    // The print command; returns once its preview has closed.
    void print();

    QStringList expertList() const;
    QString koefText() const;
    QString verdictText() const;

private:
    std::function<void(TQRPreviewWindow *)> m_onPreview;
    int m_previews = 0;
};

} // namespace zorvel::test

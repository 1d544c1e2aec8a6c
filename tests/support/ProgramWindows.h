// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ProgramWindows.h"
#include "app/settings/FileSettingsKey.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QAbstractButton;
class TQRPreviewWindow;

// What the window tests, the robustness tests and the window benchmarks share:
// the program's windows over a settings folder of their own.
namespace zorvel::test {

// A settings folder of the caller's own; the machine's file is never touched.
// Anything may be put at filePath() before the windows start.
class SettingsRoot
{
public:
    SettingsRoot();
    // With a settings file holding `contents`.
    explicit SettingsRoot(const QByteArray &contents);

    const FileSettingsKey &key() const { return m_key; }
    FileSettingsKey &key() { return m_key; }
    QString filePath() const;
    QString folder() const { return m_root.path(); }
    // Writes the settings file anew, its folders made as needed.
    bool write(const QByteArray &contents) const;

private:
    QTemporaryDir m_root;
    FileSettingsKey m_key;
};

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

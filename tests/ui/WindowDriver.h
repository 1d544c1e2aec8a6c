// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FeatureCatalogue.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class TAboutBox;
class TQRPreviewWindow;
class TZorvelPolForm;

// What the window tests share: the program's windows over a settings file of
// their own, made where the start-up makes them, and the expert's hands on
// them. Widgets are found by object name and driven with QTest.
namespace zorvel::test {

class ProgramWindows;
class SettingsRoot;

// The panels, the bone buttons and the section buttons, by object name.
extern const QStringList PanelNames;
extern const QStringList BoneButtons;
extern const QStringList SectionButtons;

// The settings most tests start with: a heading and four expert names.
extern const QByteArray FourExperts;

QString optionButtonName(int tag);

class WindowDriver
{
public:
    WindowDriver();
    ~WindowDriver();

    // Makes the windows over a settings file holding `settings` (none: no
    // file at all) and waits until the main window is on screen.
    bool start(const std::optional<QByteArray> &settings = FourExperts);
    void stop();

    TZorvelPolForm *window() const;
    // The previews the print command has opened (each closed once on show).
    int previews() const;
    // Hands the next preview to `handler` once it is on show, before it closes.
    void onPreview(std::function<void(TQRPreviewWindow *)> handler) const;

    template<class T = QWidget> T *find(const QString &name) const
    {
        return static_cast<T *>(findOrDie(T::staticMetaObject, name, false));
    }
    template<class T = QWidget> T *findInAbout(const QString &name) const
    {
        return static_cast<T *>(findOrDie(T::staticMetaObject, name, true));
    }
    QAbstractButton *button(const QString &name) const;

    // A mouse click on a button that is on show.
    void click(const QString &name) const;
    // Goes to the feature's panel as the expert does, then clicks the option.
    void mark(int feature, OptionValue option) const;
    // The panels on show, by object name, comma-separated.
    QString visiblePanels() const;
    // Runs About1 from the menu; whileOpen sees the box on show and must
    // close it. Returns the box's result, -1 when it did not finish.
    int runAbout(const std::function<void(TAboutBox &)> &whileOpen) const;

private:
    QObject *findOrDie(const QMetaObject &type, const QString &name, bool inAbout) const;

    std::unique_ptr<SettingsRoot> m_settings;
    std::unique_ptr<ProgramWindows> m_windows;
};

} // namespace zorvel::test

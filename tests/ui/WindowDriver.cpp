// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/ui/WindowDriver.h"

#include "qtcompat/QtCompat.h"
#include "tests/support/ProgramWindows.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace zorvel::test {

// Puts the program's windows up for a test, then finds their widgets by object name and clicks
// them. Lookups go through findOrDie(), which builds a panel's rows on demand and ends the process
// on a wrong name, so callers use the result unchecked. start() must come first, and widgets found
// are not to be used after stop(). The lists below are indexed by panel number, so their order
// counts.
const QStringList PanelNames {u"PanelLob"_s, u"PanelTem"_s, u"PanelZat"_s,  u"PanelOsn"_s,
                              u"PanelVis"_s, u"PanelLic"_s, u"PanelChel"_s, u"PanelShv"_s};
const QStringList BoneButtons {u"ButtonKost"_s, u"SpeedButton6"_s, u"SpeedButton7"_s,
                               u"SpeedButton8"_s, u"SpeedButton9"_s};
// Entry 0 brings back the bone panels; entries 1 to 3 belong to panels 6 to 8, the ones after
// LastBonePanel.
const QStringList SectionButtons {u"ButtonOtdel"_s, u"SpeedButton2"_s, u"SpeedButton3"_s,
                                  u"SpeedButton4"_s};

const QByteArray FourExperts = "Title=Отделение\nName1=Воронцов А.В.\nName2=Белова Н.С.\n"
                               "Name3=Громов И.П.\nName4=Ларионова Е.М.\n";

QString optionButtonName(int tag)
{
    return u"OptionButton%1"_s.arg(tag);
}

// Defaulted here and not in the header, where the types behind the two unique_ptr members are only
// declared.
WindowDriver::WindowDriver() = default;
WindowDriver::~WindowDriver() = default;

bool WindowDriver::start(const std::optional<QByteArray> &settings)
{
    // The tests close the window and open others; the application stays.
    QApplication::setQuitOnLastWindowClosed(false);
    m_settings
        = settings ? std::make_unique<SettingsRoot>(*settings) : std::make_unique<SettingsRoot>();
    m_windows = std::make_unique<ProgramWindows>(m_settings->key());
    return QTest::qWaitForWindowExposed(window());
}

void WindowDriver::stop()
{
    // The windows were made with the settings' key, so they go first; the member order gives the
    // destructor the same sequence.
    m_windows.reset();
    m_settings.reset();
}

TZorvelPolForm *WindowDriver::window() const
{
    return &m_windows->form();
}

int WindowDriver::previews() const
{
    return m_windows->previews();
}

void WindowDriver::onPreview(std::function<void(TQRPreviewWindow *)> handler) const
{
    m_windows->onPreview(std::move(handler));
}

QObject *WindowDriver::findOrDie(const QMetaObject &type, const QString &name, bool inAbout) const
{
    QObject *root = inAbout ? static_cast<QObject *>(AboutBox) : window();
    // A panel's rows exist once it has been shown or asked for: a row's
    // caption or option is asked for through the window's accessor.
    if (!inAbout) {
        static const QRegularExpression rowPart(u"^(OptionButton|FeatureCaption)(\\d+)$"_s);
        if (const QRegularExpressionMatch part = rowPart.match(name); part.hasMatch()) {
            const int number = part.captured(2).toInt();
            // An option's number is already a tag, a caption's is a feature: FeatureCaption12 asks
            // for tagOf(12, OptionMale), and that builds the row.
            window()->optionButton(
                part.captured(1) == u"OptionButton"_s ? number : tagOf(number, OptionMale));
        }
    }
    // A name may belong to objects of several types; the first that casts to the wanted one is
    // taken, which makes the static_cast in find() valid.
    for (QObject *child : root->findChildren<QObject *>(name)) {
        if (type.cast(child))
            return child;
    }
    qFatal("no %s named %s%s", type.className(), qPrintable(name),
           inAbout ? " in the About box" : "");
    return nullptr;
}

QAbstractButton *WindowDriver::button(const QString &name) const
{
    return find<QAbstractButton>(name);
}

void WindowDriver::click(const QString &name) const
{
    QAbstractButton *target = button(name);
    if (!target->isVisible())
        QTest::qFail(qPrintable(name + u" is not on show"_s), __FILE__, __LINE__);
    QTest::mouseClick(target, Qt::LeftButton);
}

void WindowDriver::mark(int feature, OptionValue option) const
{
    const int panel = static_cast<int>(FeatureCatalogue()[feature].panel);
    if (panel <= LastBonePanel) {
        if (!button(BoneButtons[0])->isVisible())
            click(SectionButtons[0]);
        // Panel 3 gives BoneButtons[2], SpeedButton7; below, panel 8 gives SectionButtons[3],
        // SpeedButton4.
        click(BoneButtons[panel - 1]);
    } else {
        click(SectionButtons[panel - LastBonePanel]);
    }
    click(optionButtonName(tagOf(feature, option)));
}

QString WindowDriver::visiblePanels() const
{
    QStringList shown;
    for (const QString &name : PanelNames)
        if (find(name)->isVisible())
            shown << name;
    return shown.join(u',');
}

int WindowDriver::runAbout(const std::function<void(TAboutBox &)> &whileOpen) const
{
    bool ran = false;
    // Queued before the trigger because trigger() returns only once the modal box has closed; the
    // box's own event loop runs this.
    QTimer::singleShot(0, AboutBox, [&] {
        ran = true;
        whileOpen(*AboutBox);
    });
    // Should a check above leave the box open, the test fails instead of hanging.
    QTimer::singleShot(10000, AboutBox, [] { AboutBox->reject(); });
    QSignalSpy finished(AboutBox, &QDialog::finished);
    find<QAction>(u"About1"_s)->trigger();
    if (!ran)
        QTest::qFail("the About box did not open", __FILE__, __LINE__);
    // The first argument of the first finished() signal is the dialog's result code.
    return finished.isEmpty() ? -1 : finished.front().front().toInt();
}

} // namespace zorvel::test

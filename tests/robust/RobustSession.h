#pragma once

#include "app/FileSettingsKey.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;
class TAboutBox;
class TQRPreviewWindow;
class TQRZorvelForm;
class TZorvelPolForm;

namespace robust {

// A settings folder of the test's own; the machine's file is never touched.
// The test may put anything at filePath() before the windows start.
class SettingsRoot
{
public:
    SettingsRoot();

    const zorvel::FileSettingsKey &key() const { return m_key; }
    zorvel::FileSettingsKey &key() { return m_key; }
    QString filePath() const;
    QString folder() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    zorvel::FileSettingsKey m_key;
};

// The program's three windows over a settings key, as the entry makes them,
// with every preview closed as soon as it is shown (after `onPreview`, if set).
class Windows
{
public:
    explicit Windows(const zorvel::SettingsKey &key);
    ~Windows();
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    TZorvelPolForm &form() { return *m_form; }
    TQRZorvelForm &report() { return *m_report; }
    TAboutBox &about() { return *m_about; }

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
    std::unique_ptr<TZorvelPolForm> m_form;
    std::unique_ptr<TAboutBox> m_about;
    std::unique_ptr<TQRZorvelForm> m_report;
    std::function<void(TQRPreviewWindow *)> m_onPreview;
    int m_previews = 0;
};

// Resident memory of this process in KiB (VmRSS), and its peak (VmHWM).
qint64 ResidentKiB();
qint64 PeakResidentKiB();
// Starts a new peak from the present resident size; false where the kernel
// does not allow it.
bool ResetPeakResident();

} // namespace robust

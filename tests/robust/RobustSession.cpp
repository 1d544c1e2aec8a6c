/*
 * Drives the program's windows for a test and reads the process's memory figures from /proc. The
 * main form, about box and report are built over one settings key and published through global
 * pointers. A print starts at the form's N1Click; the report's previewOpened signal then counts
 * the preview, passes it to a waiting handler and schedules its closing.
 */
#include "RobustSession.h"

#include "report/QRPreview.h"
#include "report/ReportPol.h"
#include "ui/About.h"
#include "ui/ZorvelMain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <utility>

namespace robust {

// m_root is declared before m_key, so the temporary folder exists when its path is taken.
SettingsRoot::SettingsRoot()
    : m_key(std::filesystem::path(m_root.path().toStdString()))
{ }

QString SettingsRoot::filePath() const
{
    return QString::fromStdString(m_key.filePath().string());
}

Windows::Windows(const zorvel::SettingsKey &key)
{
    m_form = std::make_unique<TZorvelPolForm>(key);
    ZorvelPolForm = m_form.get();
    m_about = std::make_unique<TAboutBox>(m_form.get());
    AboutBox = m_about.get();
    m_report = std::make_unique<TQRZorvelForm>();
    QRZorvelForm = m_report.get();
    m_form->show();
    QObject::connect(m_report.get(), &TQuickRep::previewOpened, m_report.get(),
                     [this](TQRPreviewWindow *window) {
                         ++m_previews;
                         // The handler is emptied before it runs, so it serves one preview only
                         // and may itself set another for the next.
                         if (auto handler = std::exchange(m_onPreview, {}))
                             handler(window);
                         // The close waits for the event loop, after the handler has returned;
                         // with the window as context, it is dropped if the window is destroyed
                         // first.
                         QTimer::singleShot(0, window, &QWidget::close);
                     });
}

Windows::~Windows()
{
    // This body runs before the members are destroyed, so the globals never point at deleted
    // windows.
    QRZorvelForm = nullptr;
    AboutBox = nullptr;
    ZorvelPolForm = nullptr;
}

QAbstractButton *Windows::optionButton(int tag) const
{
    auto *button = m_form->findChild<QAbstractButton *>(QStringLiteral("OptionButton%1").arg(tag));
    if (!button)
        qFatal("no option button with tag %d", tag);
    return button;
}

void Windows::mark(int tag) const
{
    optionButton(tag)->click();
}

void Windows::print()
{
    m_form->N1Click();
}

QStringList Windows::expertList() const
{
    auto *combo = m_form->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

QString Windows::koefText() const
{
    return m_form->findChild<QLabel *>(QStringLiteral("LabelKoef"))->text();
}

QString Windows::verdictText() const
{
    return m_form->findChild<QLabel *>(QStringLiteral("LabelSex"))->text();
}

namespace {

qint64 StatusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // The colon in the prefix stops a field from matching a longer name that begins alike.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 ResidentKiB()
{
    return StatusKiB("VmRSS");
}

qint64 PeakResidentKiB()
{
    return StatusKiB("VmHWM");
}

bool ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace robust

#include "tests/support/ProgramWindows.h"

#include "report/QRPreview.h"
#include "report/ReportPol.h"
#include "ui/About.h"
#include "ui/ZorvelMain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <utility>

namespace zorvel::test {

SettingsRoot::SettingsRoot()
    : m_key(std::filesystem::path(m_root.path().toStdString()))
{ }

SettingsRoot::SettingsRoot(const QByteArray &contents)
    : SettingsRoot()
{
    if (!write(contents))
        qFatal("cannot write the settings file %s", qPrintable(filePath()));
}

QString SettingsRoot::filePath() const
{
    return QString::fromStdString(m_key.filePath().string());
}

bool SettingsRoot::write(const QByteArray &contents) const
{
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(contents) == contents.size();
}

ProgramWindows::ProgramWindows(const SettingsKey &key, Previews previews)
{
    m_form = std::make_unique<TZorvelPolForm>(key);
    ZorvelPolForm = m_form.get();
    m_about = std::make_unique<TAboutBox>(m_form.get());
    AboutBox = m_about.get();
    m_report = std::make_unique<TQRZorvelForm>();
    QRZorvelForm = m_report.get();
    m_form->show();
    QObject::connect(m_report.get(), &TQuickRep::previewOpened, m_report.get(),
                     [this, previews](TQRPreviewWindow *window) {
                         ++m_previews;
                         if (auto handler = std::exchange(m_onPreview, {}))
                             handler(window);
                         if (previews == Previews::Close)
                             QTimer::singleShot(0, window, &QWidget::close);
                     });
}

ProgramWindows::~ProgramWindows()
{
    QRZorvelForm = nullptr;
    AboutBox = nullptr;
    ZorvelPolForm = nullptr;
}

QAbstractButton *ProgramWindows::optionButton(int tag) const
{
    auto *button = m_form->findChild<QAbstractButton *>(QStringLiteral("OptionButton%1").arg(tag));
    if (!button)
        qFatal("no option button with tag %d", tag);
    return button;
}

void ProgramWindows::mark(int tag) const
{
    optionButton(tag)->click();
}

void ProgramWindows::print()
{
    m_form->N1Click();
}

QStringList ProgramWindows::expertList() const
{
    auto *combo = m_form->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

QString ProgramWindows::koefText() const
{
    return m_form->findChild<QLabel *>(QStringLiteral("LabelKoef"))->text();
}

QString ProgramWindows::verdictText() const
{
    return m_form->findChild<QLabel *>(QStringLiteral("LabelSex"))->text();
}

} // namespace zorvel::test

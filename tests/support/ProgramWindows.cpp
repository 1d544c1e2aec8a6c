// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ProgramWindows.h"

#include "print/DetachedTask.h"
#include "print/Printers.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace zorvel::test {

ProgramWindows::ProgramWindows(const SettingsKey &key, Previews previews)
    : zorvel::ProgramWindows(key)
{
    form().show();
    QObject::connect(&report(), &TQuickRep::previewOpened, &report(),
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
    // Longer than the program waits: a loaded machine's print service of
    // the test's own may take its time; one a test has stalled is left.
    DetachedTasks::waitForAll(std::chrono::seconds(2));
}

QAbstractButton *ProgramWindows::optionButton(int tag) const
{
    // Through the window's own accessor, which builds the row's panel first.
    QAbstractButton *button = form().optionButton(tag);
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
    form().N1Click();
}

QStringList ProgramWindows::expertList() const
{
    auto *combo = form().findChild<QComboBox *>(u"ComboBox1"_s);
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

QString ProgramWindows::koefText() const
{
    return form().findChild<QLabel *>(u"LabelKoef"_s)->text();
}

QString ProgramWindows::verdictText() const
{
    return form().findChild<QLabel *>(u"LabelSex"_s)->text();
}

} // namespace zorvel::test

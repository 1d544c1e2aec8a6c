// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/QuickRep.h"

#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "report/QRLabel.h"
#include "report/QRPreviewWindow.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPrinter>
#include <QScreen>

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
    , m_title(zorvel::fromUtf8(zorvel::AppTitle))
    , m_printers(m_title)
{ }

TQuickRep::~TQuickRep()
{
    // A preview outliving its report would print from labels that are gone.
    // The waiting Preview() sees its window go and returns without touching us.
    const auto previews = m_previews;
    for (const QPointer<TQRPreviewWindow> &window : previews)
        delete window.data();
}

QList<TQRLabel *> TQuickRep::labels() const
{
    QList<TQRLabel *> result;
    for (QObject *child : children()) {
        if (auto *label = qobject_cast<TQRLabel *>(child))
            result.append(label);
    }
    return result;
}

zorvel::PreparedPage TQuickRep::preparePage() const
{
    zorvel::PreparedPage page;
    page.orientation = m_orientation;
    for (const TQRLabel *label : labels())
        page.items.append(label->pageItem());
    return page;
}

void TQuickRep::Preview()
{
    const QPointer<TQuickRep> self(this);
    // A preview paints its page on a screen printer of its own. One is kept
    // ready; should several previews open at once, the next is waited for
    // here with the event loop running: it is made without the print
    // service, in no time.
    std::unique_ptr<QPrinter> screenPrinter = m_printers.takeScreenPrinter();
    if (!screenPrinter) {
        bool quitting = false;
        QEventLoop wait;
        connect(&m_printers, &zorvel::Printers::screenPrinterReady, &wait, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &wait, [&] {
            quitting = true;
            wait.quit();
        });
        while (!screenPrinter) {
            wait.exec();
            if (!self || quitting)
                return;
            screenPrinter = m_printers.takeScreenPrinter();
        }
    }

    auto *window = new TQRPreviewWindow(*this, std::move(screenPrinter));
    m_previews.append(window);

    const QPointer<TQRPreviewWindow> guard(window);
    QEventLoop loop;
    connect(window, &TQRPreviewWindow::closed, &loop, &QEventLoop::quit);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);

    // Maximised by the window manager; where there is none, as large anyway.
    if (const QScreen *screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    emit previewOpened(window);
    // A slot of previewOpened may already have closed the window.
    if (guard && guard->isVisible())
        loop.exec();

    // The loop also ends when the application quits, and by then the report
    // (and with it the window) may be gone: touch nothing that is not alive.
    delete guard.data();
    if (!self)
        return;
    zorvel::removeIf(m_previews, [](const QPointer<TQRPreviewWindow> &p) { return p.isNull(); });
}

QList<TQRPreviewWindow *> TQuickRep::previewWindows() const
{
    QList<TQRPreviewWindow *> result;
    for (const QPointer<TQRPreviewWindow> &window : m_previews) {
        // A window closed under a newer preview waits hidden for its turn to go.
        if (window && window->isVisible())
            result.append(window.data());
    }
    return result;
}

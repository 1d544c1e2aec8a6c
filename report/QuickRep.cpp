// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/QuickRep.h"

#include "core/ProgramTexts.h"
#include "report/QRLabel.h"
#include "report/QRPreview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPrinter>
#include <QScreen>

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
    , m_title(QString::fromUtf8(zorvel::AppTitle))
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

QPrinter *TQuickRep::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        zorvel::applyReportPage(*m_printer, m_orientation);
        m_printer->setCopyCount(1);
        m_printer->setDuplex(QPrinter::DuplexNone);
        m_printer->setDocName(m_title);
    }
    return m_printer.get();
}

std::unique_ptr<QPrinter> TQuickRep::lendScreenPrinter()
{
    // One printer per open preview: a preview keeps its pages in its printer.
    if (!m_screenPrinters.empty()) {
        std::unique_ptr<QPrinter> printer = std::move(m_screenPrinters.back());
        m_screenPrinters.pop_back();
        return printer;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

void TQuickRep::returnScreenPrinter(std::unique_ptr<QPrinter> printer)
{
    if (printer)
        m_screenPrinters.push_back(std::move(printer));
}

void TQuickRep::Preview()
{
    auto *window = new TQRPreviewWindow(*this);
    m_previews.append(window);

    const QPointer<TQuickRep> self(this);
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
    m_previews.removeIf([](const QPointer<TQRPreviewWindow> &p) { return p.isNull(); });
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

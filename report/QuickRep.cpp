// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/QuickRep.h"

#include "core/ProgramTexts.h"
#include "report/QRLabel.h"
#include "report/QRPreview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPrinter>
#include <QScreen>
#include <mutex>
#include <thread>

// Shared by the report and the thread that makes a spare screen printer; the
// thread hands its printer over only while the report is there to take it.
struct TQuickRep::SpareMaker {
    std::mutex mutex;
    TQuickRep *report = nullptr;
};

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
    , m_title(QString::fromUtf8(zorvel::AppTitle))
{ }

TQuickRep::~TQuickRep()
{
    if (m_spareMaker) {
        const std::lock_guard lock(m_spareMaker->mutex);
        m_spareMaker->report = nullptr;
    }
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

namespace {

std::unique_ptr<QPrinter> newScreenPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    return printer;
}

} // namespace

std::unique_ptr<QPrinter> TQuickRep::lendScreenPrinter()
{
    // One printer per open preview: a preview keeps its pages in its printer.
    std::unique_ptr<QPrinter> printer;
    if (!m_screenPrinters.empty()) {
        printer = std::move(m_screenPrinters.back());
        m_screenPrinters.pop_back();
    } else {
        printer = newScreenPrinter();
    }
    // Making a printer asks the print service, which may have stalled: a
    // second preview opened meanwhile takes a spare made beforehand, away
    // from the window's thread.
    if (m_screenPrinters.empty())
        makeSpareScreenPrinter();
    return printer;
}

void TQuickRep::makeSpareScreenPrinter()
{
    if (m_spareMaker)
        return;
    auto maker = std::make_shared<SpareMaker>();
    maker->report = this;
    m_spareMaker = maker;
    std::thread([maker] {
        // Held in a box until the report takes it: a printer the report never
        // takes goes with the box, in the report's thread.
        auto box = std::make_shared<std::unique_ptr<QPrinter>>(newScreenPrinter());
        const std::lock_guard lock(maker->mutex);
        if (!maker->report) {
            box->reset();
            return;
        }
        TQuickRep *report = maker->report;
        QMetaObject::invokeMethod(
            report,
            [report, box] {
                report->m_spareMaker.reset();
                report->returnScreenPrinter(std::move(*box));
            },
            Qt::QueuedConnection);
    }).detach();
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

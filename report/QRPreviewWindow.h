// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"
#include "print/PrintJob.h"
#include "report/PageSource.h"
#include "report/PageViewInterface.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QTimer;

// The report's preview window: the prepared page on screen with zoom, page
// navigation, print set-up, printing, saving and opening of prepared pages.
//
// It shows either its report's page, taken when the window opened, or a page
// opened from a file. Printing the report's page paints it afresh from the
// labels as they stand at that moment; printing an opened page prints exactly
// that page. Printing never closes the window. The window sees the report only
// as a page source; the report outlives its preview windows.
//
// Actions, found by objectName: actionFitPage, actionZoom100, actionFitWidth,
// actionFirstPage, actionPreviousPage, actionNextPage, actionLastPage,
// actionPrintSetup, actionPrint, actionSave, actionOpen, actionClose. While a
// page is on its way to the print service, the status bar shows "printProgress"
// ("Отправка на печать…" and the button "cancelPrint", "Отменить"); the
// window, and the rest of the program, stay usable meanwhile.
namespace zorvel {
class OpenedPage;
class SpokenNotice;
} // namespace zorvel

class TQRPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `screenPrinter` paints the screen copy; it goes back to the report's
    // printers with the window.
    TQRPreviewWindow(zorvel::PageSource &report, std::unique_ptr<QPrinter> screenPrinter,
                     QWidget *parent = nullptr);
    ~TQRPreviewWindow() override;

    QPrintPreviewWidget *previewWidget() const { return m_view; }
    // The page on screen, which "Сохранить…" writes.
    const zorvel::PreparedPage &shownPage() const { return m_shownPage; }
    // The shown page's text in reading order, a line each: what assistive
    // tools read from the page view (objectName "pageView"), which has the
    // focus when the window opens. Said aloud by a screen reader, through a
    // notification, as the status bar shows them: a print sent, a page
    // saved or opened.
    QString shownPageText() const;
    // True once a page has been opened from a file in place of the report's.
    bool showsOpenedPage() const { return m_opened != nullptr; }

    // Prints through the report's printer. A page printed to a file is
    // written at once; one for a printer goes to the print service, which
    // answers later: then printFinished() comes. What comes of it is shown
    // in the window: "Страница отправлена на печать." in the status bar once
    // the service has taken the job, else the reason in a message box.
    // Returns the error text of a print that failed at once, else empty.
    // Does nothing while an earlier print is on its way.
    QString printPage();
    // True while a page is on its way to the print service.
    bool isPrinting() const { return m_job != nullptr; }
    // Gives up the print on its way, as "Отменить" does.
    void cancelPrint();
    // Writes the shown page: a PDF when `path` ends in .pdf, else a
    // prepared-page file. Atomic: a failed save leaves an existing file as
    // it was. Returns the error text, empty on success; shows nothing.
    QString savePage(const QString &path) const;
    // Reads a prepared-page file and shows it in place of the current page.
    // A file that cannot be used changes nothing and its reason is shown in
    // a message box (objectName "pageMessage"). Returns the error text.
    QString openPage(const QString &path);

    // Where a maximised window fits on a screen whose available area is
    // `available` (logical pixels) at `ratio` device pixels to one.
    static QRect maximisedArea(const QRect &available, qreal ratio);

signals:
    // The window has been closed: whoever waits for it may go on.
    void closed();
    // A print has ended: sent, failed or cancelled, with what the user read.
    void printFinished(zorvel::PrintJob::Outcome outcome, const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitMaximised();
    void paintPreview(QPrinter *printer);
    void printSetup();
    void openPrintSetup(QPrinter &printer);
    // Ends the look for the printer to set up, if one runs, telling `told`.
    void endSetupLook(const QString &told);
    // "Отправка на печать…" or "Поиск принтеров…" with "Отменить", while the
    // window waits on the print service.
    void showWaiting(const QString &text, const QString &cancelTip);
    void hideWaiting();
    void printDone(zorvel::PrintJob::Outcome outcome, const QString &message);
    // Asks for a file to save to or open; empty when the user gave none or
    // the window went meanwhile.
    QString askFileName(bool save);
    // Asks whether the existing file at `path` is to be replaced.
    bool mayReplace(const QString &path);
    void saveInteractive();
    void openInteractive();
    void showMessage(const QString &text);
    void updateNavigation();
    // The page on show, read by assistive tools: measured once for each page.
    const zorvel::PageReading &shownReading() const;
    void showPage(zorvel::PreparedPage page);
    // What prints: the opened page once there is one, else the report.
    zorvel::PageSource &source() const;

    zorvel::PageSource &m_report;
    std::unique_ptr<zorvel::OpenedPage> m_opened;
    // Renders the screen copy only, lent by the report for the window's life;
    // real printing goes through the report's printer.
    std::unique_ptr<QPrinter> m_screenPrinter;
    QPrintPreviewWidget *m_view = nullptr;
    zorvel::PreparedPage m_shownPage;
    mutable std::optional<zorvel::PageReading> m_reading;

    QActionGroup *m_zoomGroup = nullptr;
    QAction *m_fitPage = nullptr;
    QAction *m_zoom100 = nullptr;
    QAction *m_fitWidth = nullptr;
    QAction *m_firstPage = nullptr;
    QAction *m_previousPage = nullptr;
    QAction *m_nextPage = nullptr;
    QAction *m_lastPage = nullptr;
    QLabel *m_pageLabel = nullptr;
    QAction *m_print = nullptr;
    QAction *m_printSetup = nullptr;
    // What the window waits for, with "Отменить": m_job, or the look for the
    // printer to set up.
    QWidget *m_printProgress = nullptr;
    QLabel *m_progressText = nullptr;
    QPushButton *m_cancelWaiting = nullptr;
    // The look for the printer to set up, while it runs.
    int m_setupLook = 0;
    QMetaObject::Connection m_setupFound;
    QTimer *m_setupDeadline = nullptr;
    // Closed by the user: nothing more is shown or told.
    bool m_closed = false;
    QPointer<zorvel::PrintJob> m_job;
    // The outcome of a print that ended before printPage() returned.
    QString m_printError;
    // Set while the zoom ticks are brought in line with the view.
    bool m_followingView = false;
    zorvel::SpokenNotice *m_notice = nullptr;
    // Shown maximised: its size is looked at once it is on the screen.
    bool m_fitOnExpose = false;
};

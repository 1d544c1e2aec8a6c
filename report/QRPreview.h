// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/PageSource.h"
#include "report/ReportPage.h"

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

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
// actionPrintSetup, actionPrint, actionSave, actionOpen, actionClose.
namespace zorvel {
class OpenedPage;
}

class TQRPreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TQRPreviewWindow(zorvel::PageSource &report, QWidget *parent = nullptr);
    ~TQRPreviewWindow() override;

    QPrintPreviewWidget *previewWidget() const { return m_view; }
    // The page on screen, which "Сохранить…" writes.
    const zorvel::PreparedPage &shownPage() const { return m_shownPage; }
    // True once a page has been opened from a file in place of the report's.
    bool showsOpenedPage() const { return m_opened != nullptr; }

    // Prints through the report's printer; a failure is shown in a message
    // box. Returns the error text, empty on success.
    QString printPage();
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitMaximised();
    void paintPreview(QPrinter *printer);
    void printSetup();
    // Asks for a file to save to or open; empty when the user gave none or
    // the window went meanwhile.
    QString askFileName(bool save);
    void saveInteractive();
    void openInteractive();
    void showMessage(const QString &text);
    void updateNavigation();
    // What prints: the opened page once there is one, else the report.
    zorvel::PageSource &source() const;

    zorvel::PageSource &m_report;
    std::unique_ptr<zorvel::OpenedPage> m_opened;
    // Renders the screen copy only; real printing goes through the source's
    // printer, so the preview never disturbs the user's print choices.
    std::unique_ptr<QPrinter> m_screenPrinter;
    QPrintPreviewWidget *m_view = nullptr;
    zorvel::PreparedPage m_shownPage;

    QActionGroup *m_zoomGroup = nullptr;
    QAction *m_fitPage = nullptr;
    QAction *m_zoom100 = nullptr;
    QAction *m_fitWidth = nullptr;
    QAction *m_firstPage = nullptr;
    QAction *m_previousPage = nullptr;
    QAction *m_nextPage = nullptr;
    QAction *m_lastPage = nullptr;
    QLabel *m_pageLabel = nullptr;
    // Set while the zoom ticks are brought in line with the view.
    bool m_followingView = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"
#include "print/Printers.h"
#include "report/PageSource.h"

#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>

class QPrinter;
class TQRLabel;
class TQRPreviewWindow;

// The report: an object that owns text labels placed at absolute positions on
// one Letter page, produces that page for the preview or the printer, and shows
// it in preview windows of its own, to which it is the page source.
//
// The labels are the report's only QObject children, in the order of the
// page's description, so walking children() visits exactly the labels.
class TQuickRep : public QObject, public zorvel::PageSource
{
    Q_OBJECT
public:
    explicit TQuickRep(QObject *parent = nullptr);
    ~TQuickRep() override;

    // The caption of the preview window, the print job's and the PDF's title.
    QString reportTitle() const override { return m_title; }

    // The paper is always Letter; the orientation is the one the print set-up
    // chose last (portrait until then). Margins never move anything.
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    void keepOrientation(QPageLayout::Orientation orientation) override
    {
        setOrientation(orientation);
    }
    QPageLayout pageLayout() const { return zorvel::reportPageLayout(m_orientation); }

    // The labels in description order.
    QList<TQRLabel *> labels() const;

    // The page from the labels' captions as they stand now.
    zorvel::PreparedPage preparePage() const override;

    // The run's printers, made away from the window's thread from the first
    // Preview() on (or the first print set-up, should one come first).
    zorvel::Printers &printers() override { return m_printers; }

    // Produces the page from the labels' captions as they stand, shows it in a
    // preview window of its own and returns when that window has closed or the
    // application is quitting. Not modal: the rest of the program stays usable,
    // and a second call while a preview is open opens a second window; the
    // calls return last in, first out.
    void Preview();

    // The preview windows now shown, oldest first.
    QList<TQRPreviewWindow *> previewWindows() const;

signals:
    // A preview window has just been shown and Preview() is about to wait for
    // it: the moment for a test to drive or close it.
    void previewOpened(TQRPreviewWindow *window);

private:
    QString m_title;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    zorvel::Printers m_printers;
    QList<QPointer<TQRPreviewWindow>> m_previews;
};

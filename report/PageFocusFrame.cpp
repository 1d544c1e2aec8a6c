// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/PageFocusFrame.h"

#include "qtcompat/QtCompat.h"

#include <QEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPen>
#include <QPrintPreviewWidget>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;

// Marks the frame among the scene's items.
constexpr int FrameKey = 0x5a46;

class PageFocusFrame : public QObject
{
public:
    PageFocusFrame(QPrintPreviewWidget *preview, QGraphicsView *view)
        : QObject(view)
        , m_view(view)
    {
        setObjectName(u"pageFocusFrame"_s);
        view->installEventFilter(this);
        // Qt makes the sheet's item anew for every preview it paints.
        connect(preview, &QPrintPreviewWidget::previewChanged, this, &PageFocusFrame::place);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
            show();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The sheet is the scene's largest item; its frame a child of it, which
    // moves and goes with it.
    QGraphicsItem *sheet() const
    {
        QGraphicsItem *largest = nullptr;
        if (!m_view->scene())
            return nullptr;
        for (QGraphicsItem *item : m_view->scene()->items()) {
            const QRectF rect = item->sceneBoundingRect();
            if (!item->parentItem()
                && (!largest
                    || rect.width() * rect.height() > largest->sceneBoundingRect().width()
                            * largest->sceneBoundingRect().height()))
                largest = item;
        }
        return largest;
    }
    QGraphicsRectItem *frame() const
    {
        QGraphicsItem *page = sheet();
        if (!page)
            return nullptr;
        for (QGraphicsItem *child : page->childItems()) {
            if (child->data(FrameKey).toBool())
                return static_cast<QGraphicsRectItem *>(child);
        }
        return nullptr;
    }
    void place()
    {
        QGraphicsItem *page = sheet();
        if (!page)
            return;
        QGraphicsRectItem *rect = frame();
        if (!rect) {
            rect = new QGraphicsRectItem(page);
            rect->setData(FrameKey, true);
            rect->setBrush(Qt::NoBrush);
        }
        // Qt's sheet item has a margin round the paper, a 25th of its longer
        // side, which holds the paper's shadow: the frame stands in it.
        const QRectF bounds = page->boundingRect();
        const qreal margin = -bounds.left();
        const QRectF paper(0, 0, bounds.width() - 2 * margin, bounds.height() - 2 * margin);
        rect->setRect(paper.adjusted(-margin / 3, -margin / 3, margin / 3, margin / 3));
        show();
    }
    void show()
    {
        QGraphicsRectItem *rect = frame();
        if (!rect)
            return;
        // Of the same width on the screen at every zoom.
        QPen pen(m_view->palette().color(QPalette::Active, QPalette::Highlight), 3);
        pen.setCosmetic(true);
        pen.setJoinStyle(Qt::MiterJoin);
        rect->setPen(pen);
        rect->setVisible(m_view->hasFocus());
    }

    QGraphicsView *m_view;
};

} // namespace

void framePageOnFocus(QPrintPreviewWidget *preview, QGraphicsView *view)
{
    new PageFocusFrame(preview, view);
}

} // namespace zorvel

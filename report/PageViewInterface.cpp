// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/PageViewInterface.h"

#include "qtcompat/QtCompat.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <algorithm>

namespace zorvel {

namespace {

using namespace Qt::StringLiterals;

// Where a view's page comes from: a child of the view, found by the factory.
class PageReadingSource : public QObject
{
    Q_OBJECT
public:
    PageReadingSource(QGraphicsView *view, std::function<const PageReading &()> reading)
        : QObject(view)
        , m_reading(std::move(reading))
    {
        setObjectName(u"pageReadingSource"_s);
    }
    const PageReading &reading() const { return m_reading(); }

private:
    std::function<const PageReading &()> m_reading;
};

class PageViewInterface : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    PageViewInterface(QGraphicsView *view, PageReadingSource *source)
        : QAccessibleWidget(view, QAccessible::Document)
        , m_source(source)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return u"Страница"_s;
        if (t == QAccessible::Value)
            return reading().text;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return m_cursor; }
    void setCursorPosition(int position) override
    {
        m_cursor = std::clamp(position, 0, characterCount());
    }
    QString text(int startOffset, int endOffset) const override
    {
        const QString &all = reading().text;
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, 0, int(all.size()));
        return all.mid(startOffset, std::max(0, endOffset - startOffset));
    }
    int characterCount() const override { return int(reading().text.size()); }
    QRect characterRect(int offset) const override
    {
        const PageReading &page = reading();
        QRectF box;
        for (const auto &[start, rect] : page.spans) {
            if (start > offset)
                break;
            box = rect;
        }
        return onScreen(page, box);
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const PageReading &page = reading();
        for (const auto &[start, rect] : page.spans) {
            if (onScreen(page, rect).contains(point))
                return start;
        }
        return -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    const PageReading &reading() const
    {
        static const PageReading none;
        return m_source ? m_source->reading() : none;
    }
    // A box on the sheet (mm) where the view shows it, in screen pixels.
    QRect onScreen(const PageReading &page, const QRectF &mm) const
    {
        auto *view = qobject_cast<QGraphicsView *>(widget());
        if (!view || !view->scene() || mm.isNull())
            return {};
        // The page is the scene's largest item.
        QRectF sheet;
        for (const QGraphicsItem *item : view->scene()->items()) {
            const QRectF rect = item->sceneBoundingRect();
            if (rect.width() * rect.height() > sheet.width() * sheet.height())
                sheet = rect;
        }
        if (sheet.isEmpty())
            return {};
        const bool portrait = page.orientation == QPageLayout::Portrait;
        const double widthMm = portrait ? SheetWidthMm : SheetHeightMm;
        const double heightMm = portrait ? SheetHeightMm : SheetWidthMm;
        const QRectF inScene(sheet.left() + mm.left() / widthMm * sheet.width(),
                             sheet.top() + mm.top() / heightMm * sheet.height(),
                             mm.width() / widthMm * sheet.width(),
                             mm.height() / heightMm * sheet.height());
        const QRect inView = view->mapFromScene(inScene).boundingRect();
        return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }

    QPointer<PageReadingSource> m_source;
    int m_cursor = 0;
};

QAccessibleInterface *pageViewInterface(const QString &, QObject *object)
{
    auto *view = qobject_cast<QGraphicsView *>(object);
    if (!view)
        return nullptr;
    auto *source
        = view->findChild<PageReadingSource *>(u"pageReadingSource"_s, Qt::FindDirectChildrenOnly);
    return source ? new PageViewInterface(view, source) : nullptr;
}

} // namespace

PageReading readingOf(const PreparedPage &page)
{
    QList<std::pair<QRectF, QString>> items;
    for (const PageItem &item : page.items) {
        const QString text = item.text.simplified();
        if (!text.isEmpty())
            items.append({itemRectMm(item), text});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.first.top() < b.first.top(); });
    QList<QList<std::pair<QRectF, QString>>> lines;
    for (const auto &item : items) {
        const double middle = item.first.center().y();
        const QRectF &first = lines.isEmpty() ? QRectF() : lines.back().front().first;
        if (lines.isEmpty() || middle < first.top() || middle > first.bottom())
            lines.push_back({});
        lines.back().append(item);
    }
    PageReading reading;
    reading.orientation = page.orientation;
    for (auto &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const auto &a, const auto &b) {
            return a.first.left() < b.first.left();
        });
        for (QtSize i = 0; i < line.size(); ++i) {
            if (i > 0)
                reading.text += u' ';
            reading.spans.append({int(reading.text.size()), line[i].first});
            reading.text += line[i].second;
        }
        reading.text += u'\n';
    }
    return reading;
}

void makePageViewReadable(QGraphicsView *view, std::function<const PageReading &()> reading)
{
    static const bool installed = [] {
        QAccessible::installFactory(pageViewInterface);
        return true;
    }();
    Q_UNUSED(installed);
    new PageReadingSource(view, std::move(reading));
}

} // namespace zorvel

#include "PageViewInterface.moc"

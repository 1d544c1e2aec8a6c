// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowStyle.h"

#include "qtcompat/QtCompat.h"
#include "widgets/ReadImage.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// An icon whose pictures are read the first time it is drawn or measured.
// The menu bar's extension button is made with every menu bar and shown only
// when the menus do not fit, which this window's never fail to do: its arrow
// need not be read at every start.
class ReadWhenUsed : public zorvel::IconEngine
{
public:
    explicit ReadWhenUsed(std::function<QIcon()> read)
        : m_read(std::move(read))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return zorvel::iconPixmap(icon(), size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Asked whenever the button is laid out; the pictures are Qt's own and
    // always there.
    bool isNull() override { return false; }
    QString key() const override { return u"zorvel-read-when-used"_s; }
    QIconEngine *clone() const override { return new ReadWhenUsed(*this); }

private:
    const QIcon &icon()
    {
        if (m_read)
            m_icon = std::exchange(m_read, {})();
        return m_icon;
    }

    std::function<QIcon()> m_read;
    QIcon m_icon;
};

class WindowStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        // The common style's own pictures of the two arrows, at its sizes.
        const bool rtl
            = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        QString pattern;
        std::array<int, 3> sizes {};
        if (which == SP_ToolBarHorizontalExtensionButton) {
            pattern = rtl ? u"toolbar-ext-h-rtl-%1.png"_s : u"toolbar-ext-h-%1.png"_s;
            sizes = {8, 16, 32};
        } else if (which == SP_ToolBarVerticalExtensionButton) {
            pattern = u"toolbar-ext-v-%1.png"_s;
            sizes = {5, 10, 20};
        } else {
            return QProxyStyle::standardIcon(which, option, widget);
        }
        // One icon for each arrow, however many bars ask: the style keeps the
        // pixmaps it draws an icon with in the application's pixmap cache
        // under that icon's own key, and an arrow made anew for each bar left
        // a fresh set there with every preview whose toolbar does not fit.
        QIcon &arrow = m_arrows[pattern];
        if (arrow.isNull()) {
            arrow = QIcon(new ReadWhenUsed([pattern, sizes] {
                QIcon icon;
                for (const int size : sizes) {
                    const QPixmap pixmap = zorvel::readWithoutProbing(
                        u":/qt-project.org/styles/commonstyle/images/"_s + pattern.arg(size));
                    if (!pixmap.isNull())
                        icon.addPixmap(pixmap);
                }
                return icon;
            }));
        }
        return arrow;
    }

private:
    mutable QHash<QString, QIcon> m_arrows;
};

} // namespace

namespace zorvel {

void installWindowStyle()
{
    QStyle *current = QApplication::style();
    if (!current || dynamic_cast<WindowStyle *>(current))
        return;
    // The same style as the platform chose, made anew: the proxy owns its base.
    if (QStyle *base = QStyleFactory::create(styleName(*current)))
        QApplication::setStyle(new WindowStyle(base));
}

} // namespace zorvel

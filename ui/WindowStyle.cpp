// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowStyle.h"

#include "ui/Pictures.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <array>

using namespace Qt::StringLiterals;

namespace {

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
        QIcon icon;
        for (const int size : sizes) {
            const QPixmap pixmap = zorvel::readWithoutProbing(
                u":/qt-project.org/styles/commonstyle/images/"_s + pattern.arg(size));
            if (!pixmap.isNull())
                icon.addPixmap(pixmap);
        }
        return icon.isNull() ? QProxyStyle::standardIcon(which, option, widget) : icon;
    }
};

} // namespace

namespace zorvel {

void installWindowStyle()
{
    QStyle *current = QApplication::style();
    if (!current || dynamic_cast<WindowStyle *>(current))
        return;
    // The same style as the platform chose, made anew: the proxy owns its base.
    if (QStyle *base = QStyleFactory::create(current->name()))
        QApplication::setStyle(new WindowStyle(base));
}

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
// A prepared-page file may come from anywhere the user can point the open
// dialog at. Whatever its bytes, the reader either refuses them with a reason
// and leaves the page on show alone, or yields a page within the file's limits
// that saves and reopens unchanged and that the page painter can paint. (That
// every page the program itself makes, its fields filled to their maximum,
// saves and reopens is the report's to show: tests/report/PageFileTest.cpp.)
// It links the page library alone.
#include "page/PageFile.h"
#include "qtcompat/QtCompat.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

QGuiApplication *g_app = nullptr;

[[noreturn]] void Fail(const char *what, qsizetype item = -1)
{
    std::fprintf(stderr, "page file reader: %s (item %lld)\n", what, static_cast<long long>(item));
    std::abort();
}

bool within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

void checkLimits(const zorvel::PreparedPage &page)
{
    using namespace zorvel;
    if (page.items.size() > MaxPageItems)
        Fail("too many items");
    if (page.orientation != QPageLayout::Portrait && page.orientation != QPageLayout::Landscape)
        Fail("no orientation");
    for (QtSize i = 0; i < page.items.size(); ++i) {
        const PageItem &item = page.items[i];
        if (item.text.size() > MaxItemTextLength)
            Fail("text too long", i);
        if (!within(item.x, -SheetWidthMm, 2 * SheetWidthMm))
            Fail("x beyond the sheet", i);
        if (!within(item.top, -SheetHeightMm, 2 * SheetHeightMm))
            Fail("top beyond the sheet", i);
        if (!within(item.pointSize, MinFontPoints, MaxFontPoints))
            Fail("font size out of range", i);
        if (item.anchor != LabelAnchor::Left && item.anchor != LabelAnchor::Right
            && item.anchor != LabelAnchor::Centre)
            Fail("no anchor", i);
        if (!item.box.isEmpty()
            && (!within(item.box.width(), 0.01, 2 * SheetWidthMm)
                || !within(item.box.height(), 0.01, 2 * SheetHeightMm)))
            Fail("box out of range", i);
    }
}

zorvel::PreparedPage sentinel()
{
    zorvel::PreparedPage page;
    page.items.append(
        {u"на экране"_s, zorvel::LabelAnchor::Right, 1, 2, 3, true, false, QSizeF(4, 5)});
    page.orientation = QPageLayout::Landscape;
    return page;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The painter needs fonts, and fonts need an application; no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QGuiApplication(*argc, *argv);
    // The fuzzer ends with exit(): the application must go before the globals
    // Qt made while it started, as it would at the end of main().
    std::atexit([] { delete g_app; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const zorvel::ByteView bytes(data, qsizetype(size));
    const zorvel::PreparedPage before = sentinel();
    zorvel::PreparedPage page = before;
    const QString error = zorvel::readPageFile(bytes, page);
    if (!error.isEmpty()) {
        if (page != before)
            Fail("a refused file changed the page");
        return 0;
    }
    checkLimits(page);

    // What the reader took, the writer writes, and the reader takes again.
    QByteArray written;
    if (!zorvel::encodePageFile(page, written).isEmpty())
        Fail("the writer refuses a page the reader took");
    zorvel::PreparedPage again = before;
    const QString reread = zorvel::readPageFile(written, again);
    if (!reread.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reread));
        Fail("a page read does not reopen once saved");
    }
    if (again.orientation != page.orientation || again.items.size() != page.items.size())
        Fail("a saved page reopens different");
    for (zorvel::QtSize i = 0; i < page.items.size(); ++i)
        if (!(again.items[i] == page.items[i]))
            Fail("a saved item reopens different", i);

    // Small pages are painted too, on a sheet at a tenth of the printer's
    // resolution: layout and shaping run over the very texts that were read.
    qsizetype characters = 0;
    for (const zorvel::PageItem &item : page.items)
        characters += item.text.size();
    if (characters <= 2000) {
        QImage sheet(85, 110, QImage::Format_ARGB32_Premultiplied);
        sheet.setDotsPerMeterX(4724);
        sheet.setDotsPerMeterY(4724);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        zorvel::renderPage(painter, page);
        for (const zorvel::PageItem &item : page.items) {
            const QRectF rect = zorvel::itemRectMm(item);
            if (!std::isfinite(rect.width()) || rect.width() < 0)
                Fail("an item measures no width");
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/PreparedPage.h"
#include "report/PageSource.h"

#include <utility>

namespace zorvel {

// A page opened from a prepared-page file: shown and printed exactly as it was
// saved. It prints on the printer of the source it was opened over, under that
// source's title, so the user's print choices hold for it too, and hands the
// orientation the print set-up chose back to that source.
class OpenedPage final : public PageSource
{
public:
    OpenedPage(PreparedPage page, PageSource &over)
        : m_page(std::move(page))
        , m_over(over)
    { }

    QString reportTitle() const override { return m_over.reportTitle(); }
    PreparedPage preparePage() const override { return m_page; }
    Printers &printers() override { return m_over.printers(); }
    void keepOrientation(QPageLayout::Orientation orientation) override
    {
        m_over.keepOrientation(orientation);
    }

private:
    PreparedPage m_page;
    PageSource &m_over;
};

} // namespace zorvel

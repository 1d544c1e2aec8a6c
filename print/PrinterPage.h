// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageLayout>

class QPrinter;

namespace zorvel {

// Puts the report's page on `printer`: Letter, `orientation`, full page. Done
// before every paint, since accepting a print dialog switches the printer to
// its default paper (A4 on most CUPS set-ups) and its margins.
void applyReportPage(QPrinter &printer, QPageLayout::Orientation orientation);

} // namespace zorvel

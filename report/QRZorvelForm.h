// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/QRLabel.h"
#include "report/QuickRep.h"

namespace zorvel {

// The tags of the appendix page's labels, the one contract between the page and
// its filling: the filling finds the 80 per-feature labels by them.
// MarkTagBase + k: the mark of feature k (0..39);
inline constexpr int MarkTagBase = 0;
// OptionTextTagBase + k: the option text of feature k;
inline constexpr int OptionTextTagBase = 100;
// every other label, the static ones and the nine the filling names.
inline constexpr int StaticTag = -1;

} // namespace zorvel

// The appendix page: 147 labels, of which the filling addresses nine by name
// and the 80 per-feature ones by tag. All are built from one description of
// the page; the feature rows take their captions from the catalogue.
class TQRZorvelForm : public TQuickRep
{
    Q_OBJECT
public:
    explicit TQRZorvelForm(QObject *parent = nullptr);

    // "Приложение 12 к заключению 345-2027": the appendix's and the
    // conclusion's numbers as the page has them, with every character a file
    // name cannot hold put as "-".
    QString suggestedFileName() const override;

    TQRLabel *QRLabelTit = nullptr;
    TQRLabel *QRLabelPril = nullptr;
    TQRLabel *QRLabelExp = nullptr;
    TQRLabel *QRLabelMen = nullptr;
    TQRLabel *QRLabelWom = nullptr;
    TQRLabel *QRLabelUnknown = nullptr;
    TQRLabel *QRLabelDK = nullptr;
    TQRLabel *QRLabelSex = nullptr;
    TQRLabel *QRLabelFio = nullptr;
};

// The one report of the run, created at start-up before the message loop.
extern TQRZorvelForm *QRZorvelForm;

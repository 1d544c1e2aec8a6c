// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/QRZorvelForm.h"

#include "core/FeatureCatalogue.h"
#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"

#include <QList>
#include <string_view>

TQRZorvelForm *QRZorvelForm = nullptr;

namespace {

using zorvel::LabelAnchor;
using zorvel::MarkTagBase;
using zorvel::OptionTextTagBase;
using zorvel::Panel;
using zorvel::StaticTag;

enum class Style { Regular, Bold, Italic };

// One line of the page's description, from the top of the sheet down.
// Millimetres from the sheet's top-left corner; the layout lies on a grid of
// 1/96 inch, rounded here to hundredths.
struct Line {
    enum class Kind {
        Label, // one label with the caption given here
        Section, // a section heading: the panel's section caption and ":"
        Bone, // a bone heading: the panel's caption and ":"
        Rows, // the panel's feature rows: caption, option text, mark
    };
    Kind kind = Kind::Label;
    LabelAnchor anchor = LabelAnchor::Left;
    double x = 0;
    double top = 0;
    double size = 10;
    Style style = Style::Regular;
    std::string_view caption;
    // The nine labels that the filling addresses by name.
    const char *name = nullptr;
    TQRLabel *TQRZorvelForm::*member = nullptr;
    Panel panel = Panel::Lob;
    // Rows: the row tops in page order, one for each feature of the panel.
    QList<double> rowTops;
    // Rows: the row captions are fixed two-line boxes standing one row above.
    bool wrappedCaptions = false;
};

Line placed(Line::Kind kind, LabelAnchor anchor, double x, double top, double size, Style style)
{
    Line line;
    line.kind = kind;
    line.anchor = anchor;
    line.x = x;
    line.top = top;
    line.size = size;
    line.style = style;
    return line;
}

Line fixedLabel(LabelAnchor anchor, double x, double top, double size, Style style,
                std::string_view caption)
{
    Line line = placed(Line::Kind::Label, anchor, x, top, size, style);
    line.caption = caption;
    return line;
}

Line named(TQRLabel *TQRZorvelForm::*member, const char *name, LabelAnchor anchor, double x,
           double top, double size, Style style, std::string_view caption)
{
    Line line = fixedLabel(anchor, x, top, size, style, caption);
    line.name = name;
    line.member = member;
    return line;
}

Line heading(Line::Kind kind, Panel panel, double x, double top, double size)
{
    Line line = placed(kind, LabelAnchor::Left, x, top, size, Style::Bold);
    line.panel = panel;
    return line;
}

Line rows(Panel panel, QList<double> tops, bool wrappedCaptions = false)
{
    Line line;
    line.kind = Line::Kind::Rows;
    line.panel = panel;
    line.rowTops = std::move(tops);
    line.wrappedCaptions = wrappedCaptions;
    return line;
}

#define NAMED(member) &TQRZorvelForm::member, #member

constexpr auto L = LabelAnchor::Left;
constexpr auto C = LabelAnchor::Centre;
constexpr std::string_view Zero = "0";
// The centre line of the two top headings, 0.53 mm left of the sheet's middle.
constexpr double HeadingCentre = 107.42;

// The appendix page, in the order of its description.
const QList<Line> &pageDescription()
{
    static const QList<Line> page {
        named(NAMED(QRLabelTit), C, HeadingCentre, 6.35, 12, Style::Bold, zorvel::DefaultTitle),
        fixedLabel(
            C, HeadingCentre, 12.44, 12, Style::Bold,
            "ОПРЕДЕЛЕНИЕ ПОЛА по анатомо-морфологическим пропорциям (по методу В.Н.Звягина)"),
        fixedLabel(L, 82.55, 19.05, 10, Style::Regular, "Приложение №"),
        named(NAMED(QRLabelPril), L, 110.07, 19.05, 10, Style::Regular, Zero),
        fixedLabel(L, 67.73, 25.40, 10, Style::Regular, "к заключению эксперта ( к акту ) №"),
        named(NAMED(QRLabelExp), L, 127.53, 25.40, 10, Style::Regular, Zero),

        heading(Line::Kind::Section, Panel::Lob, 80.43, 31.75, 12),
        heading(Line::Kind::Bone, Panel::Lob, 21.17, 35.98, 10),
        rows(Panel::Lob, {40.22, 44.45, 48.68, 52.92, 57.15, 61.38, 65.62}),
        heading(Line::Kind::Bone, Panel::Tem, 21.17, 71.97, 10),
        rows(Panel::Tem, {76.20, 80.43, 84.67, 88.90}),
        heading(Line::Kind::Bone, Panel::Zat, 21.17, 95.25, 10),
        rows(Panel::Zat, {99.48, 103.72, 107.95}),
        heading(Line::Kind::Bone, Panel::Osn, 21.17, 114.30, 10),
        rows(Panel::Osn, {118.53}),
        heading(Line::Kind::Bone, Panel::Vis, 21.17, 124.88, 10),
        rows(Panel::Vis, {129.12, 133.35, 137.58, 141.82, 146.05, 150.28, 154.52}),

        heading(Line::Kind::Section, Panel::Lic, 82.55, 158.75, 12),
        rows(Panel::Lic, {162.98, 167.22, 171.45, 175.68, 179.92, 184.15, 188.38, 192.62}),
        heading(Line::Kind::Section, Panel::Chel, 82.55, 196.85, 12),
        rows(Panel::Chel, {201.08, 205.32, 209.55, 213.78, 218.02, 222.25, 226.48, 230.72}),
        heading(Line::Kind::Section, Panel::Shv, 82.55, 234.95, 12),
        rows(Panel::Shv, {243.42, 254.00}, true),

        fixedLabel(L, 16.93, 260.35, 14, Style::Regular, "Результаты: Муж:"),
        named(NAMED(QRLabelMen), L, 59.27, 260.35, 14, Style::Regular, Zero),
        fixedLabel(L, 71.97, 260.35, 14, Style::Regular, "Жен:"),
        named(NAMED(QRLabelWom), L, 84.93, 260.35, 14, Style::Regular, Zero),
        fixedLabel(L, 97.37, 260.35, 14, Style::Regular, "Неопр:"),
        named(NAMED(QRLabelUnknown), L, 114.56, 260.35, 14, Style::Regular, Zero),
        fixedLabel(L, 137.85, 260.35, 14, Style::Regular, "ДК:"),
        named(NAMED(QRLabelDK), L, 147.11, 260.35, 14, Style::Regular, Zero),
        fixedLabel(L, 175.15, 260.35, 14, Style::Regular, "ПОЛ:"),
        named(NAMED(QRLabelSex), L, 190.50, 260.35, 14, Style::Bold, Zero),
        fixedLabel(L, 16.93, 266.70, 14, Style::Regular, "Судебно-медицинский эксперт"),
        named(NAMED(QRLabelFio), L, 146.05, 266.70, 14, Style::Regular, "Fio"),
    };
    return page;
}

#undef NAMED

// Every feature row: the caption at the left, the option text right-aligned
// to the option column, the mark just right of it.
constexpr double RowCaptionLeft = 14.82;
constexpr double OptionTextRight = 184.94;
constexpr double MarkLeft = 191.03;
// The captions of the suture rows are too long for one line: fixed boxes of
// two lines whose second line stands level with the row.
constexpr double WrappedCaptionWidth = 108.21;
constexpr double WrappedCaptionHeight = 9.26;
constexpr double RowPitch = 4.23;

} // namespace

TQRZorvelForm::TQRZorvelForm(QObject *parent)
    : TQuickRep(parent)
{
    auto add = [this](LabelAnchor anchor, double x, double top, double size, Style style,
                      const QString &caption, int tag) {
        auto *label = new TQRLabel(this);
        label->setPlacement(anchor, x, top);
        label->setFontStyle(size, style == Style::Bold, style == Style::Italic);
        label->setCaption(caption);
        label->setTag(tag);
        return label;
    };

    for (const Line &line : pageDescription()) {
        const zorvel::PanelInfo &panel = zorvel::panelInfoOf(line.panel);
        switch (line.kind) {
        case Line::Kind::Label: {
            TQRLabel *label = add(line.anchor, line.x, line.top, line.size, line.style,
                                  zorvel::fromUtf8(line.caption), StaticTag);
            if (line.member) {
                label->setObjectName(QLatin1String(line.name));
                this->*line.member = label;
            }
            break;
        }
        case Line::Kind::Section:
            add(line.anchor, line.x, line.top, line.size, line.style,
                zorvel::fromUtf8(panel.sectionCaption) + u':', StaticTag);
            break;
        case Line::Kind::Bone:
            add(line.anchor, line.x, line.top, line.size, line.style,
                zorvel::fromUtf8(panel.navigationCaption) + u':', StaticTag);
            break;
        case Line::Kind::Rows:
            Q_ASSERT(line.rowTops.size() == qsizetype(panel.features.size()));
            for (zorvel::QtSize row = 0; row < line.rowTops.size(); ++row) {
                const int k = panel.features[std::size_t(row)];
                const double top = line.rowTops[row];
                const QString caption
                    = zorvel::fromUtf8(zorvel::FeatureCatalogue()[k].reportCaption);
                TQRLabel *rowCaption = add(LabelAnchor::Left, RowCaptionLeft,
                                           line.wrappedCaptions ? top - RowPitch : top, 10,
                                           Style::Regular, caption, StaticTag);
                if (line.wrappedCaptions)
                    rowCaption->setFixedBox(QSizeF(WrappedCaptionWidth, WrappedCaptionHeight));
                add(LabelAnchor::Right, OptionTextRight, top, 10, Style::Italic,
                    zorvel::fromUtf8(Zero), OptionTextTagBase + k);
                add(LabelAnchor::Left, MarkLeft, top, 10, Style::Regular, zorvel::fromUtf8(Zero),
                    MarkTagBase + k);
            }
            break;
        }
    }
}

QString TQRZorvelForm::suggestedFileName() const
{
    using namespace Qt::StringLiterals;
    // What no file system of the program's takes in a name (Windows' own
    // list, which holds Linux's "/"), and the line breaks and tabs a
    // field may have been given.
    const auto fileNamePart = [](QString text) {
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c))
                c = u'-';
        }
        return text.simplified();
    };
    const QString appendix = fileNamePart(QRLabelPril->caption());
    const QString conclusion = fileNamePart(QRLabelExp->caption());
    QString name = u"Приложение"_s;
    if (!appendix.isEmpty())
        name += u' ' + appendix;
    if (!conclusion.isEmpty())
        name += u" к заключению "_s + conclusion;
    return name;
}

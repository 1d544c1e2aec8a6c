// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FeatureRow.h"

#include "qtcompat/QtCompat.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace zorvel {

FeatureRow::FeatureRow(int feature, QLabel *caption, const Options &options, QWidget *panel)
    : QObject(panel)
    , m_feature(feature)
    , m_caption(caption)
    , m_options(options)
    , m_list(new FeatureRowList(this, panel))
{
    setObjectName(u"FeatureRow%1"_s.arg(feature));
}

FeatureRowList::FeatureRowList(FeatureRow *row, QWidget *panel)
    : QObject(panel)
    , m_row(row)
{
    setObjectName(u"FeatureRowList%1"_s.arg(row->feature()));
}

std::array<QWidget *, OptionCount + 1> FeatureRow::members() const
{
    return {m_caption, m_options[0], m_options[1], m_options[2]};
}

FeatureRow *FeatureRow::of(const QWidget *member)
{
    if (!member || !member->parent())
        return nullptr;
    // A panel holds ten rows at most, made with their members.
    for (QObject *sibling : member->parent()->children()) {
        auto *row = qobject_cast<FeatureRow *>(sibling);
        if (!row)
            continue;
        const auto members = row->members();
        if (std::find(members.begin(), members.end(), member) != members.end())
            return row;
    }
    return nullptr;
}

} // namespace zorvel

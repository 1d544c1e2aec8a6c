// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FeatureCatalogue.h"

#include <QObject>
#include <array>

class QAbstractButton;
class QLabel;
class QWidget;

namespace zorvel {

class FeatureRowList;

// A feature row as assistive tools meet it: a filler named by the row's
// caption, holding one list, named the same, of the caption and the row's
// three options, so that a screen reader says the feature once as the focus
// comes into the row (the list), then only the option and its state as the
// focus moves along it, and names the feature when asked where the focus is
// (the filler). Not a widget: the caption and the buttons stay children of
// the panel, where the row's layout puts them (a row may take two lines);
// the row and its list stand between the panel and them in the accessible
// tree alone (ui/AccessibleCommands.cpp).
class FeatureRow : public QObject
{
    Q_OBJECT
public:
    using Options = std::array<QAbstractButton *, OptionCount>;

    // A child of the panel, beside its caption and options; its list is a
    // child of the panel too, made with it.
    FeatureRow(int feature, QLabel *caption, const Options &options, QWidget *panel);

    int feature() const { return m_feature; }
    QLabel *caption() const { return m_caption; }
    const Options &options() const { return m_options; }
    FeatureRowList *list() const { return m_list; }
    // The caption, then the options left to right.
    std::array<QWidget *, OptionCount + 1> members() const;

    // The row a caption or an option belongs to; nullptr for any other widget.
    static FeatureRow *of(const QWidget *member);

private:
    int m_feature;
    QLabel *m_caption;
    Options m_options;
    FeatureRowList *m_list;
};

// The list of a row's caption and options, inside the row.
class FeatureRowList : public QObject
{
    Q_OBJECT
public:
    FeatureRowList(FeatureRow *row, QWidget *panel);

    FeatureRow *row() const { return m_row; }

private:
    FeatureRow *m_row;
};

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
// The print command: copies the heading, the window's fields, the counts and
// every feature's mark and option text into the appendix page, then previews it.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRZorvelForm.h"
#include "settings/SettingsKey.h"
#include "ui/ZorvelPolForm.h"
#include "ui_ZorvelPolForm.h"

void TZorvelPolForm::N1Click()
{
    TQRZorvelForm *const report = QRZorvelForm;

    // An empty or missing heading leaves the page with the one it has:
    // DefaultTitle, which the page is made with, or the last one printed in
    // this run.
    if (const auto title = zorvel::readTitle(m_settings))
        report->QRLabelTit->setCaption(QString::fromStdString(*title));

    report->QRLabelPril->setCaption(ui->EditPril->text());
    report->QRLabelExp->setCaption(ui->EditExpertiz->text());
    report->QRLabelFio->setCaption(ui->ComboBox1->currentText());

    report->QRLabelMen->setCaption(QString::number(m_state.CountMen));
    report->QRLabelWom->setCaption(QString::number(m_state.CountWom));
    report->QRLabelUnknown->setCaption(QString::number(m_state.CountUnknown));

    // As the window shows them, character for character: never computed again.
    report->QRLabelDK->setCaption(ui->LabelKoef->text());
    report->QRLabelSex->setCaption(ui->LabelSex->text());

    for (QObject *child : report->children()) {
        // Exactly the label class: a class derived from it is not a feature label.
        if (qstrcmp(child->metaObject()->className(), "TQRLabel") != 0)
            continue;
        auto *label = static_cast<TQRLabel *>(child);
        const int tag = label->tag();
        const int mark = tag - zorvel::MarkTagBase;
        const int optionText = tag - zorvel::OptionTextTagBase;
        if (mark >= 0 && mark < zorvel::FeatureCount) {
            label->setCaption(zorvel::fromUtf8(zorvel::MarkOf(m_state.FeatureOptions[mark])));
        } else if (optionText >= 0 && optionText < zorvel::FeatureCount) {
            label->setCaption(zorvel::fromUtf8(
                zorvel::ReportTextOf(optionText, m_state.FeatureOptions[optionText])));
        }
        // StaticTag marks the static and the named labels; no other tag names a
        // feature, so a stray one is left alone rather than read past the marks.
    }

    report->Preview();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AssessmentState.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QKeyEvent;
class QLabel;

namespace Ui {
class TZorvelPolForm;
}
namespace zorvel {
class KeysDialog;
class SettingsKey;
class SpokenNotice;

// Makes, for the calling thread, every face the main window's first frame
// draws with (of the rows, only the panel on show at the start). Qt keeps font
// engines, FreeType faces and glyphs per thread, so this is done on the
// window's thread, before the window.
void prepareFirstFrameFonts();
} // namespace zorvel

// The working window: section and bone navigation, the eight feature panels,
// the result strip and the menu. One instance for the whole run.
class TZorvelPolForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TZorvelPolForm(const zorvel::SettingsKey &settings, QWidget *parent = nullptr);
    ~TZorvelPolForm() override;

    const zorvel::AssessmentState &assessment() const;
    // The option button of a tag (0..119). A panel's rows are built the first
    // time it is shown or asked for: this builds the tag's panel first.
    QAbstractButton *optionButton(int tag);

    // The handlers, named after the component and the event they answer (the
    // glossary of docs/HACKING.md): all but N1Click are in ui/ZorvelPolForm.cpp.

    // Fills the expert list from the settings and gives every panel its picture.
    void FormCreate();
    // The nine navigation buttons; tag is the panel number asked for (0 = the
    // brain section, which stands for its last bone).
    void ButtonOtdelClick(int tag);
    // The 120 option buttons; tag = 3 * feature + option.
    void ButtonSelectClick(int tag);
    // The print command (menu item N1 "Печать", Ctrl+P and the print button):
    // fills the report and previews it. Defined in ui/PrintCommand.cpp.
    void N1Click();
    void ExitItemClick();
    void About1Click();
    // "Клавиши" in the help menu, F1: the list of the program's keys.
    void KeysItemClick();
    // "Результат" in the help menu, F12 and Ctrl+R: says the whole result.
    void ResultItemClick();

    // The result as a screen reader says it: ПОЛ and ДК, the three counts,
    // and, with `withMarked`, how many of the 40 rows the expert has marked.
    QString resultText(bool withMarked) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setUpHeader();
    void setUpPanels();
    void setUpResultStrip();
    void setUpMenu();
    void followWidth();
    // Puts the down navigation buttons where the panel on show wants them.
    void alignNavigationButtons();
    QFrame *panelOf(int panelNumber) const;
    // One row's options left to right: male-type, female-type, "Не учитывать".
    using OptionRow = std::array<QAbstractButton *, zorvel::OptionCount>;
    // A panel's rows top to bottom, built first if they are not yet.
    const std::vector<OptionRow> &rowsOf(int panelNumber);
    void buildRows(int panelNumber);

    // The keyboard's way through the panels (KeyboardPath.cpp).
    void setUpKeys();
    // Ctrl+PgDown / Ctrl+PgUp: the next or previous panel, wrapping.
    void showNeighbourPanel(int step);
    // F6 / Shift+F6: into the panel on show, or back to the field left.
    void switchPane();
    // The chosen option of a row of the panel on show gets the focus.
    void focusRow(int row);
    // Arrows, Tab and Shift+Tab on an option; true when the key was used.
    bool optionKey(QAbstractButton *option, const QKeyEvent &key);
    QAbstractButton *focusedOption();

    std::unique_ptr<Ui::TZorvelPolForm> ui;
    const zorvel::SettingsKey &m_settings;
    zorvel::AssessmentState m_state;
    // The rows the expert has marked, "Не учитывать" included: every row
    // starts as "Не учитывать" without a mark.
    std::array<bool, zorvel::FeatureCount> m_marked {};

    std::array<QFrame *, zorvel::PanelCount> m_panels {};
    std::array<QLabel *, zorvel::PanelCount> m_panelImages {};
    std::array<QAbstractButton *, zorvel::LastBonePanel> m_boneButtons {};
    QButtonGroup *m_sectionGroup = nullptr;
    QButtonGroup *m_boneGroup = nullptr;
    // Reached through rowsOf and optionButton only, which build them first.
    std::array<std::vector<OptionRow>, zorvel::PanelCount> m_rows {};
    std::array<bool, zorvel::PanelCount> m_rowsBuilt {};
    std::array<QAbstractButton *, zorvel::OptionTagCount> m_options {};
    // Says the result after a mark, and the panel a key showed.
    zorvel::SpokenNotice *m_notice = nullptr;
    // Made at the first F1.
    zorvel::KeysDialog *m_keys = nullptr;
    // A line edit's focus-in, handed on late (see eventFilter).
    void handOnFocusIn();
    QPointer<QWidget> m_lateFocusIn;
    Qt::FocusReason m_lateFocusReason = Qt::OtherFocusReason;
    QPointer<QWidget> m_focusHandedOn;
    // The field the focus came from into a panel, where F6 takes it back.
    QPointer<QWidget> m_fieldBeforePanel;

    // Navigation state: the panel on show (1..8) and the bone last chosen in
    // the brain section (1..5).
    int m_currentPanel = static_cast<int>(zorvel::Panel::Lob);
    int m_lastBrainBone = static_cast<int>(zorvel::Panel::Lob);
    // Put on the screen once, when first shown.
    bool m_placed = false;
};

// The one main window of the run, set by the entry.
extern TZorvelPolForm *ZorvelPolForm;

// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard's way through the window, beside the designed Tab chain of the
// three fields: the panels by Ctrl+PgDown / Ctrl+PgUp, into the panel on show
// and back by F6, rows and options by the arrows, a mark by Space. The option
// buttons stay out of the Tab chain and a click never moves the focus: the
// keys give them the focus themselves.
#include "qtcompat/QtCompat.h"
#include "ui/ZorvelPolForm.h"
#include "ui_ZorvelPolForm.h"
#include "widgets/SpokenNotice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>

using namespace Qt::StringLiterals;
using namespace zorvel;

namespace {

// The panels' accessible description: the key to the next panel and the key
// to the whole list (F1). Short, since some screen readers (Orca 48) read it
// again each time the focus comes back into a panel; the whole key help there
// was some twelve seconds of speech at every return.
const QString PanelKeys = u"Ctrl+PgDown: следующая панель; F1: все клавиши."_s;

} // namespace

void TZorvelPolForm::setUpKeys()
{
    // Window shortcuts: they work wherever the focus is, the expert's field
    // included, whose list would otherwise take Ctrl+PgDown as PgDown.
    const auto shortcut = [this](const char *name, const QKeySequence &key, auto handler) {
        auto *made = new QShortcut(key, this);
        made->setObjectName(QLatin1String(name));
        made->setContext(Qt::WindowShortcut);
        connect(made, &QShortcut::activated, this, handler);
    };
    shortcut("nextPanelKey", keyWith(Qt::CTRL, Qt::Key_PageDown),
             [this] { showNeighbourPanel(1); });
    shortcut("previousPanelKey", keyWith(Qt::CTRL, Qt::Key_PageUp),
             [this] { showNeighbourPanel(-1); });
    shortcut("paneKey", QKeySequence(Qt::Key_F6), [this] { switchPane(); });
    shortcut("paneBackKey", keyWith(Qt::SHIFT, Qt::Key_F6), [this] { switchPane(); });

    // The options take their keys through eventFilter, installed as each
    // row is built (buildRows).
    for (QFrame *panel : m_panels)
        panel->setAccessibleDescription(PanelKeys);
}

void TZorvelPolForm::showNeighbourPanel(int step)
{
    const bool inPanel = focusedOption() != nullptr;
    const int target = (m_currentPanel - 1 + step + PanelCount) % PanelCount + 1;
    // As a click on the panel's button: the groups show it, the handler
    // follows. A bone button may be hidden; its click brings the brain
    // section back with it.
    QAbstractButton *button
        = target <= LastBonePanel ? m_boneGroup->button(target) : m_sectionGroup->button(target);
    button->click();
    // The focus was on the panel that went: it goes on in the new one, whose
    // name a screen reader says as the focus enters it. From a field, the
    // panel's name is said as a notice.
    if (inPanel)
        focusRow(0);
    else
        m_notice->say(panelOf(m_currentPanel)->accessibleName());
}

void TZorvelPolForm::switchPane()
{
    if (focusedOption()) {
        QWidget *back = m_fieldBeforePanel ? m_fieldBeforePanel.data() : ui->ComboBox1;
        // A number field left shows its start; typing goes on at its end.
        if (auto *number = qobject_cast<QLineEdit *>(back))
            number->end(false);
        back->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *field = QApplication::focusWidget();
    // The expert's field is the combo box's line edit; F6 goes back to the box.
    while (field && field != ui->ComboBox1 && field != ui->EditPril && field != ui->EditExpertiz)
        field = field->parentWidget();
    m_fieldBeforePanel = field;
    focusRow(0);
}

void TZorvelPolForm::focusRow(int row)
{
    const auto &rows = rowsOf(m_currentPanel);
    if (rows.empty())
        return;
    row = std::clamp(row, 0, int(rows.size()) - 1);
    QAbstractButton *chosen = rows[row].back();
    for (QAbstractButton *option : rows[row]) {
        if (option->isChecked())
            chosen = option;
    }
    chosen->setFocus(Qt::OtherFocusReason);
}

QAbstractButton *TZorvelPolForm::focusedOption()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return nullptr;
    for (const auto &row : rowsOf(m_currentPanel)) {
        for (QAbstractButton *option : row) {
            if (option == focus)
                return option;
        }
    }
    return nullptr;
}

bool TZorvelPolForm::optionKey(QAbstractButton *option, const QKeyEvent &key)
{
    const auto &rows = rowsOf(m_currentPanel);
    int row = -1;
    int column = -1;
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < OptionCount; ++c) {
            if (rows[r][c] == option) {
                row = r;
                column = c;
            }
        }
    }
    if (row < 0)
        return false;
    // Shift+Tab comes as Backtab, with Shift held.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Backtab) {
        ui->EditExpertiz->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Tab:
        ui->ComboBox1->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        focusRow(row + (key.key() == Qt::Key_Down ? 1 : -1));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        column = std::clamp(column + (key.key() == Qt::Key_Right ? 1 : -1), 0, OptionCount - 1);
        rows[row][column]->setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return false;
    }
}

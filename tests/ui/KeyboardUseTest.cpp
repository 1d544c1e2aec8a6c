// SPDX-License-Identifier: GPL-3.0-or-later
// The whole task without a mouse: the panels by Ctrl+PgDown / Ctrl+PgUp, into
// a panel and back by F6, rows and options by the arrows, a mark by Space, the
// fields by Tab and their mnemonics on either keyboard layout. Marks made by keys, by the mouse and
// through the accessible interface leave the same window and the same page.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRLabel.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/ui/WindowDriver.h"
#include "ui/KeysDialog.h"
#include "ui/OptionButton.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QtTest>
#include <cmath>

using namespace zorvel;
using namespace zorvel::test;
using namespace Qt::StringLiterals;

namespace {

enum class Path { Keys, Mouse, Accessible };

// One mark: a panel (1..8), a row of it counted from the top, an option.
struct Mark {
    int panel;
    int row;
    OptionValue option;
};

// A mark on every panel, on rows other than the first where a panel has them.
const QList<Mark> MarkOnEachPanel {
    {1, 1, OptionMale},   {2, 3, OptionFemale}, {3, 2, OptionMale}, {4, 0, OptionFemale},
    {5, 6, OptionFemale}, {6, 4, OptionMale},   {7, 7, OptionMale}, {8, 1, OptionFemale},
};

int featureOf(const Mark &mark)
{
    return panelInfoOf(static_cast<Panel>(mark.panel)).features[mark.row];
}

// What the expert sees and prints: the state, the strip and every label of
// the page once the print command has filled it.
struct Outcome {
    std::array<OptionValue, FeatureCount> options;
    int men, women, unknown;
    QString koef, sex;
    QStringList page;
    bool operator==(const Outcome &) const = default;
};

double luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel))
        + 0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

Q_DECLARE_METATYPE(Path)

class KeyboardUseTest : public QObject, public WindowDriver
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(start());
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }
    void cleanup() { stop(); }

    void ctrlPageKeysWalkThePanelsWrapping_data();
    void ctrlPageKeysWalkThePanelsWrapping();
    void f6GoesIntoThePanelAndBack_data();
    void f6GoesIntoThePanelAndBack();
    void arrowsMoveWithinThePanel();
    void tabLeavesThePanelForTheFields();
    void everyPathLeavesTheSameWindowAndPage();
    void mnemonicsTakeTheFocusToTheirFields_data();
    void mnemonicsTakeTheFocusToTheirFields();
    void altKeysWithoutMnemonicNeverType_data();
    void altKeysWithoutMnemonicNeverType();
    void menusAnswerToEitherLayout_data();
    void menusAnswerToEitherLayout();
    void chosenAndFocusedOptionsStandOut();
    void f1ListsTheKeys();
    void f10OpensTheMenuBar_data();
    void f10OpensTheMenuBar();

private:
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    int shownPanel() const { return int(PanelNames.indexOf(visiblePanels())) + 1; }
    QAbstractButton *option(int feature, OptionValue value) const
    {
        return button(optionButtonName(tagOf(feature, value)));
    }
    QAbstractButton *navigationButton(int panel) const
    {
        return button(panel <= LastBonePanel ? BoneButtons[panel - 1]
                                             : SectionButtons[panel - LastBonePanel]);
    }
    void markAll(Path path, const QList<Mark> &marks) const;
    Outcome outcome() const;
};

// The keys go where the user's keys go: to the widget with the focus.
void KeyboardUseTest::press(int key, Qt::KeyboardModifiers modifiers) const
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window(), Qt::Key(key), modifiers);
}

void KeyboardUseTest::ctrlPageKeysWalkThePanelsWrapping_data()
{
    QTest::addColumn<QString>("focus"); // where the focus is; empty: an option
    QTest::addColumn<int>("key");

    for (const auto &[name, key] :
         {std::pair {"forward", int(Qt::Key_PageDown)}, std::pair {"back", int(Qt::Key_PageUp)}}) {
        // The expert's field takes PgDown for its list; Ctrl+PgDown is not its own.
        QTest::addRow("%s from the expert's field", name) << u"ComboBox1"_s << key;
        QTest::addRow("%s from Прил.№", name) << u"EditPril"_s << key;
        QTest::addRow("%s from an option", name) << QString() << key;
    }
}

void KeyboardUseTest::ctrlPageKeysWalkThePanelsWrapping()
{
    QFETCH(QString, focus);
    QFETCH(int, key);

    auto *combo = find<QComboBox>(u"ComboBox1"_s);
    combo->setCurrentIndex(1);
    if (focus.isEmpty())
        press(Qt::Key_F6);
    else
        find(focus)->setFocus(Qt::TabFocusReason);
    QWidget *field = QApplication::focusWidget();
    QVERIFY(field);

    const int step = key == Qt::Key_PageDown ? 1 : -1;
    int expected = 1;
    // Round the eight panels and once more past the wrap.
    for (int i = 0; i < PanelCount + 1; ++i) {
        press(key, Qt::ControlModifier);
        expected = (expected - 1 + step + PanelCount) % PanelCount + 1;
        QCOMPARE(shownPanel(), expected);
        // The header shows it as a click on its button would.
        QVERIFY(navigationButton(expected)->isChecked());
        QVERIFY(navigationButton(expected)->isVisible());
        for (const QString &bone : BoneButtons)
            QCOMPARE(button(bone)->isVisible(), expected <= LastBonePanel);
        QVERIFY(button(SectionButtons[std::max(0, expected - LastBonePanel)])->isChecked());
        if (focus.isEmpty()) {
            // The focus goes on in the new panel, on its first row's chosen option.
            const int first = panelInfoOf(static_cast<Panel>(expected)).features[0];
            QCOMPARE(QApplication::focusWidget(), option(first, OptionNotCounted));
        } else {
            QCOMPARE(QApplication::focusWidget(), field);
        }
    }
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->currentText(), u"Белова Н.С."_s);
    QCOMPARE(window()->assessment().CountUnknown, FeatureCount);
}

void KeyboardUseTest::f6GoesIntoThePanelAndBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("back"); // the modifier of the key back
    QTest::addColumn<QString>("typed"); // into a number field first
    QTest::newRow("expert, F6 back") << u"ComboBox1"_s << int(Qt::NoModifier) << QString();
    QTest::newRow("Прил.№, Shift+F6 back") << u"EditPril"_s << int(Qt::ShiftModifier) << u"12"_s;
    // Wider than its field.
    QTest::newRow("Эксп.№, F6 back") << u"EditExpertiz"_s << int(Qt::NoModifier) << u"345/2027"_s;
}

void KeyboardUseTest::f6GoesIntoThePanelAndBack()
{
    QFETCH(QString, field);
    QFETCH(int, back);
    QFETCH(QString, typed);

    click(u"SpeedButton7"_s); // "Затылочная кость": its first row is feature 10
    click(optionButtonName(tagOf(10, OptionFemale)));
    QWidget *start = find(field);
    start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(start->hasFocus());
    auto *number = qobject_cast<QLineEdit *>(start);
    if (number)
        QTest::keyClicks(number, typed);

    press(Qt::Key_F6);
    // On the first row's chosen option, which is not "Не учитывать" here.
    QCOMPARE(QApplication::focusWidget(), option(10, OptionFemale));
    // A number field left shows its number from the start.
    if (number)
        QTRY_COMPARE(number->cursorPosition(), 0);
    press(Qt::Key_F6, Qt::KeyboardModifiers(back));
    QVERIFY(start->hasFocus());
    if (number) {
        // Back at its end, where typing goes on.
        QCOMPARE(number->cursorPosition(), int(typed.size()));
        QTest::keyClick(number, Qt::Key_9);
        QCOMPARE(number->text(), typed + u'9');
    }
    // In and back changed nothing but the focus.
    QCOMPARE(window()->assessment().CountWom, 1);
    QCOMPARE(visiblePanels(), u"PanelZat"_s);
}

void KeyboardUseTest::arrowsMoveWithinThePanel()
{
    // "Лобная кость": features 0, 1, 2, 3, 39, 4, 5 from the top.
    click(optionButtonName(tagOf(1, OptionMale)));
    press(Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), option(0, OptionNotCounted));
    press(Qt::Key_Up); // the top row stays
    QCOMPARE(QApplication::focusWidget(), option(0, OptionNotCounted));
    press(Qt::Key_Down); // the next row, on its chosen option
    QCOMPARE(QApplication::focusWidget(), option(1, OptionMale));
    press(Qt::Key_Left); // the row's first option stays
    QCOMPARE(QApplication::focusWidget(), option(1, OptionMale));
    press(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), option(1, OptionFemale));
    press(Qt::Key_Right);
    press(Qt::Key_Right); // the last stays
    QCOMPARE(QApplication::focusWidget(), option(1, OptionNotCounted));
    // Moving marks nothing: only Space does.
    QVERIFY(option(1, OptionMale)->isChecked());
    // Row 3 puts its female-type option on a line of its own; the arrows keep
    // to the rows.
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), option(5, OptionNotCounted));
    press(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), option(4, OptionNotCounted));
    QCOMPARE(window()->assessment().CountMen, 1);
    QCOMPARE(window()->assessment().CountUnknown, FeatureCount - 1);
}

void KeyboardUseTest::tabLeavesThePanelForTheFields()
{
    press(Qt::Key_F6);
    QVERIFY(qobject_cast<OptionButton *>(QApplication::focusWidget()));
    press(Qt::Key_Tab);
    QVERIFY(find(u"ComboBox1"_s)->hasFocus());
    // The designed chain goes on as ever.
    press(Qt::Key_Tab);
    QVERIFY(find(u"EditPril"_s)->hasFocus());
    press(Qt::Key_F6);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(find(u"EditExpertiz"_s)->hasFocus());
}

void KeyboardUseTest::markAll(Path path, const QList<Mark> &marks) const
{
    switch (path) {
    case Path::Keys: {
        find(u"EditPril"_s)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_F6);
        int panel = shownPanel();
        for (const Mark &mark : marks) {
            while (panel != mark.panel) {
                press(Qt::Key_PageDown, Qt::ControlModifier);
                panel = panel % PanelCount + 1;
            }
            for (int i = 0; i < mark.row; ++i)
                press(Qt::Key_Down);
            // From the row's chosen option, where the focus comes into a row.
            const OptionValue chosen = window()->assessment().FeatureOptions[featureOf(mark)];
            for (int i = chosen; i != mark.option; i += mark.option > chosen ? 1 : -1)
                press(mark.option > chosen ? Qt::Key_Right : Qt::Key_Left);
            press(Qt::Key_Space);
            for (int i = 0; i < mark.row; ++i)
                press(Qt::Key_Up);
        }
        break;
    }
    case Path::Mouse:
        for (const Mark &mark : marks)
            WindowDriver::mark(featureOf(mark), mark.option);
        break;
    case Path::Accessible:
        for (const Mark &mark : marks) {
            QAccessibleInterface *panelButton
                = QAccessible::queryAccessibleInterface(navigationButton(mark.panel));
            panelButton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QAccessibleInterface *target
                = QAccessible::queryAccessibleInterface(option(featureOf(mark), mark.option));
            target->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        break;
    }
}

Outcome KeyboardUseTest::outcome() const
{
    const AssessmentState &state = window()->assessment();
    Outcome seen {state.FeatureOptions,
                  state.CountMen,
                  state.CountWom,
                  state.CountUnknown,
                  find<QLabel>(u"LabelKoef"_s)->text(),
                  find<QLabel>(u"LabelSex"_s)->text(),
                  {}};
    window()->N1Click();
    for (QObject *child : QRZorvelForm->children()) {
        if (auto *label = qobject_cast<TQRLabel *>(child))
            seen.page << u"%1=%2"_s.arg(label->tag()).arg(label->caption());
    }
    return seen;
}

void KeyboardUseTest::everyPathLeavesTheSameWindowAndPage()
{
    std::optional<Outcome> byKeys;
    for (Path path : {Path::Keys, Path::Mouse, Path::Accessible}) {
        if (path != Path::Keys) {
            stop();
            QVERIFY(start());
            window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window()));
        }
        markAll(path, MarkOnEachPanel);
        const Outcome seen = outcome();
        // Four of each sex: ДК 0 and "Н" would hide a lost mark, so the counts
        // and every row are compared too.
        QCOMPARE(seen.men, 4);
        QCOMPARE(seen.women, 4);
        for (const Mark &mark : MarkOnEachPanel)
            QCOMPARE(seen.options[featureOf(mark)], mark.option);
        if (!byKeys)
            byKeys = seen;
        else
            QVERIFY(seen == *byKeys);
    }
    QCOMPARE(byKeys->koef, u"0"_s);
    QCOMPARE(byKeys->sex, u"Н"_s);

    // One more by Space on a marked row, back to "Не учитывать", once the
    // preview has closed and the window is active again.
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    markAll(Path::Keys, {{1, 1, OptionNotCounted}});
    QCOMPARE(window()->assessment().CountMen, 3);
    const QString koef = find<QLabel>(u"LabelKoef"_s)->text();
    QVERIFY(koef != u"0"_s);
    // The same change by the mouse, after undoing it, shows the same.
    click(optionButtonName(tagOf(1, OptionMale)));
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"0"_s);
    click(optionButtonName(tagOf(1, OptionNotCounted)));
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), koef);
}

void KeyboardUseTest::mnemonicsTakeTheFocusToTheirFields_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("letter"); // the caption's mnemonic
    QTest::addColumn<int>("key"); // as pressed
    QTest::addColumn<QString>("text");
    // The events a Russian layout sends (keyClick takes no Cyrillic key).
    QTest::newRow("Эксперт:") << u"Label2"_s << u"ComboBox1"_s << 0x42D << 0x42D << u"э"_s;
    QTest::newRow("Прил.№:") << u"Label3"_s << u"EditPril"_s << 0x420 << 0x420 << u"р"_s;
    QTest::newRow("Эксп.№:") << u"Label4"_s << u"EditExpertiz"_s << 0x421 << 0x421 << u"с"_s;
    // The US layout's key at the Cyrillic letter's place.
    QTest::newRow("Эксперт: by the US apostrophe")
        << u"Label2"_s << u"ComboBox1"_s << 0x42D << int(Qt::Key_Apostrophe) << u"'"_s;
    QTest::newRow("Прил.№: by the US H")
        << u"Label3"_s << u"EditPril"_s << 0x420 << int(Qt::Key_H) << u"h"_s;
    QTest::newRow("Эксп.№: by the US C")
        << u"Label4"_s << u"EditExpertiz"_s << 0x421 << int(Qt::Key_C) << u"c"_s;
}

void KeyboardUseTest::mnemonicsTakeTheFocusToTheirFields()
{
    QFETCH(QString, label);
    QFETCH(QString, field);
    QFETCH(int, letter);
    QFETCH(int, key);
    QFETCH(QString, text);

    QCOMPARE(QKeySequence::mnemonic(find<QLabel>(label)->text()),
             zorvel::keyWith(Qt::ALT, Qt::Key(letter)));
    // From a panel, where the focus is least near them.
    press(Qt::Key_F6);
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key), text,
                        Qt::AltModifier);
    QVERIFY(find(field)->hasFocus());
    // The line edits tell assistive tools their key; the combo box names its
    // list's instead, and is reached through its caption's relation.
    if (field != u"ComboBox1"_s) {
        QCOMPARE(QAccessible::queryAccessibleInterface(find(field))
                     ->text(QAccessible::Accelerator)
                     .toUpper(),
                 u"ALT+"_s + QChar(letter));
    }
}

void KeyboardUseTest::altKeysWithoutMnemonicNeverType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    const int alt = Qt::AltModifier;
    const int altShift = Qt::AltModifier | Qt::ShiftModifier;
    QTest::newRow("Прил.№, the US S (Ы)") << u"EditPril"_s << int(Qt::Key_S) << u"s"_s << alt;
    QTest::newRow("Прил.№, Ы") << u"EditPril"_s << 0x42B << u"ы"_s << alt;
    QTest::newRow("Прил.№, a digit") << u"EditPril"_s << int(Qt::Key_7) << u"7"_s << alt;
    QTest::newRow("Эксп.№, Shift too") << u"EditExpertiz"_s << int(Qt::Key_S) << u"S"_s << altShift;
    QTest::newRow("the expert's name") << u"ComboBox1"_s << int(Qt::Key_S) << u"s"_s << alt;
}

// "12" selected by Tab, then Alt and a key that is no mnemonic on either
// layout: Qt's line edit typed the key over the selection.
void KeyboardUseTest::altKeysWithoutMnemonicNeverType()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);

    QWidget *target = find(field);
    QLineEdit *edit
        = field == u"ComboBox1"_s ? find<QComboBox>(field)->lineEdit() : find<QLineEdit>(field);
    edit->setText(u"12"_s);
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    edit->selectAll();
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit->text(), u"12"_s);
    QCOMPARE(edit->selectedText(), u"12"_s);
    QVERIFY(target->hasFocus());
    // The same key without Alt types as ever.
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers) & ~Qt::AltModifier);
    QCOMPARE(edit->text(), text);
}

void KeyboardUseTest::menusAnswerToEitherLayout_data()
{
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<QString>("menuText");
    QTest::addColumn<int>("commandKey");
    QTest::addColumn<QString>("commandText");
    QTest::newRow("Russian") << 0x41F << u"п"_s << 0x420 << u"р"_s;
    QTest::newRow("US") << int(Qt::Key_G) << u"g"_s << int(Qt::Key_H) << u"h"_s;
    QTest::newRow("US menu, Russian command") << int(Qt::Key_G) << u"g"_s << 0x420 << u"р"_s;
}

// "&Помощь" by Alt+П or the US G from a field, then "&Результат" by its
// letter alone in the open menu.
void KeyboardUseTest::menusAnswerToEitherLayout()
{
    QFETCH(int, menuKey);
    QFETCH(QString, menuText);
    QFETCH(int, commandKey);
    QFETCH(QString, commandText);

    auto *help = find<QMenu>(u"Help1"_s);
    QSignalSpy result(find<QAction>(u"ResultItem"_s), &QAction::triggered);
    auto *edit = find<QLineEdit>(u"EditPril"_s);
    edit->setFocus(Qt::TabFocusReason);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(menuKey), menuText, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), help);
    QCOMPARE(edit->text(), QString());
    QTest::sendKeyEvent(QTest::Click, help, Qt::Key(commandKey), commandText, Qt::NoModifier);
    QTRY_COMPARE(result.count(), 1);
    QTRY_VERIFY(!help->isVisible());
}

// The chosen option's frame against the panel's texture, and the keyboard's
// frame: measured on the panel as painted. Nothing else of the panel changes.
void KeyboardUseTest::chosenAndFocusedOptionsStandOut()
{
    auto *panel = find<QFrame>(u"PanelLob"_s);
    QAbstractButton *chosen = option(1, OptionNotCounted);
    QAbstractButton *other = option(1, OptionMale);
    const QImage before = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The texture within three pixels around the button, and its frame.
    const QRect box = chosen->geometry();
    double worst = 1e9;
    QRgb darkestTexture = qRgb(255, 255, 255);
    for (int y = box.top() + 3; y < box.bottom() - 3; ++y) {
        for (const int x : {box.left() - 3, box.left() - 2, box.right() + 2, box.right() + 3}) {
            const QRgb texture = before.pixel(x, y);
            if (luminance(texture) < luminance(darkestTexture))
                darkestTexture = texture;
            for (int edge = 0; edge < OptionButton::FrameWidth; ++edge) {
                worst = std::min({worst, contrast(texture, before.pixel(box.left() + edge, y)),
                                  contrast(texture, before.pixel(box.right() - edge, y))});
            }
        }
    }
    qInfo("chosen option's frame against the texture: %.2f:1 at worst (texture %s)", worst,
          qPrintable(QColor(darkestTexture).name()));
    QVERIFY2(worst >= 3.0, qPrintable(u"%1:1"_s.arg(worst)));
    // An option not chosen keeps the flat look: no frame of its own.
    const QRect plain = other->geometry();
    QVERIFY(contrast(before.pixel(plain.left(), plain.center().y()),
                     before.pixel(plain.left() - 2, plain.center().y()))
            < 1.5);

    press(Qt::Key_F6);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), chosen);
    const QImage focused = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int framed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (focused.pixel(x, y) == before.pixel(x, y))
                continue;
            // Only the focused button's own pixels change.
            QVERIFY2(box.contains(x, y), qPrintable(u"changed at %1,%2"_s.arg(x).arg(y)));
            framed += focused.pixel(x, y) == OptionButton::FocusFrame.rgb();
        }
    }
    // A dotted frame round a 112 x 25 button.
    QVERIFY2(framed > 100, qPrintable(QString::number(framed)));
    qInfo("focus frame against the texture: %.2f:1",
          contrast(OptionButton::FocusFrame.rgb(), darkestTexture));
    QVERIFY(contrast(OptionButton::FocusFrame.rgb(), darkestTexture) >= 3.0);
}

namespace {

// The keys a window answers: its actions' shortcuts and its own.
QStringList shortcutsOf(const QMainWindow *window)
{
    QStringList keys;
    for (const QAction *action : window->findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
    }
    for (const QShortcut *shortcut : window->findChildren<QShortcut *>())
        keys << shortcut->key().toString(QKeySequence::NativeText);
    return keys;
}

} // namespace

// F1, from a field, opens the list of keys with the focus on it, named for a
// screen reader, and every key the two windows answer is in it; Escape
// closes it.
void KeyboardUseTest::f1ListsTheKeys()
{
    find(u"EditPril"_s)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(find(u"EditPril"_s)->hasFocus());
    QStringList keys = shortcutsOf(window());
    onPreview([&keys](TQRPreviewWindow *preview) { keys << shortcutsOf(preview); });
    window()->N1Click();
    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));

    bool seen = false;
    const auto read = [&](KeysDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        seen = true;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(dialog);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QCOMPARE(iface->text(QAccessible::Name), u"Клавиши"_s);
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
        auto *list = dialog->findChild<QListWidget *>(u"keyList"_s);
        QVERIFY(list);
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                 u"Клавиши программы"_s);
        QTRY_VERIFY(list->currentItem());
        QCOMPARE(list->currentItem()->text(), u"F1: этот список клавиш"_s);
        QStringList lines;
        for (int row = 0; row < list->count(); ++row)
            lines << list->item(row)->text();
        QCOMPARE(lines, KeysDialog::keyLines());
        const QString all = lines.join(u'\n');
        QStringList missing;
        for (const QString &key : keys) {
            if (!all.contains(key))
                missing << key;
        }
        QCOMPARE(missing, QStringList());
        QTest::keyClick(list, Qt::Key_Escape);
    };
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<KeysDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        read(dialog);
        // Closed whatever the checks found.
        dialog->reject();
    });
    press(Qt::Key_F1);
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
}

void KeyboardUseTest::f10OpensTheMenuBar_data()
{
    QTest::addColumn<bool>("preview"); // else the main window
    QTest::newRow("the main window") << false;
    QTest::newRow("the preview") << true;
}

// F10 opens the first menu on its first command, as a mnemonic opens it;
// Escape closes it.
void KeyboardUseTest::f10OpensTheMenuBar()
{
    QFETCH(bool, preview);

    const auto check = [](QMainWindow *shown, const QString &first) {
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : shown, Qt::Key_F10);
        QMenu *menu = shown->menuBar()->actions().front()->menu();
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        QCOMPARE(shown->menuBar()->activeAction(), menu->menuAction());
        QCOMPARE(menu->activeAction()->objectName(), first);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    };
    if (!preview) {
        press(Qt::Key_F6); // from a panel, where the arrows are the rows'
        check(window(), u"N1"_s);
        return;
    }
    bool ran = false;
    onPreview([&](TQRPreviewWindow *shown) {
        ran = true;
        check(shown, u"actionPrint"_s);
    });
    window()->N1Click();
    QVERIFY(ran);
}

QTEST_MAIN(KeyboardUseTest)
#include "KeyboardUseTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Every way a user has to make a button the down one (a mouse click, the
// keyboard, an assistive tool's "Toggle" or press action, toggle(),
// setChecked) must do what a click does: the count, ДК, the verdict and the
// printed page follow the down buttons, and the navigation stays whole.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "report/QRLabel.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/WaitedPrinters.h"
#include "tests/ui/AccessibilityOn.h"
#include "tests/ui/WindowDriver.h"
#include "ui/AboutBox.h"
#include "ui/DownButton.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <array>
#include <optional>

using namespace zorvel;
using namespace zorvel::test;
using namespace Qt::StringLiterals;

namespace {

// How a button is made the down one.
enum class Path { Mouse, Key, Click, AccessibleToggle, AccessiblePress, Toggle, SetChecked };

const std::array<std::pair<Path, const char *>, 7> Paths {{
    {Path::Mouse, "mouse"},
    {Path::Key, "space key"},
    {Path::Click, "click()"},
    {Path::AccessibleToggle, "accessible Toggle"},
    {Path::AccessiblePress, "accessible press"},
    {Path::Toggle, "toggle()"},
    {Path::SetChecked, "setChecked"},
}};

// Presses through the accessible interface as a screen reader or switch
// access does; false when the button does not offer the action.
bool accessibleAction(QAbstractButton *button, const QString &action)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    if (!iface || !iface->actionInterface()
        || !iface->actionInterface()->actionNames().contains(action))
        return false;
    iface->actionInterface()->doAction(action);
    return true;
}

// Whether Qt's own accessible interface of a checkable button offers a press.
bool qtPressesCheckableButtons()
{
    QToolButton button;
    button.setCheckable(true);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    return iface && iface->actionInterface()
        && iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction());
}

void press(QAbstractButton *button, Path path)
{
    switch (path) {
    case Path::Mouse:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Path::Key:
        // Buttons that take no focus still answer a key sent to them.
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Path::Click:
        button->click();
        break;
    case Path::AccessibleToggle:
        QVERIFY(accessibleAction(button, QAccessibleActionInterface::toggleAction()));
        break;
    case Path::AccessiblePress:
        // A checkable button may offer only "Toggle"; then press is that.
        if (!accessibleAction(button, QAccessibleActionInterface::pressAction()))
            QVERIFY(accessibleAction(button, QAccessibleActionInterface::toggleAction()));
        break;
    case Path::Toggle:
        button->toggle();
        break;
    case Path::SetChecked:
        button->setChecked(true);
        break;
    }
    // The accessible press is an animated click that ends on a timer.
    QTRY_VERIFY(!button->isDown());
}

TQRLabel *reportLabel(int tag)
{
    for (QObject *child : QRZorvelForm->children()) {
        if (auto *label = qobject_cast<TQRLabel *>(child); label && label->tag() == tag)
            return label;
    }
    qFatal("no report label with tag %d", tag);
    return nullptr;
}

// One step of a user's work: the option button (by tag) and the way pressed.
struct Step {
    int tag;
    Path path;
};

// What an assistive tool heard: every accessibility event, with its source's
// role and name as they were when it came.
struct Heard {
    QAccessible::Event type;
    QPointer<QObject> object;
    QAccessible::Role role;
    QString name;
    std::optional<QString> announced; // the text, where Qt announced it
};
QList<Heard> heard;

void hear(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    heard << Heard {event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
                    iface ? iface->text(QAccessible::Name) : QString(),
                    zorvel::announcedText(event)};
}

// The notices said since the last clear: Qt's announcements where it has
// them, else the notifications shown, by their names.
QStringList notices()
{
    QStringList said;
    for (const Heard &event : heard) {
        if (event.announced)
            said << *event.announced;
        else if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
            said << event.name;
    }
    return said;
}

} // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(QList<Step>)

class AccessibleUseTest : public QObject, public WindowDriver
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QAccessible::installUpdateHandler(hear);
        QVERIFY(switchAccessibilityOn());
        QVERIFY(QAccessible::isActive());
    }
    void init()
    {
        QVERIFY(start());
        heard.clear();
    }
    void cleanup() { stop(); }

    void eachWayDownRunsTheHandlerOnce_data();
    void eachWayDownRunsTheHandlerOnce();
    void windowAndPageFollowTheDownButtons_data();
    void windowAndPageFollowTheDownButtons();
    void stripFieldsAreNamedByTheirCaptions_data();
    void stripFieldsAreNamedByTheirCaptions();
    void printButtonIsNamed();
    void aboutBoxSaysWhatItIs();
    void optionButtonsAreRadioButtons();
    void commandsThroughAssistiveToolsReturnAtOnce_data();
    void commandsThroughAssistiveToolsReturnAtOnce();
    void menuItemsTellTheirShortcuts_data();
    void menuItemsTellTheirShortcuts();
    void navigationInvariantsHold_data();
    void navigationInvariantsHold();
    void panelsAndTheirButtonsSayWhatTheyAre();
    void rowsBuiltLateAreAnnounced();
    void resultIsSpokenAfterEveryMark_data();
    void resultIsSpokenAfterEveryMark();
    void resultKeySaysTheWholeResult_data();
    void resultKeySaysTheWholeResult();
    void panelChangeIsSpoken_data();
    void panelChangeIsSpoken();
    void expertListItemsAreSelectable_data();
    void expertListItemsAreSelectable();
    void fieldsHaveTheFocusBeforeTheirCaret_data();
    void fieldsHaveTheFocusBeforeTheirCaret();
    void leavingAFieldUnselectsQuietly_data();
    void leavingAFieldUnselectsQuietly();
    void fieldTextReadsWhole_data();
    void fieldTextReadsWhole();
    void fieldTextChangesAsTypingWould();
    void previewPageIsReadInReadingOrder();
    void previewCommandsReturnAtOnceAndTheirOutcomeIsSpoken_data();
    void previewCommandsReturnAtOnceAndTheirOutcomeIsSpoken();

private:
    void checkRowsAgreeWithTheState() const;
    void checkNavigationInvariants() const;
};

void AccessibleUseTest::eachWayDownRunsTheHandlerOnce_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("alreadyDown");
    QTest::addColumn<int>("runs");

    for (const auto &[path, name] : Paths) {
        QTest::addRow("%s, up button", name) << path << false << 1;
        // A click on the down button runs the handler again, as the click
        // handler of the down button always does; anything else leaves an
        // exclusive group as it is, so nothing happens. (Qt 6.4 offers a
        // checkable button's accessible interface "Toggle" only, no press;
        // 6.8 offers a press too, which clicks.)
        const bool clicks = path == Path::Mouse || path == Path::Key || path == Path::Click
            || (path == Path::AccessiblePress && qtPressesCheckableButtons());
        QTest::addRow("%s, down button", name) << path << true << (clicks ? 1 : 0);
    }
}

void AccessibleUseTest::eachWayDownRunsTheHandlerOnce()
{
    QFETCH(Path, path);
    QFETCH(bool, alreadyDown);
    QFETCH(int, runs);

    QWidget box;
    QButtonGroup group;
    for (int id = 0; id < 3; ++id) {
        auto *button = new QToolButton(&box);
        button->setCheckable(true);
        button->setGeometry(id * 40, 0, 40, 25);
        button->setChecked(id == 0);
        group.addButton(button, id);
    }
    QList<int> seen;
    onButtonDown(&group, &box, [&seen](int id) { seen << id; });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Left behind by an earlier setChecked: must not swallow the next click.
    group.button(2)->setChecked(true);
    group.button(alreadyDown ? 1 : 0)->setChecked(true);
    seen.clear();
    press(group.button(1), path);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seen, zorvel::repeated(runs, 1));
    QCOMPARE(group.checkedId(), 1);
}

void AccessibleUseTest::windowAndPageFollowTheDownButtons_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QString>("koef");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("marks"); // features 1, 2 and 22 on the page

    for (const auto &[path, name] : Paths) {
        // "Лобные бугры:" / "Не выражены": ДК 100, "М".
        QTest::addRow("%s: a male-type option", name)
            << QList<Step> {{3, path}} << u"100"_s << u"М"_s << u"МНН"_s;
        // Clicked, then back to "Не учитывать" the other way.
        QTest::addRow("click, then %s on Не учитывать", name)
            << QList<Step> {{3, Path::Mouse}, {5, path}} << u"0"_s << u"Н"_s << u"ННН"_s;
        QTest::addRow("%s, then a click on Не учитывать", name)
            << QList<Step> {{3, path}, {5, Path::Mouse}} << u"0"_s << u"Н"_s << u"ННН"_s;
        // One of each sex: ДК 0 with a mark on each side.
        QTest::addRow("%s: male-type and female-type", name)
            << QList<Step> {{3, path}, {7, path}} << u"0"_s << u"Н"_s << u"МЖН"_s;
        // A row on a hidden panel counts as well ("Лицевой отдел", feature 22).
        QTest::addRow("%s: a row on a hidden panel", name)
            << QList<Step> {{tagOf(22, OptionFemale), path}} << u"-100"_s << u"Ж"_s << u"ННЖ"_s;
        // The same option again changes nothing.
        QTest::addRow("%s twice", name)
            << QList<Step> {{4, path}, {4, path}} << u"-100"_s << u"Ж"_s << u"ЖНН"_s;
    }
}

void AccessibleUseTest::windowAndPageFollowTheDownButtons()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, koef);
    QFETCH(QString, sex);
    QFETCH(QString, marks);

    for (const Step &step : steps) {
        QAbstractButton *target = button(optionButtonName(step.tag));
        const bool shown = target->isVisible();
        const Path path = shown || step.path == Path::Toggle || step.path == Path::SetChecked
                || step.path == Path::AccessibleToggle
            ? step.path
            // Nobody clicks what is not on show.
            : Path::Toggle;
        press(target, path);
        QVERIFY(target->isChecked());
        checkRowsAgreeWithTheState();
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), koef);
    QCOMPARE(find<QLabel>(u"LabelSex"_s)->text(), sex);

    window()->N1Click();
    const AssessmentState &state = window()->assessment();
    QCOMPARE(QRZorvelForm->QRLabelDK->caption(), koef);
    QCOMPARE(QRZorvelForm->QRLabelSex->caption(), sex);
    QCOMPARE(QRZorvelForm->QRLabelMen->caption(), QString::number(state.CountMen));
    QCOMPARE(QRZorvelForm->QRLabelWom->caption(), QString::number(state.CountWom));
    const std::array<int, 3> features {1, 2, 22};
    for (int i = 0; i < 3; ++i) {
        const int feature = features[i];
        QCOMPARE(reportLabel(MarkTagBase + feature)->caption(), marks.at(i));
        // The page's text is the one of the button that is down.
        const OptionValue down = static_cast<OptionValue>(
            button(optionButtonName(tagOf(feature, OptionMale)))->group()->checkedId() % 3);
        QCOMPARE(reportLabel(OptionTextTagBase + feature)->caption(),
                 zorvel::fromUtf8(ReportTextOf(feature, down)));
    }
}

// Every row's down button is the option the state holds, and the counts are
// those of the down buttons.
void AccessibleUseTest::checkRowsAgreeWithTheState() const
{
    const AssessmentState &state = window()->assessment();
    int men = 0;
    int women = 0;
    for (int feature = 0; feature < FeatureCount; ++feature) {
        const int down = button(optionButtonName(tagOf(feature, OptionMale)))->group()->checkedId();
        QCOMPARE(down, tagOf(feature, state.FeatureOptions[feature]));
        men += down % 3 == OptionMale;
        women += down % 3 == OptionFemale;
    }
    QCOMPARE(state.CountMen, men);
    QCOMPARE(state.CountWom, women);
    QCOMPARE(state.CountUnknown, FeatureCount - men - women);
}

void AccessibleUseTest::stripFieldsAreNamedByTheirCaptions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("namedByCaption");
    // A combo box is named by its text on Linux; its caption reaches the
    // assistive tool as the "labelled by" relation.
    QTest::newRow("expert") << u"ComboBox1"_s << u"Эксперт:"_s << false;
    QTest::newRow("appendix number") << u"EditPril"_s << u"Прил.№:"_s << true;
    QTest::newRow("conclusion number") << u"EditExpertiz"_s << u"Эксп.№:"_s << true;
}

void AccessibleUseTest::stripFieldsAreNamedByTheirCaptions()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(bool, namedByCaption);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(find(field));
    QVERIFY(iface);
    if (namedByCaption)
        QCOMPARE(iface->text(QAccessible::Name), caption);
    bool labelled = false;
    for (const auto &[other, relation] : iface->relations(QAccessible::Label))
        labelled = labelled || other->text(QAccessible::Name) == caption;
    QVERIFY(labelled);
    // The window shows the same caption, one letter of it the mnemonic.
    QCOMPARE(find<QLabel>(caption == u"Эксперт:"_s      ? u"Label2"_s
                              : caption == u"Прил.№:"_s ? u"Label3"_s
                                                        : u"Label4"_s)
                 ->text()
                 .remove(u'&'),
             caption);
}

void AccessibleUseTest::printButtonIsNamed()
{
    QAbstractButton *print = button(u"ButtonPrint"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(print);
    QCOMPARE(iface->text(QAccessible::Name), u"Печать"_s);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(print->toolTip(), u"Печать (Ctrl+P)"_s);
    QVERIFY(print->text().isEmpty());
}

// The About box as a screen reader meets it: its title without the spaces
// that place it in the caption bar, and the program's name with what it is
// for in its description (Orca passes over the two-word label).
void AccessibleUseTest::aboutBoxSaysWhatItIs()
{
    QVERIFY(AboutBox);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(AboutBox);
    QVERIFY(iface);
    QCOMPARE(AboutBox->windowTitle(), QString(22, u' ') + u"О программе"_s);
    QCOMPARE(iface->text(QAccessible::Name), u"О программе"_s);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(description.startsWith(u"Программа \"Зорвел\""_s), qPrintable(description));
    QVERIFY2(description.endsWith(u"предназначена для определения пола по "
                                  u"анатомо-морфологическим пропорциям."_s),
             qPrintable(description));
}

// The print button's and the menu's press, through the accessible interface:
// the call returns before the window opens, and the window then opens from
// the event loop, its command waiting for it as ever.
void AccessibleUseTest::commandsThroughAssistiveToolsReturnAtOnce_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("menu"); // empty: a widget, not a menu item
    QTest::addColumn<bool>("preview");

    QTest::newRow("print button") << u"ButtonPrint"_s << QString() << true;
    QTest::newRow("Печать in the menu") << u"N1"_s << u"FileMenu"_s << true;
    QTest::newRow("О программе... in the menu") << u"About1"_s << u"Help1"_s << false;
}

void AccessibleUseTest::commandsThroughAssistiveToolsReturnAtOnce()
{
    QFETCH(QString, object);
    QFETCH(QString, menu);
    QFETCH(bool, preview);

    QAccessibleInterface *iface = nullptr;
    if (menu.isEmpty()) {
        iface = QAccessible::queryAccessibleInterface(find(object));
    } else {
        // As the tool finds it: the menu's child, not the action itself.
        auto *popup = find<QMenu>(menu);
        QAccessibleInterface *menuIface = QAccessible::queryAccessibleInterface(popup);
        QVERIFY(menuIface);
        for (int i = 0; i < menuIface->childCount(); ++i) {
            if (menuIface->child(i)->object() == find<QAction>(object))
                iface = menuIface->child(i);
        }
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::MenuItem);
        QCOMPARE(iface->parent(), menuIface);
        QCOMPARE(menuIface->indexOfChild(iface), popup->actions().indexOf(find<QAction>(object)));
        QVERIFY(!iface->text(QAccessible::Name).contains(u'&'));
    }
    QVERIFY(iface && iface->actionInterface());
    QCOMPARE(iface->actionInterface()->actionNames(),
             QStringList {QAccessibleActionInterface::pressAction()});

    bool aboutShown = false;
    bool inCall = false;
    bool shownInCall = false;
    QTimer closeAbout;
    connect(&closeAbout, &QTimer::timeout, AboutBox, [&] {
        if (AboutBox->isVisible()) {
            aboutShown = true;
            shownInCall = shownInCall || inCall;
            AboutBox->reject();
        }
    });
    closeAbout.start(20);

    inCall = true;
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    inCall = false;
    // Back at once: nothing opened yet.
    QCOMPARE(previews(), 0);
    QVERIFY(!shownInCall);
    QVERIFY(!AboutBox->isVisible());
    if (preview)
        QTRY_COMPARE(previews(), 1);
    else
        QTRY_VERIFY(aboutShown);
    QVERIFY(window()->isVisible());
}

void AccessibleUseTest::menuItemsTellTheirShortcuts_data()
{
    QTest::addColumn<bool>("preview"); // else the main window
    QTest::newRow("the main window") << false;
    QTest::newRow("the preview") << true;
}

// Every menu command tells its shortcut as AT-SPI's key binding has it,
// "mnemonic;sequence;shortcut": the shortcut alone is taken for a mnemonic,
// and Orca said "Печать." without "Ctrl+P".
void AccessibleUseTest::menuItemsTellTheirShortcuts()
{
    QFETCH(bool, preview);

    QStringList bindings;
    const auto readMenus = [&bindings](QMainWindow *window) {
        for (QAction *title : window->menuBar()->actions()) {
            QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(title->menu());
            for (int i = 0; i < menu->childCount(); ++i) {
                QAccessibleInterface *item = menu->child(i);
                auto *action = qobject_cast<QAction *>(item->object());
                QVERIFY(action);
                if (action->isSeparator())
                    continue;
                QCOMPARE(item->role(), QAccessible::MenuItem);
                QCOMPARE(item->parent(), menu);
                QCOMPARE(item->text(QAccessible::Name), QString(action->text()).remove(u'&'));
                QVERIFY(item->actionInterface());
                const QStringList keys = item->actionInterface()->keyBindingsForAction(
                    QAccessibleActionInterface::pressAction());
                const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
                QCOMPARE(keys,
                         shortcut.isEmpty() ? QStringList() : QStringList {u";;"_s + shortcut});
                QCOMPARE(item->text(QAccessible::Accelerator), shortcut);
                QCOMPARE(bool(item->state().checked), action->isChecked());
                bindings << item->text(QAccessible::Name) + u' ' + keys.join(u'|');
            }
        }
    };
    if (!preview) {
        readMenus(window());
        QCOMPARE(bindings,
                 (QStringList {u"Печать ;;Ctrl+P"_s, u"Выход "_s, u"Клавиши ;;F1"_s,
                               u"Результат ;;F12"_s, u"О программе... "_s}));
        return;
    }
    bool ran = false;
    onPreview([&](TQRPreviewWindow *shown) {
        ran = true;
        readMenus(shown);
    });
    window()->N1Click();
    QVERIFY(ran);
    for (const QString &expected : {u"Печать ;;Ctrl+P"_s, u"Настройка печати… ;;Ctrl+Shift+P"_s,
                                    u"Сохранить… ;;Ctrl+S"_s, u"По размеру страницы ;;Ctrl+1"_s})
        QVERIFY2(bindings.contains(expected), qPrintable(bindings.join(u", "_s)));
}

// Each row is a filler named by its feature, of one list named the same, of
// its caption and its three options, between the panel and them: a screen
// reader says the feature as the focus comes into the row (the list), and
// then the option alone, named by its own text, a radio button whose checked
// state follows the row; asked where the focus is, it names the nearest
// named filler, the row.
void AccessibleUseTest::optionButtonsAreRadioButtons()
{
    for (int feature = 0; feature < FeatureCount; ++feature) {
        QAccessibleInterface *caption
            = QAccessible::queryAccessibleInterface(find(u"FeatureCaption%1"_s.arg(feature)));
        QAccessibleInterface *row = caption->parent();
        QVERIFY(row && row->object()->inherits("zorvel::FeatureRowList"));
        QCOMPARE(row->role(), QAccessible::List);
        const QString name
            = zorvel::fromUtf8(FeatureCatalogue()[feature].screenCaption).simplified();
        QCOMPARE(row->text(QAccessible::Name), name);
        QCOMPARE(caption->text(QAccessible::Name), name);
        QAccessibleInterface *filler = row->parent();
        QVERIFY(filler && filler->object()->inherits("zorvel::FeatureRow"));
        QCOMPARE(filler->role(), QAccessible::Client);
        QCOMPARE(filler->text(QAccessible::Name), name);
        QCOMPARE(filler->childCount(), 1);
        QCOMPARE(filler->child(0), row);
        QCOMPARE(filler->indexOfChild(row), 0);
        // The caption labels the row, so a reader takes it for no loose text.
        QCOMPARE(row->relations(QAccessible::Label).size(), 1);
        QCOMPARE(row->relations(QAccessible::Label).front().first, caption);
        QCOMPARE(caption->relations(QAccessible::Labelled).size(), 1);
        QCOMPARE(caption->relations(QAccessible::Labelled).front().first, row);
        QCOMPARE(row->childCount(), 1 + OptionCount);
        QCOMPARE(row->child(0), caption);
        for (int option = 0; option < OptionCount; ++option) {
            QAbstractButton *widget = button(optionButtonName(tagOf(feature, OptionValue(option))));
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
            QCOMPARE(row->child(1 + option), iface);
            QCOMPARE(row->indexOfChild(iface), 1 + option);
            QCOMPARE(iface->parent(), row);
            QCOMPARE(iface->role(), QAccessible::RadioButton);
            QCOMPARE(iface->text(QAccessible::Name), widget->text());
            QVERIFY(iface->text(QAccessible::Description).isEmpty());
            QVERIFY(iface->state().checkable);
            QCOMPARE(bool(iface->state().checked), option == OptionNotCounted);
        }
        // The row stands in its panel in place of its members.
        QAccessibleInterface *panel = filler->parent();
        QCOMPARE(panel->object()->objectName(),
                 PanelNames[int(FeatureCatalogue()[feature].panel) - 1]);
        QCOMPARE(panel->child(panel->indexOfChild(filler)), filler);
        QCOMPARE(panel->indexOfChild(row), -1);
        QCOMPARE(panel->indexOfChild(caption), -1);
    }

    // Found where it shows, level by level.
    QAbstractButton *male = button(optionButtonName(3)); // "Лобные бугры:" / "Не выражены"
    const QPoint centre = male->mapToGlobal(male->rect().center());
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(find(u"PanelLob"_s));
    QAccessibleInterface *filler = panel->childAt(centre.x(), centre.y());
    QVERIFY(filler);
    QCOMPARE(filler->text(QAccessible::Name), u"Лобные бугры:"_s);
    QVERIFY(filler->rect().contains(centre));
    QAccessibleInterface *row = filler->childAt(centre.x(), centre.y());
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::List);
    QCOMPARE(row->childAt(centre.x(), centre.y())->object(), male);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(male);
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(iface->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(button(optionButtonName(5)))->state().checked);
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"100"_s);
    // The focus on an option is its row's focused child, through the list.
    male->setFocus(Qt::OtherFocusReason);
    QCOMPARE(filler->focusChild(), row);
    QCOMPARE(row->focusChild(), iface);
}

void AccessibleUseTest::navigationInvariantsHold_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<Path>("path");
    QTest::addColumn<QString>("panel");

    for (const auto &[path, name] : Paths) {
        QTest::addRow("%s: Лицевой отдел", name)
            << QStringList {u"SpeedButton2"_s} << path << u"PanelLic"_s;
        QTest::addRow("%s: Теменная, Лицевой, Мозговой", name)
            << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s, u"ButtonOtdel"_s} << path
            << u"PanelTem"_s;
        QTest::addRow("%s: Швы, Нижняя челюсть", name)
            << QStringList {u"SpeedButton4"_s, u"SpeedButton3"_s} << path << u"PanelChel"_s;
        QTest::addRow("%s: Височная, then Мозговой again", name)
            << QStringList {u"SpeedButton9"_s, u"ButtonOtdel"_s} << path << u"PanelVis"_s;
    }
    // A bone button made down while hidden takes the section along with it.
    QTest::newRow("a hidden bone button checked")
        << QStringList {u"SpeedButton2"_s, u"SpeedButton7"_s} << Path::SetChecked << u"PanelZat"_s;
    QTest::newRow("a hidden bone button toggled through its accessible interface")
        << QStringList {u"SpeedButton4"_s, u"SpeedButton8"_s} << Path::AccessibleToggle
        << u"PanelOsn"_s;
}

void AccessibleUseTest::navigationInvariantsHold()
{
    QFETCH(QStringList, presses);
    QFETCH(Path, path);
    QFETCH(QString, panel);

    for (const QString &name : presses) {
        press(button(name), path);
        checkNavigationInvariants();
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(visiblePanels(), panel);
}

void AccessibleUseTest::checkNavigationInvariants() const
{
    const QStringList shown = visiblePanels().split(u',');
    QCOMPARE(shown.size(), 1);
    const int current = int(PanelNames.indexOf(shown.front())) + 1;
    const bool brain = current <= LastBonePanel;
    for (const QString &name : BoneButtons)
        QCOMPARE(button(name)->isVisible(), brain);
    if (brain) {
        QVERIFY(button(SectionButtons[0])->isChecked());
        QVERIFY(button(BoneButtons[current - 1])->isChecked());
    } else {
        QVERIFY(button(SectionButtons[current - LastBonePanel])->isChecked());
    }
}

// The panels are groups named after their bone or section, described by the
// keys that reach them; the navigation buttons are page tabs, the one of the
// panel on show selected, pressed by "Press" as a click.
void AccessibleUseTest::panelsAndTheirButtonsSayWhatTheyAre()
{
    const QStringList names {
        u"Лобная кость"_s,   u"Теменная кость"_s, u"Затылочная кость"_s, u"Основная кость"_s,
        u"Височная кость"_s, u"Лицевой отдел"_s,  u"Нижняя челюсть"_s,   u"Швы"_s};
    for (int i = 0; i < PanelCount; ++i) {
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(find(PanelNames[i]));
        QCOMPARE(panel->role(), QAccessible::Grouping);
        QCOMPARE(panel->text(QAccessible::Name), names[i]);
        for (const QString &key : {u"Ctrl+PgDown"_s, u"F1"_s})
            QVERIFY(panel->text(QAccessible::Description).contains(key));
        // An option's row (its list, in the row's filler) is in its panel.
        const int feature = panelInfoOf(static_cast<Panel>(i + 1)).features[0];
        QCOMPARE(QAccessible::queryAccessibleInterface(
                     button(optionButtonName(tagOf(feature, OptionMale))))
                     ->parent()
                     ->parent()
                     ->parent()
                     ->object(),
                 find(PanelNames[i]));
    }
    for (const QString &name : BoneButtons + SectionButtons) {
        QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(button(name));
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), button(name)->text());
        QCOMPARE(bool(tab->state().selected), button(name)->isChecked());
    }
    QAccessibleInterface *facial = QAccessible::queryAccessibleInterface(button(u"SpeedButton2"_s));
    facial->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(visiblePanels(), u"PanelLic"_s);
    QVERIFY(facial->state().selected);
    QVERIFY(!QAccessible::queryAccessibleInterface(button(u"ButtonOtdel"_s))->state().selected);
}

void AccessibleUseTest::resultIsSpokenAfterEveryMark_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<bool>("focused"); // the option has the keyboard's focus
    QTest::newRow("Space on the focused option") << Path::Key << true;
    QTest::newRow("mouse") << Path::Mouse << false;
    QTest::newRow("accessible Toggle") << Path::AccessibleToggle << false;
}

// A screen reader speaks no name change of an unfocused label: the new ПОЛ,
// ДК and counts come as a notice that shows, after the mark's own events.
void AccessibleUseTest::resultIsSpokenAfterEveryMark()
{
    QFETCH(Path, path);
    QFETCH(bool, focused);

    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QAbstractButton *target = button(optionButtonName(3)); // "Лобные бугры: Не выражены"
    if (focused) {
        target->setFocus(Qt::OtherFocusReason);
        QVERIFY(target->hasFocus());
    }
    heard.clear();
    press(target, path);
    QCOMPARE(notices(), QStringList {u"ПОЛ: М, ДК 100, Муж 1, Жен 0, Неопр 39"_s});
    // The same option again: said again, as a click on it is a mark again.
    heard.clear();
    press(button(optionButtonName(4)), path);
    QCOMPARE(notices(), QStringList {u"ПОЛ: Ж, ДК -100, Муж 0, Жен 1, Неопр 39"_s});
    QCOMPARE(focused, target->hasFocus() || button(optionButtonName(4))->hasFocus());
}

void AccessibleUseTest::resultKeySaysTheWholeResult_data()
{
    QTest::addColumn<QKeySequence>("key"); // empty: the menu item pressed by a tool
    QTest::newRow("F12") << QKeySequence(Qt::Key_F12);
    QTest::newRow("Ctrl+R") << zorvel::keyWith(Qt::CTRL, Qt::Key_R);
    QTest::newRow("Помощь → Результат, pressed by a tool") << QKeySequence();
}

// The result on demand, wherever the focus is: ПОЛ, ДК, the counts as the
// page prints them, and the rows marked so far, "Не учитывать" chosen by the
// expert among them.
void AccessibleUseTest::resultKeySaysTheWholeResult()
{
    QFETCH(QKeySequence, key);

    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    find(u"EditPril"_s)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(find(u"EditPril"_s)->hasFocus());
    const auto ask = [&] {
        heard.clear();
        if (!key.isEmpty()) {
            QTest::keySequence(QApplication::focusWidget(), key);
            return;
        }
        auto *menu = find<QMenu>(u"Help1"_s);
        QAccessibleInterface *menuIface = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; i < menuIface->childCount(); ++i) {
            if (menuIface->child(i)->object() == find<QAction>(u"ResultItem"_s))
                menuIface->child(i)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
        }
    };
    ask();
    QTRY_COMPARE(notices(),
                 QStringList {u"ПОЛ: Н, ДК 0, Муж 0, Жен 0, Неопр 40, "
                              u"отмечено признаков 0 из 40"_s});
    click(optionButtonName(tagOf(1, OptionMale)));
    click(optionButtonName(tagOf(2, OptionFemale)));
    click(optionButtonName(tagOf(0, OptionNotCounted)));
    click(optionButtonName(tagOf(1, OptionFemale))); // a row marked twice counts once
    ask();
    QTRY_COMPARE(notices(),
                 QStringList {u"ПОЛ: Ж, ДК -100, Муж 0, Жен 2, Неопр 38, "
                              u"отмечено признаков 3 из 40"_s});
    // Asked, not marked: the focus stays where it was.
    QVERIFY(find(u"EditPril"_s)->hasFocus());
}

void AccessibleUseTest::panelChangeIsSpoken_data()
{
    QTest::addColumn<bool>("fromPanel");
    QTest::newRow("from the expert's field") << false;
    QTest::newRow("from an option") << true;
}

// Ctrl+PgDown from a field says the panel's name as a notice; from a panel the
// focus moves into the new one, whose name a screen reader says with it.
void AccessibleUseTest::panelChangeIsSpoken()
{
    QFETCH(bool, fromPanel);

    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    find(u"ComboBox1"_s)->setFocus(Qt::TabFocusReason);
    if (fromPanel)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    heard.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(visiblePanels(), u"PanelTem"_s);
    if (!fromPanel) {
        QCOMPARE(notices(), QStringList {u"Теменная кость"_s});
        return;
    }
    QVERIFY(notices().isEmpty());
    QList<Heard> focus;
    for (const Heard &event : heard)
        if (event.type == QAccessible::Focus)
            focus << event;
    // Straight into the new panel: a stop at the expert's field, where Qt
    // put the focus as the old panel hid, set Orca speaking of that field.
    QCOMPARE(focus.size(), 1);
    QCOMPARE(focus.back().name, u"Не учитывать"_s);
    QAccessibleInterface *row
        = QAccessible::queryAccessibleInterface(focus.back().object)->parent();
    QCOMPARE(row->text(QAccessible::Name), u"Уплощение переднего отдела контура свода:"_s);
    QCOMPARE(row->parent()->parent()->text(QAccessible::Name), u"Теменная кость"_s);
}

void AccessibleUseTest::expertListItemsAreSelectable_data()
{
    QTest::addColumn<bool>("byToggle"); // else by selecting the list's row
    QTest::newRow("Toggle on the item") << true;
    QTest::newRow("the list's row selected") << false;
}

void AccessibleUseTest::expertListItemsAreSelectable()
{
    QFETCH(bool, byToggle);

    auto *combo = find<QComboBox>(u"ComboBox1"_s);
    QCOMPARE(combo->currentText(), u"Воронцов А.В."_s);
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(combo);
    QAccessibleInterface *list = nullptr;
    for (int i = 0; i < box->childCount(); ++i) {
        if (box->child(i)->role() == QAccessible::List)
            list = box->child(i);
    }
    QVERIFY(list);
    if (byToggle) {
        QAccessibleInterface *item = nullptr;
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->text(QAccessible::Name) == u"Громов И.П."_s)
                item = list->child(i);
        }
        QVERIFY(item && item->actionInterface());
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else {
        QVERIFY(list->tableInterface());
        QVERIFY(list->tableInterface()->selectRow(2));
    }
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(combo->currentText(), u"Громов И.П."_s);
    // The page takes the name as the field shows it.
    window()->N1Click();
    QCOMPARE(QRZorvelForm->QRLabelFio->caption(), u"Громов И.П."_s);
}

void AccessibleUseTest::fieldsHaveTheFocusBeforeTheirCaret_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tabs"); // from the expert's field
    QTest::newRow("Прил.№") << u"EditPril"_s << 1;
    QTest::newRow("Эксп.№") << u"EditExpertiz"_s << 2;
}

// On the first Tab into a field, its focus must come before its caret and
// selection events, or a screen reader names nothing.
void AccessibleUseTest::fieldsHaveTheFocusBeforeTheirCaret()
{
    QFETCH(QString, field);
    QFETCH(int, tabs);

    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    auto *edit = find<QLineEdit>(field);
    edit->setText(u"12"_s);
    find(u"ComboBox1"_s)->setFocus(Qt::TabFocusReason);
    heard.clear();
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(edit->hasFocus());
    const auto order = [edit] {
        QList<QAccessible::Event> seen;
        for (const Heard &event : heard) {
            if (event.object == edit)
                seen << event.type;
        }
        return seen;
    };
    QTRY_VERIFY(order().contains(QAccessible::TextSelectionChanged));
    QCOMPARE(order().front(), QAccessible::Focus);
    // Told once: a second focus event would make the first one stale.
    QCOMPARE(order().count(QAccessible::Focus), 1);
    // The field behaves as ever: Tab selects what it holds, and a key typed
    // at once, before the loop has run, replaces it.
    QCOMPARE(edit->selectedText(), u"12"_s);
    QTest::keyClick(find(u"ComboBox1"_s), Qt::Key_Tab); // away
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_3);
    QCOMPARE(edit->text(), u"3"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name),
             field == u"EditPril"_s ? u"Прил.№:"_s : u"Эксп.№:"_s);
}

void AccessibleUseTest::leavingAFieldUnselectsQuietly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("next"); // the field Tab goes on to
    QTest::newRow("Прил.№") << u"EditPril"_s << u"EditExpertiz"_s;
    QTest::newRow("Эксп.№") << u"EditExpertiz"_s << u"ComboBox1"_s;
    QTest::newRow("the expert's name") << u"ComboBox1"_s << u"EditPril"_s;
}

// Tab selects a field's text and Tab out drops the selection, which Qt told
// as a change of the field's selection before the new focus: Orca said
// "Текст не выделен." at every Tab out of a field. Coming back selects and
// tells it again.
void AccessibleUseTest::leavingAFieldUnselectsQuietly()
{
    QFETCH(QString, field);
    QFETCH(QString, next);

    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    QWidget *target = find(field);
    find(next)->setFocus(Qt::TabFocusReason);
    QLineEdit *edit
        = field == u"ComboBox1"_s ? find<QComboBox>(field)->lineEdit() : find<QLineEdit>(field);
    edit->setText(u"12"_s);
    const auto told = [edit] {
        return std::count_if(heard.cbegin(), heard.cend(), [edit](const Heard &event) {
            return event.object == edit && event.type == QAccessible::TextSelectionChanged;
        });
    };
    for (int visit = 0; visit < 2; ++visit) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(target->hasFocus());
        QTRY_COMPARE(edit->selectedText(), u"12"_s);
        QTRY_VERIFY(told() > 0);
        heard.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(find(next)->hasFocus());
        QTest::qWait(20);
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(told(), 0);
    }
}

void AccessibleUseTest::fieldTextReadsWhole_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // empty: the field's text as it is
    QTest::addColumn<QString>("text");
    QTest::newRow("Прил.№") << u"EditPril"_s << u"12"_s << u"12"_s;
    QTest::newRow("Эксп.№, wider than its field")
        << u"EditExpertiz"_s << u"345/2027"_s << u"345/2027"_s;
    QTest::newRow("the expert's name") << u"ComboBox1"_s << QString() << u"Воронцов А.В."_s;
}

// A screen reader reads a field's line run by run of its text attributes:
// every offset, the caret's at the end among them, lies in one run over the
// whole text, or Orca says "1" of "12". The characters stand where the field
// shows them, scrolled as it scrolls them.
void AccessibleUseTest::fieldTextReadsWhole()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    auto *edit
        = field == u"ComboBox1"_s ? find<QComboBox>(field)->lineEdit() : find<QLineEdit>(field);
    if (!typed.isEmpty()) {
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, typed);
        // The field scrolls its text as it paints it.
        edit->repaint();
    }
    QCOMPARE(edit->text(), text);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Value), text);
    QVERIFY(iface->state().editable);
    QAccessibleTextInterface *line = iface->textInterface();
    QVERIFY(line && iface->editableTextInterface());
    const int count = int(text.size());
    QCOMPARE(line->characterCount(), count);
    QCOMPARE(line->text(0, count), text);
    for (int offset = 0; offset <= count; ++offset) {
        int start = -1;
        int end = -1;
        QCOMPARE(line->attributes(offset, &start, &end), QString());
        QCOMPARE(std::pair(start, end), std::pair(0, count));
    }
    int start = -1;
    int end = -1;
    QCOMPARE(line->textAtOffset(line->cursorPosition(), QAccessible::LineBoundary, &start, &end),
             text);

    const QRect shown(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    QRect previous;
    for (int offset = 0; offset < count; ++offset) {
        const QRect cell = line->characterRect(offset);
        QVERIFY(!cell.isEmpty());
        if (offset > 0)
            QVERIFY(cell.left() >= previous.left() + previous.width() / 2);
        QCOMPARE(line->offsetAtPoint(cell.center()), offset);
        previous = cell;
    }
    // Typed: the caret at the end, and the end on show.
    if (!typed.isEmpty())
        QVERIFY(shown.contains(previous.center()));
    QCOMPARE(line->characterRect(count), QRect());
    QCOMPARE(line->offsetAtPoint(shown.topLeft() - QPoint(5, 5)), -1);
}

// What a tool writes into a field goes in as typed text would, and a
// read-only field takes nothing.
void AccessibleUseTest::fieldTextChangesAsTypingWould()
{
    auto *edit = find<QLineEdit>(u"EditPril"_s);
    edit->setText(u"12"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
    QAccessibleTextInterface *line = iface->textInterface();
    QAccessibleEditableTextInterface *editable = iface->editableTextInterface();
    editable->insertText(2, u"3"_s);
    QCOMPARE(edit->text(), u"123"_s);
    editable->replaceText(0, 1, u"7"_s);
    QCOMPARE(edit->text(), u"723"_s);
    editable->deleteText(1, 2);
    QCOMPARE(edit->text(), u"73"_s);
    iface->setText(QAccessible::Value, u"15"_s);
    QCOMPARE(edit->text(), u"15"_s);

    line->setSelection(0, 0, 2);
    QCOMPARE(edit->selectedText(), u"15"_s);
    QCOMPARE(line->selectionCount(), 1);
    int start = -1;
    int end = -1;
    line->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 2));
    line->removeSelection(0);
    QCOMPARE(line->selectionCount(), 0);
    line->setCursorPosition(1);
    QCOMPARE(edit->cursorPosition(), 1);

    edit->setReadOnly(true);
    QVERIFY(iface->state().readOnly && !iface->state().editable);
    editable->insertText(0, u"9"_s);
    iface->setText(QAccessible::Value, u"9"_s);
    QCOMPARE(edit->text(), u"15"_s);
}

// The preview opens with the focus on its page, told apart from the main
// window by its description, and the page reads as the sheet does: heading,
// numbers, every row's caption, option and mark, the results, the expert.
void AccessibleUseTest::previewPageIsReadInReadingOrder()
{
    click(optionButtonName(tagOf(1, OptionMale)));
    find<QLineEdit>(u"EditPril"_s)->setText(u"7"_s);
    find<QLineEdit>(u"EditExpertiz"_s)->setText(u"1234"_s);
    find<QComboBox>(u"ComboBox1"_s)->setCurrentIndex(1);
    bool ran = false;
    onPreview([&](TQRPreviewWindow *preview) {
        ran = true;
        QCOMPARE(preview->windowTitle(), window()->windowTitle());
        QCOMPARE(QAccessible::queryAccessibleInterface(preview)->text(QAccessible::Description),
                 u"Предварительный просмотр"_s);
        QVERIFY(QTest::qWaitForWindowActive(preview));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->objectName() == u"pageView"_s);
        QAccessibleInterface *page = QAccessible::queryAccessibleInterface(focus);
        QCOMPARE(page->role(), QAccessible::Document);
        QVERIFY(page->state().focused);
        QAccessibleTextInterface *text = page->textInterface();
        QVERIFY(text);
        const QString all = text->text(0, text->characterCount());
        QCOMPARE(all, preview->shownPageText());
        const QStringList lines = all.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2 + 2 + 9 + FeatureCount + 2);
        QCOMPARE(lines[0], u"Отделение"_s);
        QCOMPARE(lines[2], u"Приложение № 7"_s);
        QCOMPARE(lines[3], u"к заключению эксперта ( к акту ) № 1234"_s);
        // Caption, the chosen option's text, the mark, left to right.
        QCOMPARE(lines[7], u"Лобные бугры: Не выражены М"_s);
        QCOMPARE(lines[6], u"Продольное уплощение чешуи: Н"_s);
        QCOMPARE(lines[lines.size() - 2], u"Результаты: Муж: 1 Жен: 0 Неопр: 39 ДК: 100 ПОЛ: М"_s);
        QCOMPARE(lines.back(), u"Судебно-медицинский эксперт Белова Н.С."_s);
        // A line at a time, as a screen reader's review takes it.
        int start = -1;
        int end = -1;
        const int row = int(all.indexOf(u"Лобные бугры"_s));
        QCOMPARE(text->textAtOffset(row + 3, QAccessible::LineBoundary, &start, &end).trimmed(),
                 lines[7]);
        QCOMPARE(start, row);
        // Each text where the page shows it: the heading above the row,
        // the row's mark right of its caption, all within the view.
        const QRect view(focus->mapToGlobal(QPoint(0, 0)), focus->size());
        const QRect heading = text->characterRect(0);
        const QRect caption = text->characterRect(row);
        const QRect mark = text->characterRect(int(all.indexOf(u'\n', row)) - 1);
        QVERIFY(view.contains(heading) && view.contains(caption) && view.contains(mark));
        QVERIFY(heading.bottom() < caption.top());
        QVERIFY(caption.right() < mark.left());
        QCOMPARE(text->offsetAtPoint(mark.center()), int(all.indexOf(u'\n', row)) - 1);
    });
    window()->N1Click();
    QVERIFY(ran);
}

void AccessibleUseTest::previewCommandsReturnAtOnceAndTheirOutcomeIsSpoken_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("inMenu"); // else the toolbar's button
    QTest::addColumn<QString>("spoken"); // empty: the dialog is cancelled
    QTest::newRow("Сохранить… on the toolbar")
        << u"actionSave"_s << false << u"Страница сохранена в файл «page.pdf»."_s;
    QTest::newRow("Сохранить… in the menu")
        << u"actionSave"_s << true << u"Страница сохранена в файл «page.pdf»."_s;
    QTest::newRow("Открыть… in the menu") << u"actionOpen"_s << true << QString();
    QTest::newRow("Настройка печати… on the toolbar")
        << u"actionPrintSetup"_s << false << QString();
    // No dialog: printed to a file at once, and said.
    QTest::newRow("Печать to a file")
        << u"actionPrint"_s << false << u"Страница напечатана в файл «page.pdf»."_s;
}

// The preview's commands pressed through the accessible interface: the call
// returns before any dialog opens, the dialog then opens from the event loop,
// and what came of it is said as the status bar shows it.
void AccessibleUseTest::previewCommandsReturnAtOnceAndTheirOutcomeIsSpoken()
{
    QFETCH(QString, action);
    QFETCH(bool, inMenu);
    QFETCH(QString, spoken);

    // Windows' print set-up is the system's own dialog, which no test can
    // answer from the event loop.
    if (action == u"actionPrintSetup"_s && QSysInfo::kernelType() == u"winnt"_s)
        QSKIP("the print set-up is a native dialog on Windows");
    QTemporaryDir folder;
    const QString path = folder.filePath(u"page.pdf"_s);
    if (action == u"actionPrint"_s) {
        QPrinter *printer = zorvel::test::waitForPrinter(QRZorvelForm->printers());
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
    }

    bool ran = false;
    onPreview([&](TQRPreviewWindow *preview) {
        ran = true;
        auto *command = preview->findChild<QAction *>(action);
        QVERIFY(command);
        QAccessibleInterface *iface = nullptr;
        if (inMenu) {
            auto *menu = preview->findChild<QMenu *>(u"previewFileMenu"_s);
            QAccessibleInterface *menuIface = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; i < menuIface->childCount(); ++i) {
                if (menuIface->child(i)->object() == command)
                    iface = menuIface->child(i);
            }
        } else {
            auto *bar = preview->findChild<QToolBar *>(u"previewToolBar"_s);
            iface = QAccessible::queryAccessibleInterface(bar->widgetForAction(command));
        }
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());

        // Whatever dialog opens is answered from the loop it runs.
        bool inCall = false;
        bool openedInCall = false;
        bool opened = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, preview, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            opened = true;
            openedInCall = openedInCall || inCall;
            if (auto *files = qobject_cast<QFileDialog *>(dialog); files && !spoken.isEmpty()) {
                // Typed, as the user does: the dialog's view, still reading
                // its folder, may select something of its own meanwhile.
                auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_s);
                QVERIFY(name);
                name->setText(path);
                dialog->done(QDialog::Accepted);
            } else {
                dialog->reject();
            }
        });
        answer.start(20);
        heard.clear();
        inCall = true;
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        inCall = false;
        QVERIFY(!openedInCall);
        if (action != u"actionPrint"_s)
            QTRY_VERIFY(opened);
        if (spoken.isEmpty()) {
            QVERIFY(notices().isEmpty());
        } else {
            QTRY_COMPARE(notices(), QStringList {spoken});
            QVERIFY(QFileInfo(path).size() > 0);
        }
        QVERIFY(preview->isVisible());
    });
    window()->N1Click();
    QVERIFY(ran);
}

// A panel's rows are made when it is first shown: a tool already running
// hears of each new row, and then of each caption and option in them, as of
// any widget made while it runs.
// A tool that read a panel before its rows existed hears of each new row
// when the panel is first shown, and finds the row's list, caption and
// options through it, as it asks for a new object's children. The rest is
// not announced one by one: Orca worked through each announcement before it
// spoke of the focus, a quarter of a second more to the panel's name.
void AccessibleUseTest::rowsBuiltLateAreAnnounced()
{
    click(u"SpeedButton7"_s);
    QStringList created;
    for (const Heard &event : heard) {
        if (event.type == QAccessible::ObjectCreated && event.object)
            created << event.object->objectName();
    }
    QStringList expected;
    const auto childrenOf = [](QAccessibleInterface *parent) {
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i)
            names << parent->child(i)->object()->objectName();
        return names;
    };
    for (const int feature : panelInfoOf(Panel::Zat).features) {
        expected << u"FeatureRow%1"_s.arg(feature);
        QStringList members {u"FeatureCaption%1"_s.arg(feature)};
        for (OptionValue option : {OptionMale, OptionFemale, OptionNotCounted})
            members << optionButtonName(tagOf(feature, option));
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(
            window()->findChild<QObject *>(expected.back()));
        QVERIFY(row);
        QCOMPARE(childrenOf(row), QStringList {u"FeatureRowList%1"_s.arg(feature)});
        QCOMPARE(childrenOf(row->child(0)), members);
    }
    created.sort();
    expected.sort();
    QCOMPARE(created, expected);
    // Of the new members' texts and states as they were set, nothing: no
    // tool knew them yet.
    for (const Heard &event : heard) {
        if (event.type == QAccessible::NameChanged || event.type == QAccessible::StateChanged)
            QVERIFY2(!event.object || event.object->parent() != find(u"PanelZat"_s),
                     qPrintable(event.object->objectName()));
    }
}

QTEST_MAIN(AccessibleUseTest)
#include "AccessibleUseTest.moc"

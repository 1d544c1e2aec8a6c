// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the About box in use, driven through their widgets as
// the expert drives them: click, type, and look at what the window shows.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "tests/ui/WindowDriver.h"
#include "ui/AboutBox.h"
#include "ui/FeatureCaption.h"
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
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using namespace zorvel;
using namespace zorvel::test;
using namespace Qt::StringLiterals;

namespace {

// The ways a panel comes on show, or its rows are asked for.
enum class ShowPath {
    // The paths down to AccessibleToggle go through the window's navigation, so the panel must end
    // up as the only one on show.
    Click,
    CtrlPageDown,
    CtrlPageUp,
    AccessiblePress,
    AccessibleToggle,
    // Makes the panel visible directly, past the navigation, so the test hides it again itself.
    Show,
    // Builds the rows through the window's accessor while the panel stays hidden.
    Asked
};

} // namespace

// Lets ShowPath be a column of test data. The macro specialises a Qt template, so it stands
// outside any namespace.
Q_DECLARE_METATYPE(ShowPath)

class WindowUseTest : public QObject, public WindowDriver
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and each data row, so no mark or panel choice carries over;
    // if it fails, that test is not run.
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    void navigationShowsOnePanel_data();
    void navigationShowsOnePanel();
    void startsWithTheFrontalBoneRowsAlone();
    void rowsBuiltWhenFirstShown_data();
    void rowsBuiltWhenFirstShown();
    void exitClosesTheWindowWithNothingAsked();
    void downButtonClickedAgain();
    void workedPath();
    void scoreFollowsTheMarks_data();
    void scoreFollowsTheMarks();
    void marksKeptAcrossPanels();
    void expertListComesFromTheSettings_data();
    void expertListComesFromTheSettings();
    void typedExpertName();
    void aboutBoxClosesOnEnter();
    void aboutBoxCloseBoxLeavesWindowAlone();
    void aboutBoxPlace();

private:
    // The panels that hold rows, by number, found without asking the window
    // for any (which would build them).
    QList<int> panelsWithRows() const;
    // Each row of the panel there once, caption and three options, with the
    // assessment's mark checked on it.
    void checkRows(int panel) const;
};

QList<int> WindowUseTest::panelsWithRows() const
{
    QList<int> built;
    for (int number = 1; number <= PanelCount; ++number) {
        auto *panel = window()->findChild<QFrame *>(PanelNames[number - 1]);
        // Either kind of widget counts as built, so a half-built panel is listed too and then
        // fails the counts in checkRows().
        if (!panel->findChildren<FeatureCaption *>().isEmpty()
            || !panel->findChildren<OptionButton *>().isEmpty())
            built << number;
    }
    return built;
}

// A failed QCOMPARE returns from this helper only; the test is marked as failed, but its caller
// goes on.
void WindowUseTest::checkRows(int number) const
{
    auto *panel = window()->findChild<QFrame *>(PanelNames[number - 1]);
    const PanelInfo &info = panelInfoOf(static_cast<Panel>(number));
    QCOMPARE(panel->findChildren<FeatureCaption *>().size(), qsizetype(info.features.size()));
    QCOMPARE(panel->findChildren<OptionButton *>().size(),
             qsizetype(info.features.size() * OptionCount));
    for (const int feature : info.features) {
        // Searched from the window and not from the panel, so a second copy under another panel is
        // caught as well.
        QCOMPARE(
            window()->findChildren<FeatureCaption *>(u"FeatureCaption%1"_s.arg(feature)).size(), 1);
        for (OptionValue option : {OptionMale, OptionFemale, OptionNotCounted}) {
            const QList<OptionButton *> named
                = window()->findChildren<OptionButton *>(optionButtonName(tagOf(feature, option)));
            QCOMPARE(named.size(), 1);
            QCOMPARE(named.front()->parentWidget(), panel);
            // The accessor builds rows that are not there yet, so it is asked only after the
            // counts above have been compared.
            QCOMPARE(named.front(), window()->optionButton(tagOf(feature, option)));
            // Compared for all three options, this also proves that exactly one button of the row
            // is down.
            QCOMPARE(named.front()->isChecked(),
                     window()->assessment().FeatureOptions[feature] == option);
        }
    }
}

// Only the panel on show is built at start, and built whole: what the expert
// and an assistive tool meet there is every row of it.
void WindowUseTest::startsWithTheFrontalBoneRowsAlone()
{
    QCOMPARE(panelsWithRows(), QList<int> {1});
    checkRows(1);

    const PanelInfo &lob = panelInfoOf(Panel::Lob);
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(find(u"PanelLob"_s));
    QVERIFY(group);
    QCOMPARE(group->role(), QAccessible::Grouping);
    // The panel's rows, each a list of its caption and its three options.
    QStringList options;
    int rows = 0;
    for (int i = 0; i < group->childCount(); ++i) {
        if (!group->child(i)->object()->inherits("zorvel::FeatureRow"))
            continue;
        ++rows;
        QAccessibleInterface *row = group->child(i)->child(0);
        QCOMPARE(row->role(), QAccessible::List);
        QCOMPARE(row->childCount(), 1 + OptionCount);
        QCOMPARE(row->child(0)->role(), QAccessible::StaticText);
        QCOMPARE(row->child(0)->text(QAccessible::Name), row->text(QAccessible::Name));
        for (int option = 1; option <= OptionCount; ++option) {
            QAccessibleInterface *child = row->child(option);
            QCOMPARE(child->role(), QAccessible::RadioButton);
            QCOMPARE(bool(child->state().checked), option == OptionCount);
            options << row->text(QAccessible::Name) + u' ' + child->text(QAccessible::Name);
        }
    }
    QCOMPARE(rows, int(lob.features.size()));
    QCOMPARE(options.size(), int(lob.features.size()) * OptionCount);
    QVERIFY(options.contains(u"Лобные бугры: Не выражены"_s));
}

// Panel 1 is in each list because it is built at start.
void WindowUseTest::rowsBuiltWhenFirstShown_data()
{
    QTest::addColumn<ShowPath>("path");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QList<int>>("built"); // the panels with rows afterwards

    QTest::newRow("a bone button") << ShowPath::Click << 3 << QList<int> {1, 3};
    // Two steps from panel 1 pass through panel 2, which is shown on the way and so is built as
    // well.
    QTest::newRow("Ctrl+PgDown twice") << ShowPath::CtrlPageDown << 3 << QList<int> {1, 2, 3};
    // One step back from the first panel wraps round to the last.
    QTest::newRow("Ctrl+PgUp") << ShowPath::CtrlPageUp << 8 << QList<int> {1, 8};
    QTest::newRow("an assistive press on a bone tab")
        << ShowPath::AccessiblePress << 4 << QList<int> {1, 4};
    QTest::newRow("an assistive Toggle on a section tab")
        << ShowPath::AccessibleToggle << 6 << QList<int> {1, 6};
    QTest::newRow("the panel's own show()") << ShowPath::Show << 5 << QList<int> {1, 5};
    QTest::newRow("an option asked for, not shown") << ShowPath::Asked << 7 << QList<int> {1, 7};
}

// Whichever way a panel first comes, its rows are built once, exactly as the
// first panel's are, and show the marks the assessment holds: a mark made on
// the frontal bone, and one set on the panel's feature before it was built.
void WindowUseTest::rowsBuiltWhenFirstShown()
{
    QFETCH(ShowPath, path);
    QFETCH(int, panel);
    QFETCH(QList<int>, built);

    // Panel 1 is on show at start, so feature 0 can be clicked without navigating.
    click(optionButtonName(tagOf(0, OptionMale)));
    const int last = panelInfoOf(static_cast<Panel>(panel)).features.back();
    // Calls the handler with the tag directly: looking the button up by name would build the very
    // rows that must not exist yet. The next check confirms that the mark alone builds nothing.
    window()->ButtonSelectClick(tagOf(last, OptionFemale));
    QCOMPARE(panelsWithRows(), QList<int> {1});

    // Panel 3 gives BoneButtons[2]; panel 6, the first past the bones, gives SectionButtons[1], as
    // entry 0 is the bone section itself.
    const auto navigation = [this](int number) {
        return button(number <= LastBonePanel ? BoneButtons[number - 1]
                                              : SectionButtons[number - LastBonePanel]);
    };
    const auto act = [](QAbstractButton *target, const QString &action) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
        // In a lambda QVERIFY leaves only the lambda, which is why currentTestFailed() is asked
        // after the switch.
        QVERIFY(iface && iface->actionInterface());
        iface->actionInterface()->doAction(action);
    };
    switch (path) {
    case ShowPath::Click:
        click(navigation(panel)->objectName());
        break;
    case ShowPath::CtrlPageDown:
    case ShowPath::CtrlPageUp:
        // Two steps forward lead from panel 1 to 3, one step back from 1 to 8, matching the data
        // rows.
        for (int i = 0; i < (path == ShowPath::CtrlPageDown ? 2 : 1); ++i)
            QTest::keyClick(window(),
                            path == ShowPath::CtrlPageDown ? Qt::Key_PageDown : Qt::Key_PageUp,
                            Qt::ControlModifier);
        break;
    case ShowPath::AccessiblePress:
        act(navigation(panel), QAccessibleActionInterface::pressAction());
        break;
    case ShowPath::AccessibleToggle:
        act(navigation(panel), QAccessibleActionInterface::toggleAction());
        break;
    case ShowPath::Show:
        find(PanelNames[panel - 1])->show();
        break;
    case ShowPath::Asked:
        QVERIFY(window()->optionButton(tagOf(last, OptionMale)));
        break;
    }
    if (QTest::currentTestFailed())
        return;
    // Show and Asked do not navigate, so for them the panel is not expected to be the only one
    // visible.
    if (path != ShowPath::Show && path != ShowPath::Asked)
        QCOMPARE(visiblePanels(), PanelNames[panel - 1]);
    // Has to precede the button() lookups below: they would build missing rows and so hide a path
    // that failed to.
    QCOMPARE(panelsWithRows(), built);
    for (const int number : built)
        checkRows(number);
    // This mark was set before the button existed, so the button must have taken its state from
    // the assessment when it was built.
    QVERIFY(button(optionButtonName(tagOf(last, OptionFemale)))->isChecked());
    QVERIFY(button(optionButtonName(tagOf(0, OptionMale)))->isChecked());

    // Away by a key and back by the panel's button: nothing is built a
    // second time, and a mark made there holds.
    if (path == ShowPath::Show)
        find(PanelNames[panel - 1])->hide();
    QTest::keyClick(window(), Qt::Key_PageDown, Qt::ControlModifier);
    // The bone buttons are hidden while another section is on show, and click() fails on a hidden
    // button.
    if (!navigation(panel)->isVisible())
        click(SectionButtons[0]);
    click(navigation(panel)->objectName());
    QCOMPARE(visiblePanels(), PanelNames[panel - 1]);
    // Replaces the female-type mark set before the panel was built, which shows that the late rows
    // are wired to the assessment.
    click(optionButtonName(tagOf(last, OptionMale)));
    QCOMPARE(window()->assessment().FeatureOptions[last], OptionMale);
    // The list is asked for afresh, as the key press may have built a further panel that is not in
    // `built`.
    for (const int number : panelsWithRows())
        checkRows(number);
}

// Runs once before all tests. If it fails none of them is run, instead of each score with a
// fraction failing for a reason hard to see.
void WindowUseTest::initTestCase()
{
    // The decimal comma is only seen under Russian regional settings.
    QCOMPARE(QLocale::system().decimalPoint(), u","_s);
}

// Each row starts from a fresh window, with the frontal bone on show. boneDown is given even where
// the bone buttons are hidden, since their group keeps its state.
void WindowUseTest::navigationShowsOnePanel_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("bonesShown");
    QTest::addColumn<QString>("sectionDown");
    QTest::addColumn<QString>("boneDown");

    QTest::newRow("start, Лобная кость changes nothing")
        << QStringList {u"ButtonKost"_s} << "PanelLob" << true << "ButtonOtdel"
        << "ButtonKost";
    QTest::newRow("start, Мозговой отдел changes nothing")
        << QStringList {u"ButtonOtdel"_s} << "PanelLob" << true << "ButtonOtdel"
        << "ButtonKost";
    QTest::newRow("each bone") << QStringList {u"SpeedButton7"_s} << "PanelZat" << true
                               << "ButtonOtdel"
                               << "SpeedButton7";
    QTest::newRow("bone to bone") << QStringList {u"SpeedButton8"_s, u"SpeedButton6"_s}
                                  << "PanelTem" << true << "ButtonOtdel"
                                  << "SpeedButton6";
    // SpeedButton6 stays down although it can no longer be seen.
    QTest::newRow("Теменная, Лицевой: bones hidden")
        << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s} << "PanelLic" << false
        << "SpeedButton2"
        << "SpeedButton6";
    // The section button brings back the bone that was left, not the first one.
    QTest::newRow("Теменная, Лицевой, Мозговой: back to Теменная")
        << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s, u"ButtonOtdel"_s} << "PanelTem"
        << true << "ButtonOtdel"
        << "SpeedButton6";
    // No other bone was ever chosen here, so ButtonKost is still the one down.
    QTest::newRow("Швы, Нижняя челюсть: bones stay hidden")
        << QStringList {u"SpeedButton4"_s, u"SpeedButton3"_s} << "PanelChel" << false
        << "SpeedButton3"
        << "ButtonKost";
    // The section is already on show, so clicking it must not reset the bone to the frontal one.
    QTest::newRow("Височная, Мозговой changes nothing")
        << QStringList {u"SpeedButton9"_s, u"ButtonOtdel"_s} << "PanelVis" << true << "ButtonOtdel"
        << "SpeedButton9";
    QTest::newRow("a section clicked again") << QStringList {u"SpeedButton4"_s, u"SpeedButton4"_s}
                                             << "PanelShv" << false << "SpeedButton4"
                                             << "ButtonKost";
    // The third click is needed to bring the bone buttons back; without it click() would fail on
    // the hidden ButtonKost.
    QTest::newRow("Основная, Швы, Мозговой, Лобная")
        << QStringList {u"SpeedButton8"_s, u"SpeedButton4"_s, u"ButtonOtdel"_s, u"ButtonKost"_s}
        << "PanelLob" << true << "ButtonOtdel"
        << "ButtonKost";
}

void WindowUseTest::navigationShowsOnePanel()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, panel);
    QFETCH(bool, bonesShown);
    QFETCH(QString, sectionDown);
    QFETCH(QString, boneDown);

    for (const QString &name : clicks)
        click(name);

    // visiblePanels() joins names with commas, so equality with a single name also rules out a
    // second visible panel.
    QCOMPARE(visiblePanels(), panel);
    for (const QString &name : BoneButtons)
        QCOMPARE(button(name)->isVisible(), bonesShown);
    for (const QString &name : SectionButtons)
        QCOMPARE(button(name)->isChecked(), name == sectionDown);
    // The bone group keeps its down button while hidden.
    for (const QString &name : BoneButtons)
        QCOMPARE(button(name)->isChecked(), name == boneDown);
}

void WindowUseTest::exitClosesTheWindowWithNothingAsked()
{
    // Nothing is waited for after the trigger: the window has to be closed by the time the handler
    // returns. The form object itself lives on until stop(), so it can still be asked.
    find<QAction>(u"ExitItem"_s)->trigger();
    QVERIFY(!window()->isVisible());
}

// A click on the button that is already down leaves it down and still reaches
// the handler, for option and navigation buttons alike.
void WindowUseTest::downButtonClickedAgain()
{
    auto *notCounted = button(optionButtonName(5));
    // idClicked is watched because it comes with each click, while a toggle signal would stay
    // silent on a button that is already down.
    QSignalSpy optionClicks(notCounted->group(), &QButtonGroup::idClicked);
    click(optionButtonName(5));
    QVERIFY(notCounted->isChecked());
    QCOMPARE(optionClicks.size(), 1);
    QCOMPARE(optionClicks.front().front().toInt(), 5);

    click(optionButtonName(3));
    click(optionButtonName(3));
    QVERIFY(button(optionButtonName(3))->isChecked());
    // One click on tag 5 and two on tag 3.
    QCOMPARE(optionClicks.size(), 3);
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"100"_s);
    // The second click on the same option reaches the handler but must not count the feature
    // twice.
    QCOMPARE(window()->assessment().CountMen, 1);

    auto *bone = button(u"ButtonKost"_s);
    QSignalSpy boneClicks(bone->group(), &QButtonGroup::idClicked);
    click(u"ButtonKost"_s);
    QVERIFY(bone->isChecked());
    QCOMPARE(boneClicks.size(), 1);
}

// "Не выражены" of "Лобные бугры:" on the frontal bone, straight after start.
void WindowUseTest::workedPath()
{
    // Tags run three to a feature, male-type first: 3 is feature 1 male-type, 5 the same feature
    // not counted.
    auto *notProminent = button(optionButtonName(3));
    QCOMPARE(notProminent->text(), u"Не выражены"_s);
    click(optionButtonName(3));

    QVERIFY(notProminent->isChecked());
    QVERIFY(!button(optionButtonName(5))->isChecked());
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"100"_s);
    QCOMPARE(find<QLabel>(u"LabelSex"_s)->text(), u"М"_s);
    const AssessmentState &state = window()->assessment();
    QCOMPARE(state.FeatureOptions[1], OptionMale);
    QCOMPARE(state.CountMen, 1);
    QCOMPARE(state.CountWom, 0);
    // One of the 40 features has left the uncounted ones.
    QCOMPARE(state.CountUnknown, 39);
}

// With marks on both sides the expected figure is 100 * log10(men / women) to five significant
// digits: 2:1 gives 30,103 and 3:5 gives -22,185. With marks on one side only there is no such
// ratio, and the figure is 100 or -100.
void WindowUseTest::scoreFollowsTheMarks_data()
{
    QTest::addColumn<int>("men");
    QTest::addColumn<int>("women");
    QTest::addColumn<QString>("koef");
    QTest::addColumn<QString>("sex");

    QTest::newRow("0:1") << 0 << 1 << "-100"
                         << "Ж";
    QTest::newRow("1:1") << 1 << 1 << "0"
                         << "Н";
    QTest::newRow("2:1, decimal comma") << 2 << 1 << "30,103"
                                        << "М";
    QTest::newRow("3:5") << 3 << 5 << "-22,185"
                         << "Ж";
    // The value is 27.3001..., which is 27,300 to five digits and is shown without its zeros.
    QTest::newRow("15:8, trailing zeros dropped") << 15 << 8 << "27,3"
                                                  << "М";
    // Together with 15:8 this brackets the limit for М: 26,324 is still undecided, 27,3 is not.
    QTest::newRow("11:6, just below М") << 11 << 6 << "26,324"
                                        << "Н";
    // With 13:21 below it brackets the limit for Ж, between -20,412 and -20,828. The two limits
    // are not mirror images: 26,324 is undecided, while -20,828 already counts.
    QTest::newRow("5:8, just above Ж") << 5 << 8 << "-20,412"
                                       << "Н";
    QTest::newRow("13:21, Ж") << 13 << 21 << "-20,828"
                              << "Ж";
    // The figure is not capped at 100, so a single female-type mark among 40 scores higher than
    // none at all in the next row.
    QTest::newRow("39:1") << 39 << 1 << "159,11"
                          << "М";
    QTest::newRow("40:0") << 40 << 0 << "100"
                          << "М";
}

// Marks features across all panels, the first `men` of the screen order
// male-type and the next `women` female-type.
void WindowUseTest::scoreFollowsTheMarks()
{
    QFETCH(int, men);
    QFETCH(int, women);
    QFETCH(QString, koef);
    QFETCH(QString, sex);

    int marked = 0;
    for (const PanelInfo &panel : panelCatalogue()) {
        for (const int feature : panel.features) {
            // For 3:5 the positions 0 to 2 become male-type, 3 to 7 female-type, and the rest stay
            // uncounted.
            if (marked < men + women)
                mark(feature, marked < men ? OptionMale : OptionFemale);
            ++marked;
        }
    }
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), koef);
    QCOMPARE(find<QLabel>(u"LabelSex"_s)->text(), sex);
    QCOMPARE(window()->assessment().CountMen, men);
    QCOMPARE(window()->assessment().CountWom, women);
    // For 40:0 this is 0: not one feature is left uncounted.
    QCOMPARE(window()->assessment().CountUnknown, 40 - men - women);
}

void WindowUseTest::marksKeptAcrossPanels()
{
    auto *koef = find<QLabel>(u"LabelKoef"_s);
    auto *sex = find<QLabel>(u"LabelSex"_s);
    click(optionButtonName(3)); // feature 1, male-type, on the frontal bone
    // click() needs the button on show, so the section is opened before its option is clicked.
    click(u"SpeedButton4"_s);
    click(optionButtonName(112)); // feature 37, female-type
    // One mark on each side: log10(1/1) is 0.
    QCOMPARE(koef->text(), u"0"_s);
    click(u"SpeedButton2"_s);
    click(optionButtonName(63)); // feature 21, male-type
    // Two male-type marks against one female-type, made on three different panels, give 100 *
    // log10(2).
    QCOMPARE(koef->text(), u"30,103"_s);
    QCOMPARE(sex->text(), u"М"_s);

    click(u"ButtonOtdel"_s);
    QCOMPARE(visiblePanels(), u"PanelLob"_s);
    QVERIFY(button(optionButtonName(3))->isChecked());
    QVERIFY(!button(optionButtonName(5))->isChecked());
    click(u"SpeedButton4"_s);
    QVERIFY(button(optionButtonName(112))->isChecked());
    QVERIFY(!button(optionButtonName(113))->isChecked());

    // Taking feature 21 out again, from another panel's point of view.
    click(u"SpeedButton2"_s);
    // Tag 65 is 21 * 3 + 2, the "not counted" option of feature 21; the score falls back to 1:1.
    click(optionButtonName(65));
    QCOMPARE(koef->text(), u"0"_s);
    QCOMPARE(sex->text(), u"Н"_s);
    QCOMPARE(window()->assessment().CountMen, 1);
    QCOMPARE(window()->assessment().CountWom, 1);
    QCOMPARE(window()->assessment().CountUnknown, 38);
}

void WindowUseTest::expertListComesFromTheSettings_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("items");

    // Each Ж takes two bytes in UTF-8, so 259 of them are 518 bytes: the limit tested here is one
    // of characters, not bytes.
    const QByteArray name259 = QString(259, u'Ж').toUtf8();
    const QByteArray name260 = QString(260, u'Ж').toUtf8();

    QTest::newRow("no settings") << false << QByteArray() << QStringList();
    // A gap in the numbering does not end the list, and the names keep the order of their numbers.
    QTest::newRow("only Name2 and Name4")
        << true << QByteArray("Title=Отделение\nName2=Белова Н.С.\nName4=Ларионова Е.М.\n")
        << QStringList {u"Белова Н.С."_s, u"Ларионова Е.М."_s};
    QTest::newRow("259 characters are listed")
        << true << "Name1=" + name259 + "\nName2=Громов И.П.\n"
        << QStringList {QString(259, u'Ж'), u"Громов И.П."_s};
    // A name that is too long is left out whole, not cut short, and the ones after it are still
    // read.
    QTest::newRow("260 characters are skipped")
        << true << "Name1=" + name260 + "\nName2=Громов И.П.\n"
        << QStringList {u"Громов И.П."_s};
    QTest::newRow("no names at all") << true << QByteArray("Title=Отделение\n") << QStringList();
}

void WindowUseTest::expertListComesFromTheSettings()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, items);

    // init() has already made windows over the default settings. They must be gone before start()
    // replaces the settings they were made with.
    stop();
    // std::nullopt means no file at all, which is a different case from a file without names.
    QVERIFY(start(fileExists ? std::optional(contents) : std::nullopt));
    auto *combo = find<QComboBox>(u"ComboBox1"_s);

    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, items);
    // value(0) gives an empty string for an empty list, where an index would be out of range; the
    // field is expected to be empty then.
    QCOMPARE(combo->currentText(), items.value(0));
    // The window opens as usual whatever the list holds.
    QVERIFY(find(u"PanelLob"_s)->isVisible());
}

// A name that is not on the list can be typed, and typing does not add to it.
void WindowUseTest::typedExpertName()
{
    auto *combo = find<QComboBox>(u"ComboBox1"_s);
    QVERIFY(combo->isEditable());
    combo->setFocus();
    // The first listed name stands in the field, so it is selected for the typing to replace it.
    combo->lineEdit()->selectAll();
    // QTest's character functions work with ASCII keys, so each Cyrillic letter is sent as the
    // text of an unknown key.
    for (const QChar ch : u"Новиков П.Р."_s)
        QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    // Return is the key on which an editable combo box by default adds the typed text to its
    // items, so the count below is only telling after it.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->currentText(), u"Новиков П.Р."_s);
    QCOMPARE(combo->count(), 4);
}

// Enter at once closes the box: the focused OK button is the default one.
void WindowUseTest::aboutBoxClosesOnEnter()
{
    const int result
        = runAbout([](TAboutBox &box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); });
    // Accepted, and not merely closed: the key must have gone through the OK button.
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!AboutBox->isVisible());
}

void WindowUseTest::aboutBoxCloseBoxLeavesWindowAlone()
{
    // A mark, a panel other than the first and a typed number: three kinds of state that closing
    // the box could disturb.
    click(optionButtonName(3));
    click(u"SpeedButton3"_s);
    find<QLineEdit>(u"EditPril"_s)->setText(u"12"_s);

    // Closes the box through its window, as its title bar does, and not through accept() or
    // reject().
    runAbout([](TAboutBox &box) { box.windowHandle()->close(); });
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(window()->isVisible());
    QCOMPARE(visiblePanels(), u"PanelChel"_s);
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"100"_s);
    QCOMPARE(find<QLineEdit>(u"EditPril"_s)->text(), u"12"_s);

    // And the box opens again.
    QCOMPARE(runAbout([](TAboutBox &box) { box.accept(); }), int(QDialog::Accepted));
}

// Centred on the screen the first time; afterwards where the user left it.
void WindowUseTest::aboutBoxPlace()
{
    QPoint centre;
    // Positions are only collected in the callback and compared afterwards: a failing check inside
    // it would return before accept() and leave the box open until runAbout() rejects it.
    runAbout([&](TAboutBox &box) {
        centre = box.frameGeometry().center();
        box.move(40, 50);
        box.accept();
    });
    const QPoint screenCentre = AboutBox->screen()->geometry().center();
    // The allowance of two pixels, across and down together, covers the rounding when odd and even
    // sizes are halved.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(u"%1,%2"_s.arg(centre.x()).arg(centre.y())));

    QPoint second;
    runAbout([&](TAboutBox &box) {
        second = box.pos();
        // Moved again and this time closed through the window, so that the place is shown to be
        // kept after either way of closing.
        box.move(300, 20);
        box.windowHandle()->close();
    });
    QCOMPARE(second, QPoint(40, 50));

    QPoint third;
    runAbout([&](TAboutBox &box) {
        third = box.pos();
        box.accept();
    });
    QCOMPARE(third, QPoint(300, 20));
}

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"

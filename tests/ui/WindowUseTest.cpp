// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the About box in use, driven through their widgets as
// the expert drives them: click, type, and look at what the window shows.
#include "core/FeatureCatalogue.h"
#include "tests/ui/WindowDriver.h"
#include "ui/About.h"
#include "ui/ZorvelMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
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

class WindowUseTest : public QObject, public WindowDriver
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    void navigationShowsOnePanel_data();
    void navigationShowsOnePanel();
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
};

void WindowUseTest::initTestCase()
{
    // The decimal comma is only seen under Russian regional settings.
    QCOMPARE(QLocale::system().decimalPoint(), u","_s);
}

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
    QTest::newRow("Теменная, Лицевой: bones hidden")
        << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s} << "PanelLic" << false
        << "SpeedButton2"
        << "SpeedButton6";
    QTest::newRow("Теменная, Лицевой, Мозговой: back to Теменная")
        << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s, u"ButtonOtdel"_s} << "PanelTem"
        << true << "ButtonOtdel"
        << "SpeedButton6";
    QTest::newRow("Швы, Нижняя челюсть: bones stay hidden")
        << QStringList {u"SpeedButton4"_s, u"SpeedButton3"_s} << "PanelChel" << false
        << "SpeedButton3"
        << "ButtonKost";
    QTest::newRow("Височная, Мозговой changes nothing")
        << QStringList {u"SpeedButton9"_s, u"ButtonOtdel"_s} << "PanelVis" << true << "ButtonOtdel"
        << "SpeedButton9";
    QTest::newRow("a section clicked again") << QStringList {u"SpeedButton4"_s, u"SpeedButton4"_s}
                                             << "PanelShv" << false << "SpeedButton4"
                                             << "ButtonKost";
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
    find<QAction>(u"ExitItem"_s)->trigger();
    QVERIFY(!window()->isVisible());
}

// A click on the button that is already down leaves it down and still reaches
// the handler, for option and navigation buttons alike.
void WindowUseTest::downButtonClickedAgain()
{
    auto *notCounted = button(optionButtonName(5));
    QSignalSpy optionClicks(notCounted->group(), &QButtonGroup::idClicked);
    click(optionButtonName(5));
    QVERIFY(notCounted->isChecked());
    QCOMPARE(optionClicks.size(), 1);
    QCOMPARE(optionClicks.front().front().toInt(), 5);

    click(optionButtonName(3));
    click(optionButtonName(3));
    QVERIFY(button(optionButtonName(3))->isChecked());
    QCOMPARE(optionClicks.size(), 3);
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"100"_s);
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
    QCOMPARE(state.CountUnknown, 39);
}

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
    QTest::newRow("15:8, trailing zeros dropped") << 15 << 8 << "27,3"
                                                  << "М";
    QTest::newRow("11:6, just below М") << 11 << 6 << "26,324"
                                        << "Н";
    QTest::newRow("5:8, just above Ж") << 5 << 8 << "-20,412"
                                       << "Н";
    QTest::newRow("13:21, Ж") << 13 << 21 << "-20,828"
                              << "Ж";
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
            if (marked < men + women)
                mark(feature, marked < men ? OptionMale : OptionFemale);
            ++marked;
        }
    }
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), koef);
    QCOMPARE(find<QLabel>(u"LabelSex"_s)->text(), sex);
    QCOMPARE(window()->assessment().CountMen, men);
    QCOMPARE(window()->assessment().CountWom, women);
    QCOMPARE(window()->assessment().CountUnknown, 40 - men - women);
}

void WindowUseTest::marksKeptAcrossPanels()
{
    auto *koef = find<QLabel>(u"LabelKoef"_s);
    auto *sex = find<QLabel>(u"LabelSex"_s);
    click(optionButtonName(3)); // feature 1, male-type, on the frontal bone
    click(u"SpeedButton4"_s);
    click(optionButtonName(112)); // feature 37, female-type
    QCOMPARE(koef->text(), u"0"_s);
    click(u"SpeedButton2"_s);
    click(optionButtonName(63)); // feature 21, male-type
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

    const QByteArray name259 = QString(259, u'Ж').toUtf8();
    const QByteArray name260 = QString(260, u'Ж').toUtf8();

    QTest::newRow("no settings") << false << QByteArray() << QStringList();
    QTest::newRow("only Name2 and Name4")
        << true << QByteArray("Title=Отделение\nName2=Белова Н.С.\nName4=Ларионова Е.М.\n")
        << QStringList {u"Белова Н.С."_s, u"Ларионова Е.М."_s};
    QTest::newRow("259 characters are listed")
        << true << "Name1=" + name259 + "\nName2=Громов И.П.\n"
        << QStringList {QString(259, u'Ж'), u"Громов И.П."_s};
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

    stop();
    QVERIFY(start(fileExists ? std::optional(contents) : std::nullopt));
    auto *combo = find<QComboBox>(u"ComboBox1"_s);

    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, items);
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
    combo->lineEdit()->selectAll();
    for (const QChar ch : u"Новиков П.Р."_s)
        QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->currentText(), u"Новиков П.Р."_s);
    QCOMPARE(combo->count(), 4);
}

// Enter at once closes the box: the focused OK button is the default one.
void WindowUseTest::aboutBoxClosesOnEnter()
{
    const int result
        = runAbout([](TAboutBox &box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!AboutBox->isVisible());
}

void WindowUseTest::aboutBoxCloseBoxLeavesWindowAlone()
{
    click(optionButtonName(3));
    click(u"SpeedButton3"_s);
    find<QLineEdit>(u"EditPril"_s)->setText(u"12"_s);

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
    runAbout([&](TAboutBox &box) {
        centre = box.frameGeometry().center();
        box.move(40, 50);
        box.accept();
    });
    const QPoint screenCentre = AboutBox->screen()->geometry().center();
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(u"%1,%2"_s.arg(centre.x()).arg(centre.y())));

    QPoint second;
    runAbout([&](TAboutBox &box) {
        second = box.pos();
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

QTEST_MAIN(WindowUseTest)
#include "WindowUseTest.moc"

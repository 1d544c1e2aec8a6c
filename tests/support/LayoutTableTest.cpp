// SPDX-License-Identifier: GPL-3.0-or-later
// The layout table the shell tests click by: each widget's centre, and a
// problem named for every widget a click at its centre would miss. On a small
// window of its own, so that each way of missing is there once.
#include "tests/support/LayoutTable.h"

#include "qtcompat/QtCompat.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace zorvel::test;
using namespace Qt::StringLiterals;

namespace {

QToolButton *button(QWidget *parent, const QString &name, const QRect &rect)
{
    auto *made = new QToolButton(parent);
    made->setObjectName(name);
    made->setGeometry(rect);
    return made;
}

QFrame *panel(QWidget *parent, const QString &name)
{
    auto *made = new QFrame(parent);
    made->setObjectName(name);
    made->setGeometry(0, 50, 300, 100);
    return made;
}

} // namespace

class LayoutTableTest : public QObject
{
    Q_OBJECT

private slots:
    void placesEachWidgetAtItsCentreInTheClientArea();
    void namesEveryWidgetAClickWouldMiss_data();
    void namesEveryWidgetAClickWouldMiss();
};

// Inside a panel, a combo box's edit field (not its arrow), and the menus
// above the client area; the panels' visibility as it was.
void LayoutTableTest::placesEachWidgetAtItsCentreInTheClientArea()
{
    QWidget client;
    client.resize(300, 200);
    button(&client, u"Header"_s, QRect(0, 0, 150, 25));
    QFrame *first = panel(&client, u"First"_s);
    QFrame *second = panel(&client, u"Second"_s);
    button(first, u"OnFirst"_s, QRect(10, 10, 100, 25));
    button(second, u"OnSecond"_s, QRect(10, 10, 100, 25));
    second->hide();
    auto *combo = new QComboBox(&client);
    combo->setObjectName(u"Names"_s);
    combo->setEditable(true);
    combo->setGeometry(100, 160, 105, 24);
    client.show();
    QVERIFY(QTest::qWaitForWindowExposed(&client));

    const LayoutTable table = layoutTable(&client, {first, second});
    QVERIFY2(table.problems.isEmpty(), qPrintable(table.problems.join(u'\n')));
    QCOMPARE(table.clientSize, QSize(300, 200));
    QHash<QString, QPoint> at;
    for (const WidgetPlace &place : table.places)
        at.insert(place.name, place.centre);
    QCOMPARE(at.keys().size(), 4); // the combo box's edit field is not a row of its own
    QCOMPARE(at.value(u"Header"_s), QPoint(74, 12));
    QCOMPARE(at.value(u"OnFirst"_s), QPoint(59, 72));
    QCOMPARE(at.value(u"OnSecond"_s), QPoint(59, 72));
    const QLineEdit *edit = combo->lineEdit();
    QCOMPARE(at.value(u"Names"_s), edit->mapTo(&client, edit->rect().center()));
    QVERIFY(at.value(u"Names"_s).x() < combo->geometry().center().x());
    QVERIFY(first->isVisible());
    QVERIFY(second->isHidden());

    const QString text = layoutText(table);
    QVERIFY(text.contains(u"\nClientArea 300 200\n"_s));
    QVERIFY(text.contains(u"\nOnSecond 59 72\n"_s));
}

void LayoutTableTest::namesEveryWidgetAClickWouldMiss_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("problem");

    QTest::newRow("covered by a later sibling")
        << u"covered"_s
        << u"Moved: its centre 59,72 is not on it: a click there reaches Other (with First on "
           "show)"_s;
    QTest::newRow("covered by a panel")
        << u"panel"_s
        << u"Header: its centre 74,62 is not on it: a click there reaches Moved (with First on "
           "show)"_s;
    QTest::newRow("outside the client area")
        << u"outside"_s << u"Moved: its centre 359,72 is not on it: that is outside"_s;
    QTest::newRow("never on show") << u"hidden"_s << u"Moved: never on show"_s;
    QTest::newRow("two of one name") << u"twice"_s << u"Moved: two widgets have this name"_s;
}

void LayoutTableTest::namesEveryWidgetAClickWouldMiss()
{
    QFETCH(QString, fault);
    QFETCH(QString, problem);

    QWidget client;
    client.resize(300, 200);
    QFrame *first = panel(&client, u"First"_s);
    QFrame *second = panel(&client, u"Second"_s);
    second->hide();
    QToolButton *moved = button(first, u"Moved"_s, QRect(10, 10, 100, 25));
    if (fault == u"covered")
        button(first, u"Other"_s, QRect(50, 10, 100, 25));
    else if (fault == u"panel")
        button(&client, u"Header"_s, QRect(0, 50, 150, 25))->lower();
    else if (fault == u"outside")
        moved->move(310, 10);
    else if (fault == u"hidden")
        moved->hide();
    else if (fault == u"twice")
        button(second, u"Moved"_s, QRect(10, 10, 100, 25));
    client.show();

    const QStringList problems = layoutTable(&client, {first, second}).problems;
    // One line for each panel it is missed with; each names the widget first.
    const QString widget = problem.section(u':', 0, 0);
    QVERIFY(!problems.isEmpty());
    for (const QString &said : problems)
        QVERIFY2(said.startsWith(widget + u':'), qPrintable(said));
    QVERIFY2(std::any_of(problems.begin(), problems.end(),
                         [&](const QString &said) { return said.startsWith(problem); }),
             qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(LayoutTableTest)
#include "LayoutTableTest.moc"

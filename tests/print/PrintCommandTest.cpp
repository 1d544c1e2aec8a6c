// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FeatureCatalogue.h"
#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/ProgramWindows.h"
#include "ui/AboutBox.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The settings folder comes first, so that it is there, file and all, before
// the windows read it.
struct SettingsHolder {
    // Bases are destroyed in reverse order, so the folder also outlives the windows that use it.
    zorvel::test::SettingsRoot settings;
};

// A run of the program's windows over a settings folder of the test's own.
class Session : private SettingsHolder, public zorvel::test::ProgramWindows
{
public:
    // A null pointer asks for a SettingsRoot without contents of the test's own. Contents that are
    // present but empty are a different case, which is why this takes a pointer.
    explicit Session(const QByteArray *settingsFile = nullptr)
        : SettingsHolder {settingsFile ? zorvel::test::SettingsRoot(*settingsFile)
                                       : zorvel::test::SettingsRoot()}
        , ProgramWindows(settings.key())
    { }

    // QVERIFY returns from this helper and not from its caller: a failed write marks the test as
    // failed, but the caller goes on.
    void writeSettings(const QByteArray &contents) { QVERIFY(settings.write(contents)); }

    // Both the name and the type T have to match. A miss aborts the whole run, so callers use the
    // result without checking it for null.
    template<typename T> T *find(const QString &name)
    {
        auto *widget = form().findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }

    // Searches the report's labels in sequence. Tag k is the mark of feature k and tag 100 + k its
    // text, so 138 is the text of feature 38. An unknown tag aborts the run.
    TQRLabel *label(int tag)
    {
        for (TQRLabel *label : report().labels())
            if (label->tag() == tag)
                return label;
        qFatal("no label with tag %d", tag);
    }
};

// Puts the text in through key events, as a user would, so it goes in at the cursor; to replace a
// text the caller clears the field first.
void typeText(QWidget *widget, const QString &text)
{
    // keyClicks aborts on Cyrillic; one key event a character does not.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class PrintCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void rightAfterStart();
    void marksAndTexts();
    void heading_data();
    void heading();
    void headingKeptWhenEmptiedLater();
    void windowFieldsAsTyped();
    void everyWayToPrintRunsTheCommand();
    void changesDuringPreviewWaitForTheNextPrint();
    void secondPreviewUnwindsFirst();
};

void PrintCommandTest::rightAfterStart()
{
    Session session;
    session.print();
    QCOMPARE(session.previews(), 1);
    auto &report = session.report();
    for (int k = 0; k < zorvel::FeatureCount; ++k) {
        QCOMPARE(session.label(k)->caption(), u"Н"_s);
        QCOMPARE(session.label(100 + k)->caption(), QString());
    }
    QCOMPARE(report.QRLabelMen->caption(), u"0"_s);
    QCOMPARE(report.QRLabelWom->caption(), u"0"_s);
    QCOMPARE(report.QRLabelUnknown->caption(), u"40"_s);
    QCOMPARE(report.QRLabelDK->caption(), u"0"_s);
    QCOMPARE(report.QRLabelSex->caption(), u"Н"_s);
    QCOMPARE(report.QRLabelTit->caption(), zorvel::fromUtf8(zorvel::DefaultTitle));
    QCOMPARE(report.QRLabelPril->caption(), QString());
    QCOMPARE(report.QRLabelExp->caption(), QString());
    QCOMPARE(report.QRLabelFio->caption(), QString());
}

void PrintCommandTest::marksAndTexts()
{
    Session session;
    session.mark(zorvel::tagOf(1, zorvel::OptionMale)); // "Не выражены"
    session.mark(zorvel::tagOf(19, zorvel::OptionMale)); // printed "Имеется"
    session.mark(zorvel::tagOf(38, zorvel::OptionFemale)); // two spaces in print
    session.mark(zorvel::tagOf(39, zorvel::OptionMale));
    session.mark(zorvel::tagOf(5, zorvel::OptionFemale));
    session.mark(zorvel::tagOf(5, zorvel::OptionNotCounted)); // set back
    session.print();

    // Label 1 holds the mark of feature 1 and label 101 its text.
    QCOMPARE(session.label(1)->caption(), u"М"_s);
    QCOMPARE(session.label(101)->caption(), u"Не выражены"_s);
    QCOMPARE(session.label(119)->caption(), u"Имеется"_s);
    QCOMPARE(session.label(38)->caption(), u"Ж"_s);
    QCOMPARE(session.label(138)->caption(), u"C = S >= L;  L <= C > S"_s);
    // Setting feature 5 back must clear both the mark and the text, as if it had not been touched.
    QCOMPARE(session.label(5)->caption(), u"Н"_s);
    QCOMPARE(session.label(105)->caption(), QString());

    // Feature 39 prints on the fifth line under "Лобная кость:", between 3 and 4.
    QCOMPARE(session.label(39)->caption(), u"М"_s);
    QCOMPARE(session.label(139)->caption(), u"Имеется"_s);
    // A smaller top is higher on the page, so these two lines fix the order 3, 39, 4 although the
    // index of 39 is the largest.
    QVERIFY(session.label(3)->top() < session.label(39)->top());
    QVERIFY(session.label(39)->top() < session.label(4)->top());
    // The mark and the text of a feature share one line.
    QCOMPARE(session.label(139)->top(), session.label(39)->top());

    auto &report = session.report();
    // Male-type are features 1, 19 and 39, female-type is 38, and feature 5 went back, so 40 - 4 =
    // 36 are unknown.
    QCOMPARE(report.QRLabelMen->caption(), u"3"_s);
    QCOMPARE(report.QRLabelWom->caption(), u"1"_s);
    QCOMPARE(report.QRLabelUnknown->caption(), u"36"_s);
    // 3 : 1 under Russian settings, exactly as the window shows it.
    QCOMPARE(session.find<QLabel>(u"LabelKoef"_s)->text(), u"47,712"_s);
    // 100 times the decimal logarithm of 3 is 47.712, shown with five digits and a decimal comma.
    QCOMPARE(report.QRLabelDK->caption(), u"47,712"_s);
    QCOMPARE(report.QRLabelSex->caption(), u"М"_s);
}

void PrintCommandTest::heading_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("heading");

    const QString designed = zorvel::fromUtf8(zorvel::DefaultTitle);
    const QString long259 = QString(259, QChar(0x0416));
    QTest::newRow("no settings") << false << QByteArray() << designed;
    QTest::newRow("present") << true << QByteArray("Title=Своё бюро, отдел; №1\n")
                             << u"Своё бюро, отдел; №1"_s;
    QTest::newRow("empty") << true << QByteArray("Title=\nName1=А\n") << designed;
    QTest::newRow("missing") << true << QByteArray("Name1=А\n") << designed;
    QTest::newRow("259 characters") << true << "Title=" + long259.toUtf8() + "\n" << long259;
    QTest::newRow("260 characters")
        << true << "Title=" + QString(260, QChar(0x0416)).toUtf8() + "\n"
        << designed;
}

void PrintCommandTest::heading()
{
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, file);
    QFETCH(QString, heading);
    // Passes the address only when the row has a file, so that "no settings" is not mistaken for
    // an empty file.
    Session session(hasFile ? &file : nullptr);
    session.print();
    QCOMPARE(session.report().QRLabelTit->caption(), heading);
}

// Shows that an empty title does not bring back the built-in heading once another has been
// printed, unlike on the first print in the rows above.
void PrintCommandTest::headingKeptWhenEmptiedLater()
{
    const QByteArray first("Title=Первый заголовок\n");
    Session session(&first);
    session.print();
    // The heading is read at every print: a new one shows at once...
    session.writeSettings("Title=Второй заголовок\n");
    session.print();
    QCOMPARE(session.report().QRLabelTit->caption(), u"Второй заголовок"_s);
    // ...an emptied one leaves the last one printed.
    session.writeSettings("Title=\n");
    session.print();
    QCOMPARE(session.report().QRLabelTit->caption(), u"Второй заголовок"_s);
    // The count runs over the whole session, so each of the three prints must have opened its
    // preview.
    QCOMPARE(session.previews(), 3);
}

void PrintCommandTest::windowFieldsAsTyped()
{
    const QByteArray names("Name1=Иванов И.И.\nName2=Петров П.П.\n");
    Session session(&names);
    auto *combo = session.find<QComboBox>(u"ComboBox1"_s);
    // The first name in the settings stands in the field without being picked.
    QCOMPARE(combo->currentText(), u"Иванов И.И."_s);
    session.print();
    QCOMPARE(session.report().QRLabelFio->caption(), u"Иванов И.И."_s);

    // Typed, not picked; numbers are not checked: they print as entered.
    combo->lineEdit()->clear();
    typeText(combo->lineEdit(), u"Сидоров С.С."_s);
    // The letter after 12 is Cyrillic and the next value holds a sign, a space and a slash; both
    // must reach the print unchanged.
    typeText(session.find<QLineEdit>(u"EditPril"_s), u"12а"_s);
    typeText(session.find<QLineEdit>(u"EditExpertiz"_s), u"№ 7/3"_s);
    session.print();
    QCOMPARE(session.report().QRLabelFio->caption(), u"Сидоров С.С."_s);
    QCOMPARE(session.report().QRLabelPril->caption(), u"12а"_s);
    QCOMPARE(session.report().QRLabelExp->caption(), u"№ 7/3"_s);
}

// Triggers the menu action, the button and the short cut in turn. The count is read straight after
// each, because the command returns only when its preview has closed.
void PrintCommandTest::everyWayToPrintRunsTheCommand()
{
    Session session;
    session.form().activateWindow();
    // Short cuts are matched against the active window, and activation is not immediate, so the
    // test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(&session.form()));
    session.find<QAction>(u"N1"_s)->trigger();
    QCOMPARE(session.previews(), 1);
    QTest::mouseClick(session.find<QAbstractButton>(u"ButtonPrint"_s), Qt::LeftButton);
    QCOMPARE(session.previews(), 2);
    // The short cut belongs to the main window: it works once that is active again.
    session.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&session.form()));
    QTest::keyClick(&session.form(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(session.previews(), 3);
}

void PrintCommandTest::changesDuringPreviewWaitForTheNextPrint()
{
    Session session;
    session.mark(zorvel::tagOf(0, zorvel::OptionMale));
    // Installed before printing, because the handler runs inside the print command below, while
    // that preview is open.
    session.onPreview([&session](TQRPreviewWindow *) {
        // The main window stays usable while the preview is open.
        session.mark(zorvel::tagOf(0, zorvel::OptionFemale));
        session.mark(zorvel::tagOf(2, zorvel::OptionMale));
    });
    session.print();
    // The labels were filled before the preview opened, so they still show feature 0 as male-type
    // and feature 2 as not counted.
    QCOMPARE(session.label(0)->caption(), u"М"_s);
    QCOMPARE(session.label(2)->caption(), u"Н"_s);
    QCOMPARE(session.report().QRLabelMen->caption(), u"1"_s);
    // The window's own state has already changed: feature 0 now counts as female-type, although
    // the print beside it still says one male-type.
    QCOMPARE(session.form().assessment().CountWom, 1);

    session.print();
    QCOMPARE(session.label(0)->caption(), u"Ж"_s);
    QCOMPARE(session.label(2)->caption(), u"М"_s);
}

void PrintCommandTest::secondPreviewUnwindsFirst()
{
    Session session;
    QStringList order;
    session.onPreview([&](TQRPreviewWindow *) {
        // A print command while the first preview is open fills the labels anew
        // and returns when its own preview closes, before the first one does.
        session.mark(zorvel::tagOf(7, zorvel::OptionMale));
        session.print();
        order << u"second returned"_s;
        QCOMPARE(session.report().previewWindows().size(), 1);
    });
    session.print();
    order << u"first returned"_s;
    QCOMPARE(order, (QStringList {u"second returned"_s, u"first returned"_s}));
    QCOMPARE(session.previews(), 2);
    QCOMPARE(session.label(7)->caption(), u"М"_s);
    QVERIFY(session.report().previewWindows().isEmpty());
}

QTEST_MAIN(PrintCommandTest)
#include "PrintCommandTest.moc"

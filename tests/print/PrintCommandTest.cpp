#include "core/FeatureCatalogue.h"
#include "core/ProgramTexts.h"
#include "report/QRPreview.h"
#include "report/ReportPol.h"
#include "tests/support/ProgramWindows.h"
#include "ui/About.h"
#include "ui/ZorvelMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The settings folder comes first, so that it is there, file and all, before
// the windows read it.
struct SettingsHolder {
    zorvel::test::SettingsRoot settings;
};

// A run of the program's windows over a settings folder of the test's own.
class Session : private SettingsHolder, public zorvel::test::ProgramWindows
{
public:
    explicit Session(const QByteArray *settingsFile = nullptr)
        : SettingsHolder {settingsFile ? zorvel::test::SettingsRoot(*settingsFile)
                                       : zorvel::test::SettingsRoot()}
        , ProgramWindows(settings.key())
    { }

    void writeSettings(const QByteArray &contents) { QVERIFY(settings.write(contents)); }

    template<typename T> T *find(const QString &name)
    {
        auto *widget = form().findChild<T *>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }

    TQRLabel *label(int tag)
    {
        for (TQRLabel *label : report().labels())
            if (label->tag() == tag)
                return label;
        qFatal("no label with tag %d", tag);
    }
};

void TypeText(QWidget *widget, const QString &text)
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
        QCOMPARE(session.label(k)->caption(), QStringLiteral("Н"));
        QCOMPARE(session.label(100 + k)->caption(), QString());
    }
    QCOMPARE(report.QRLabelMen->caption(), QStringLiteral("0"));
    QCOMPARE(report.QRLabelWom->caption(), QStringLiteral("0"));
    QCOMPARE(report.QRLabelUnknown->caption(), QStringLiteral("40"));
    QCOMPARE(report.QRLabelDK->caption(), QStringLiteral("0"));
    QCOMPARE(report.QRLabelSex->caption(), QStringLiteral("Н"));
    QCOMPARE(report.QRLabelTit->caption(), QString::fromUtf8(zorvel::DefaultTitle));
    QCOMPARE(report.QRLabelPril->caption(), QString());
    QCOMPARE(report.QRLabelExp->caption(), QString());
    QCOMPARE(report.QRLabelFio->caption(), QString());
}

void PrintCommandTest::marksAndTexts()
{
    Session session;
    session.mark(zorvel::TagOf(1, zorvel::OptionMale)); // "Не выражены"
    session.mark(zorvel::TagOf(19, zorvel::OptionMale)); // printed "Имеется"
    session.mark(zorvel::TagOf(38, zorvel::OptionFemale)); // two spaces in print
    session.mark(zorvel::TagOf(39, zorvel::OptionMale));
    session.mark(zorvel::TagOf(5, zorvel::OptionFemale));
    session.mark(zorvel::TagOf(5, zorvel::OptionNotCounted)); // set back
    session.print();

    QCOMPARE(session.label(1)->caption(), QStringLiteral("М"));
    QCOMPARE(session.label(101)->caption(), QStringLiteral("Не выражены"));
    QCOMPARE(session.label(119)->caption(), QStringLiteral("Имеется"));
    QCOMPARE(session.label(38)->caption(), QStringLiteral("Ж"));
    QCOMPARE(session.label(138)->caption(), QStringLiteral("C = S >= L;  L <= C > S"));
    QCOMPARE(session.label(5)->caption(), QStringLiteral("Н"));
    QCOMPARE(session.label(105)->caption(), QString());

    // Feature 39 prints on the fifth line under "Лобная кость:", between 3 and 4.
    QCOMPARE(session.label(39)->caption(), QStringLiteral("М"));
    QCOMPARE(session.label(139)->caption(), QStringLiteral("Имеется"));
    QVERIFY(session.label(3)->top() < session.label(39)->top());
    QVERIFY(session.label(39)->top() < session.label(4)->top());
    QCOMPARE(session.label(139)->top(), session.label(39)->top());

    auto &report = session.report();
    QCOMPARE(report.QRLabelMen->caption(), QStringLiteral("3"));
    QCOMPARE(report.QRLabelWom->caption(), QStringLiteral("1"));
    QCOMPARE(report.QRLabelUnknown->caption(), QStringLiteral("36"));
    // 3 : 1 under Russian settings, exactly as the window shows it.
    QCOMPARE(session.find<QLabel>(QStringLiteral("LabelKoef"))->text(), QStringLiteral("47,712"));
    QCOMPARE(report.QRLabelDK->caption(), QStringLiteral("47,712"));
    QCOMPARE(report.QRLabelSex->caption(), QStringLiteral("М"));
}

void PrintCommandTest::heading_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("heading");

    const QString designed = QString::fromUtf8(zorvel::DefaultTitle);
    const QString long259 = QString(259, QChar(0x0416));
    QTest::newRow("no settings") << false << QByteArray() << designed;
    QTest::newRow("present") << true << QByteArray("Title=Своё бюро, отдел; №1\n")
                             << QStringLiteral("Своё бюро, отдел; №1");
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
    Session session(hasFile ? &file : nullptr);
    session.print();
    QCOMPARE(session.report().QRLabelTit->caption(), heading);
}

void PrintCommandTest::headingKeptWhenEmptiedLater()
{
    const QByteArray first("Title=Первый заголовок\n");
    Session session(&first);
    session.print();
    // The heading is read at every print: a new one shows at once...
    session.writeSettings("Title=Второй заголовок\n");
    session.print();
    QCOMPARE(session.report().QRLabelTit->caption(), QStringLiteral("Второй заголовок"));
    // ...an emptied one leaves the last one printed.
    session.writeSettings("Title=\n");
    session.print();
    QCOMPARE(session.report().QRLabelTit->caption(), QStringLiteral("Второй заголовок"));
    QCOMPARE(session.previews(), 3);
}

void PrintCommandTest::windowFieldsAsTyped()
{
    const QByteArray names("Name1=Иванов И.И.\nName2=Петров П.П.\n");
    Session session(&names);
    auto *combo = session.find<QComboBox>(QStringLiteral("ComboBox1"));
    QCOMPARE(combo->currentText(), QStringLiteral("Иванов И.И."));
    session.print();
    QCOMPARE(session.report().QRLabelFio->caption(), QStringLiteral("Иванов И.И."));

    // Typed, not picked; numbers are not checked: they print as entered.
    combo->lineEdit()->clear();
    TypeText(combo->lineEdit(), QStringLiteral("Сидоров С.С."));
    TypeText(session.find<QLineEdit>(QStringLiteral("EditPril")), QStringLiteral("12а"));
    TypeText(session.find<QLineEdit>(QStringLiteral("EditExpertiz")), QStringLiteral("№ 7/3"));
    session.print();
    QCOMPARE(session.report().QRLabelFio->caption(), QStringLiteral("Сидоров С.С."));
    QCOMPARE(session.report().QRLabelPril->caption(), QStringLiteral("12а"));
    QCOMPARE(session.report().QRLabelExp->caption(), QStringLiteral("№ 7/3"));
}

void PrintCommandTest::everyWayToPrintRunsTheCommand()
{
    Session session;
    session.form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&session.form()));
    session.find<QAction>(QStringLiteral("N1"))->trigger();
    QCOMPARE(session.previews(), 1);
    QTest::mouseClick(session.find<QAbstractButton>(QStringLiteral("ButtonPrint")), Qt::LeftButton);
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
    session.mark(zorvel::TagOf(0, zorvel::OptionMale));
    session.onPreview([&session](TQRPreviewWindow *) {
        // The main window stays usable while the preview is open.
        session.mark(zorvel::TagOf(0, zorvel::OptionFemale));
        session.mark(zorvel::TagOf(2, zorvel::OptionMale));
    });
    session.print();
    QCOMPARE(session.label(0)->caption(), QStringLiteral("М"));
    QCOMPARE(session.label(2)->caption(), QStringLiteral("Н"));
    QCOMPARE(session.report().QRLabelMen->caption(), QStringLiteral("1"));
    QCOMPARE(session.form().assessment().CountWom, 1);

    session.print();
    QCOMPARE(session.label(0)->caption(), QStringLiteral("Ж"));
    QCOMPARE(session.label(2)->caption(), QStringLiteral("М"));
}

void PrintCommandTest::secondPreviewUnwindsFirst()
{
    Session session;
    QStringList order;
    session.onPreview([&](TQRPreviewWindow *) {
        // A print command while the first preview is open fills the labels anew
        // and returns when its own preview closes, before the first one does.
        session.mark(zorvel::TagOf(7, zorvel::OptionMale));
        session.print();
        order << QStringLiteral("second returned");
        QCOMPARE(session.report().previewWindows().size(), 1);
    });
    session.print();
    order << QStringLiteral("first returned");
    QCOMPARE(order,
             (QStringList {QStringLiteral("second returned"), QStringLiteral("first returned")}));
    QCOMPARE(session.previews(), 2);
    QCOMPARE(session.label(7)->caption(), QStringLiteral("М"));
    QVERIFY(session.report().previewWindows().isEmpty());
}

QTEST_MAIN(PrintCommandTest)
#include "PrintCommandTest.moc"

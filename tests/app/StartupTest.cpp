// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/settings/FileSettingsKey.h"
#include "core/ProgramTexts.h"
#include "report/QRPreview.h"
#include "report/ReportPol.h"
#include "ui/About.h"
#include "ui/ZorvelMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QApplication &application()
{
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

// Ends a run that would otherwise hang, so the failure shows as one.
class Watchdog
{
public:
    Watchdog()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, qApp, [this] {
            m_fired = true;
            QCoreApplication::exit(1);
        });
        m_timer.start(20000);
    }
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStartSeedsAndListsTheDefaultNames();
    void closingTheMainWindowWithPreviewsOpenEndsTheRun_data();
    void closingTheMainWindowWithPreviewsOpenEndsTheRun();
};

void StartupTest::firstStartSeedsAndListsTheDefaultNames()
{
    QTemporaryDir root;
    zorvel::FileSettingsKey key(root.path().toStdString());
    QCOMPARE(zorvel::seedDefaults(key), zorvel::SettingsKey::Disposition::CreatedNew);

    QStringList listed;
    QString field, title, aboutParent;
    bool windowsInOrder = false;
    const Watchdog watchdog;
    QTimer::singleShot(0, qApp, [&] {
        QVERIFY(ZorvelPolForm && AboutBox && QRZorvelForm);
        windowsInOrder = ZorvelPolForm->isVisible() && !AboutBox->isVisible();
        auto *combo = ZorvelPolForm->findChild<QComboBox *>(u"ComboBox1"_s);
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        field = combo->currentText();
        title = ZorvelPolForm->windowTitle();
        ZorvelPolForm->findChild<QAction *>(u"ExitItem"_s)->trigger();
    });
    QCOMPARE(zorvel::runZorvel(application(), key), 0);
    QVERIFY(!watchdog.fired());
    QVERIFY(windowsInOrder);
    QStringList defaults;
    for (const auto name : zorvel::DefaultExpertNames)
        defaults << QString::fromUtf8(name);
    QCOMPARE(listed, defaults);
    QCOMPARE(field, defaults.first());
    QCOMPARE(title, u"Зорвел"_s);
    QVERIFY(!ZorvelPolForm && !AboutBox && !QRZorvelForm);
}

void StartupTest::closingTheMainWindowWithPreviewsOpenEndsTheRun_data()
{
    QTest::addColumn<int>("previews");
    QTest::addColumn<bool>("throughExitItem");
    QTest::newRow("one preview, close box") << 1 << false;
    QTest::newRow("two previews, close box") << 2 << false;
    QTest::newRow("two previews, Exit") << 2 << true;
}

// The handlers waiting in their previews' loops must return into a program
// that is ending, without touching a window that is gone.
void StartupTest::closingTheMainWindowWithPreviewsOpenEndsTheRun()
{
    QFETCH(int, previews);
    QFETCH(bool, throughExitItem);
    QTemporaryDir root;
    zorvel::FileSettingsKey key(root.path().toStdString());

    int opened = 0;
    const Watchdog watchdog;
    QTimer::singleShot(0, qApp, [&] {
        QObject::connect(QRZorvelForm, &TQuickRep::previewOpened, qApp, [&](TQRPreviewWindow *) {
            ++opened;
            if (opened < previews) {
                QTimer::singleShot(0, ZorvelPolForm, &TZorvelPolForm::N1Click);
            } else {
                QTimer::singleShot(0, ZorvelPolForm, [throughExitItem] {
                    if (throughExitItem)
                        ZorvelPolForm->findChild<QAction *>(u"ExitItem"_s)->trigger();
                    else
                        ZorvelPolForm->close();
                });
            }
        });
        ZorvelPolForm->N1Click();
    });
    QCOMPARE(zorvel::runZorvel(application(), key), 0);
    QVERIFY(!watchdog.fired());
    QCOMPARE(opened, previews);
}

QTEST_MAIN(StartupTest)
#include "StartupTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar on a desktop that offers a global menu bar: an X
// server of the test's own and a session bus of its own, on which the name
// com.canonical.AppMenu.Registrar is taken, as a desktop panel with a global
// menu takes it. Qt hands a menu bar over to such a panel and hides it in its
// window; the program's stays in the window, where its keys and a screen
// reader find it.
//
// Skipped (exit code 77) where no Xvfb or no dbus-daemon can start, or failed
// where every test is required.
#include "app/ProgramWindows.h"
#include "qtcompat/QtCompat.h"
#include "tests/support/PrivateX.h"
#include "tests/support/RequiredSkip.h"
#include "tests/support/SettingsRoot.h"
#include "ui/ZorvelPolForm.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenuBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr char Registrar[] = "com.canonical.AppMenu.Registrar";

} // namespace

class MenuBarXTest : public QObject
{
    Q_OBJECT
private slots:
    void menuBarStaysInTheWindow();
};

void MenuBarXTest::menuBarStaysInTheWindow()
{
    // The panel: a connection of its own holding the registrar's name.
    QDBusConnection panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"panel"_s);
    QVERIFY(panel.isConnected());
    QVERIFY(panel.registerService(QString::fromLatin1(Registrar)));
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(Registrar)));

    // A menu bar Qt is left to place goes to the panel here: the desktop is
    // the one this test means.
    {
        QMenuBar plain;
        plain.addMenu(u"Файл"_s);
        if (!plain.isNativeMenuBar())
            ZORVEL_SKIP_MISSING("this Qt hands no menu bar over to a global menu here");
    }

    const zorvel::test::SettingsRoot root;
    zorvel::prepareApplication();
    TZorvelPolForm form(root.key());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMenuBar *menu = form.menuBar();
    QVERIFY(!menu->isNativeMenuBar());
    QVERIFY(menu->isVisible());
    QVERIFY(menu->height() > 0);
    QVERIFY(!menu->actions().isEmpty());
    QDBusConnection::disconnectFromBus(u"panel"_s);
}

int main(int argc, char **argv)
{
    const zorvel::test::PrivateX x;
    if (x.display().empty())
        return zorvel::test::skipProgram("app_menu_x", "no X server could start (Xvfb)");
    const zorvel::test::PrivateServer bus(
        {"dbus-daemon", "--session", "--nofork", "--print-address={fd}"});
    if (bus.line().empty())
        return zorvel::test::skipProgram("app_menu_x", "no session bus could start (dbus-daemon)");
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.line().c_str(), 1);
    QApplication app(argc, argv);
    MenuBarXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "MenuBarXTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar on a desktop that offers a global menu bar: an X
// server of the test's own and a session bus of its own, on which the name
// com.canonical.AppMenu.Registrar is taken, as a desktop panel with a global
// menu takes it. Qt hands a menu bar over to such a panel and hides it in its
// window; the program's stays in the window, where its keys and a screen
// reader find it.
//
// Skipped (exit code 77) where no Xvfb or no dbus-daemon can start.
#include "tests/support/PrivateX.h"
#include "tests/support/SettingsRoot.h"
#include "ui/ZorvelMain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenuBar>
#include <QTest>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr char Registrar[] = "com.canonical.AppMenu.Registrar";

// A session bus daemon of the test's own, gone with the object.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            if (dup2(fds[1], STDOUT_FILENO) < 0)
                _exit(127);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return;
        }
        // The daemon prints its address, one line, once it listens.
        std::string address;
        pollfd wait {fds[0], POLLIN, 0};
        while (poll(&wait, 1, 20'000) > 0) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            address += c;
        }
        close(fds[0]);
        m_address = address;
    }
    ~PrivateSessionBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Empty where no daemon started.
    const std::string &address() const { return m_address; }

private:
    pid_t m_pid = -1;
    std::string m_address;
};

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
    QDBusConnection panel
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"panel"_s);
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
            QSKIP("this Qt hands no menu bar over to a global menu here");
    }

    const zorvel::test::SettingsRoot root;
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
    if (x.display().empty()) {
        std::fputs("app_menu_x: SKIPPED: no X server could start (Xvfb)\n", stderr);
        return 77;
    }
    const PrivateSessionBus bus;
    if (bus.address().empty()) {
        std::fputs("app_menu_x: SKIPPED: no session bus could start (dbus-daemon)\n", stderr);
        return 77;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    QApplication app(argc, argv);
    MenuBarXTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "MenuBarXTest.moc"

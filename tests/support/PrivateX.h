// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zorvel::test {

// A server of the test's own that runs beside it and, once it is ready, writes
// one line on a pipe: Xvfb its display's number (-displayfd), dbus-daemon its
// address (--print-address). Each "{fd}" in `command` is replaced by the pipe's
// descriptor. Stopped with the object.
class PrivateServer
{
public:
    explicit PrivateServer(std::vector<std::string> command, bool quiet = false)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        for (std::string &argument : command) {
            if (const auto at = argument.find("{fd}"); at != std::string::npos)
                argument.replace(at, 4, std::to_string(fds[1]));
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            if (quiet && std::freopen("/dev/null", "w", stderr) == nullptr)
                _exit(127);
            std::vector<char *> argv;
            for (std::string &argument : command)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return;
        }
        pollfd wait {fds[0], POLLIN, 0};
        while (poll(&wait, 1, 20'000) > 0) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            m_line += c;
        }
        close(fds[0]);
    }
    ~PrivateServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // What the server wrote; empty where it did not start or said nothing.
    const std::string &line() const { return m_line; }

private:
    pid_t m_pid = -1;
    std::string m_line;
};

// An X server (Xvfb) of the test's own, on a display it picks itself
// (-displayfd), so that parallel tests never collide; gone with the object.
// Its complaints about missing fonts and keymaps are not ours.
class PrivateX
{
public:
    PrivateX()
        : m_server({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten",
                    "tcp", "-noreset"},
                   true)
    {
        if (!m_server.line().empty())
            m_display = ':' + m_server.line();
    }

    // Empty where no server started.
    const std::string &display() const { return m_display; }

private:
    PrivateServer m_server;
    std::string m_display;
};

// Has this process's Qt take the xcb platform, on the DISPLAY already set, and
// libdbus no session bus where none is named: it would otherwise start one
// through the X server (dbus-launch --autolaunch), a daemon that outlives the
// test.
inline void useXcbWithoutSessionBus()
{
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorvel-test-has-no-session-bus", 0);
}

} // namespace zorvel::test

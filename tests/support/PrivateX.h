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

namespace zorvel::test {

// An X server (Xvfb) of the test's own, on a display it picks itself
// (-displayfd), so that parallel tests never collide; gone with the object.
class PrivateX
{
public:
    PrivateX()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // Its complaints about missing fonts and keymaps are not ours.
            if (std::freopen("/dev/null", "w", stderr) == nullptr)
                _exit(127);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return;
        }
        // The display's number comes on the pipe once the server listens.
        std::string number;
        pollfd wait {fds[0], POLLIN, 0};
        while (poll(&wait, 1, 20'000) > 0) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            m_display = ':' + number;
    }
    ~PrivateX()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateX(const PrivateX &) = delete;
    PrivateX &operator=(const PrivateX &) = delete;

    // Empty where no server started.
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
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

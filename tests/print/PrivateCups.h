// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A print service of the test's own: cupsd on a private socket with its
// configuration, spool and logs in a temporary folder, and one queue, "zq", that
// keeps what it is sent. The machine's CUPS and its configuration are never
// touched. CUPS_SERVER must name socketPath() before Qt first looks for
// printers.
namespace zorvel::test {

class PrivateCups
{
public:
    PrivateCups();
    // Stops the service, whatever state it was left in.
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    static QString queue() { return QStringLiteral("zq"); }
    QString socketPath() const;

    // Starts cupsd and waits until it answers; on failure says why.
    bool start(QString &why);
    // Ends cupsd: its socket stays behind with no one listening.
    void stop();
    // Freezes and thaws cupsd (SIGSTOP, SIGCONT): it takes connections and
    // answers none. Each returns once the process is in the state asked for,
    // as the kernel reports it, or says on stderr that it is not.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // True while the process is there and frozen, as the kernel reports it:
    // what a test asks to know that a stall still holds, and was not ended
    // by someone else.
    bool isFrozen() const;
    bool isRunning() const { return m_cupsd.state() == QProcess::Running; }
    qint64 processId() const { return m_cupsd.processId(); }

    // Deletes the queue (lpadmin -x); the next start() makes it again.
    bool deleteQueue();
    // Cancels every job on the queue (cancel -a).
    bool cancelAll();
    // cupsreject and cupsaccept on the queue.
    bool rejectJobs();
    bool acceptJobs();

    // The jobs the service has accepted and completed, one line each:
    // "id|title|copies|media|sides"; waits up to `waitMs` for `atLeast` of them.
    QStringList completedJobs(int atLeast = 0, int waitMs = 5000) const;
    // The jobs on the queue not yet done with (pending, held, printing), as
    // `lpstat -W not-completed` lists them: one line each, its id first
    // ("zq-3 ...").
    QStringList queueJobs() const;
    // The document of job `id` as the service keeps it.
    QString documentPath(int id) const;
    // The service's log, for a failure's message.
    QString errorLog() const;

private:
    bool runTool(const QString &tool, const QStringList &arguments,
                 QByteArray *output = nullptr) const;
    // The service's folder, made at the first need: a copy of the test
    // program that never starts a service, and may end without running its
    // destructors, leaves no folder behind.
    QTemporaryDir &dir() const;

    mutable std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    bool m_paused = false;
};

} // namespace zorvel::test

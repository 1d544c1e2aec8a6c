// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/print/PrivateCups.h"

#include "qtcompat/QtCompat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zorvel::test {

namespace {

using namespace Qt::StringLiterals;

// Runs a private cupsd for tests and controls its life. start() writes three configuration files
// into a temporary folder, launches the daemon and polls its unix socket until a connection
// succeeds. The folder is made on first use and shared by the socket path, the logs and the kept
// documents. pause() and resume() signal the process and then check /proc for the effect, and
// stop() thaws it before ending it. Job results are read from the page log, while the queue is
// switched by command line tools pointed at the private socket.
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toUtf8()) == text.toUtf8().size();
}

// True once something accepts connections on the socket.
bool answers(const QString &socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // The path must be shorter than the array: the zeroed address then supplies the ending zero
    // after the copied bytes.
    if (size_t(path.size()) >= sizeof(address.sun_path)) {
        ::close(fd);
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const bool connected
        = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// The process's state letter as the kernel reports it ('T' when stopped by a
// signal, 't' when stopped under a tracer such as strace, 'Z' once it has
// ended), or 0 where there is no such process.
char processState(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) S ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    const QtSize end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 0;
}

bool isStopped(char state)
{
    return state == 'T' || state == 't';
}

// Polls until the process is frozen, or no longer frozen, for at most 5 s.
bool waitForState(qint64 pid, bool frozen)
{
    const QDeadlineTimer deadline(5000);
    // A missing process reads as 0, which is not a stopped state. Waiting for a thaw then succeeds
    // at once, while waiting for a freeze runs to the deadline.
    while (isStopped(processState(pid)) != frozen) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

} // namespace

PrivateCups::PrivateCups() = default;

// The explicit stop gives cupsd a chance to end in order before its QProcess is destroyed. m_cupsd
// is declared after m_dir, so it is destroyed first and the folder outlives it.
PrivateCups::~PrivateCups()
{
    stop();
}

QTemporaryDir &PrivateCups::dir() const
{
    // A unix socket's path is short: the folder stays under /tmp.
    if (!m_dir)
        m_dir = std::make_unique<QTemporaryDir>(u"/tmp/zorvel-cups-XXXXXX"_s);
    return *m_dir;
}

// Asking for the path creates the folder if need be, so the path is known before start() and stays
// the same afterwards.
QString PrivateCups::socketPath() const
{
    return dir().filePath(u"cups.sock"_s);
}

bool PrivateCups::start(QString &why)
{
    const QString cupsd = QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s, u"/sbin"_s});
    if (cupsd.isEmpty()) {
        why = u"no cupsd on this machine"_s;
        return false;
    }
    if (!dir().isValid()) {
        why = u"no temporary folder"_s;
        return false;
    }
    // Creating spool/temp also creates spool, which RequestRoot names below.
    const QDir root(dir().path());
    for (const QString &sub : {u"spool/temp"_s, u"cache"_s, u"state"_s, u"log"_s, u"ppd"_s})
        root.mkpath(sub);
    // cupsd runs its helpers as lp: they must reach the spool and the folder.
    QFile::setPermissions(dir().path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    ::chmod(QFile::encodeName(root.filePath(u"spool/temp"_s)).constData(), 01777);

    const QString base = dir().path();
    // The chain ends at the first file that cannot be written. arg() replaces only numbered
    // markers such as %1, so the %j and %{...} fields of PageLogFormat reach cupsd unchanged.
    const bool written
        = writeText(root.filePath(u"cupsd.conf"_s),
                    u"Listen %1\n"
                    "Browsing Off\n"
                    "LogLevel info\n"
                    "DefaultAuthType None\n"
                    "PreserveJobFiles Yes\n"
                    "PageLogFormat \"%j|%{job-name}|%{copies}|%{media}|%{sides}\"\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                    "</Policy>\n"_s.arg(socketPath()))
        && writeText(root.filePath(u"cups-files.conf"_s),
                     u"ServerRoot %1\n"
                     "RequestRoot %1/spool\n"
                     "TempDir %1/spool/temp\n"
                     "CacheDir %1/cache\n"
                     "StateDir %1/state\n"
                     "AccessLog %1/log/access_log\n"
                     "ErrorLog %1/log/error_log\n"
                     "PageLog %1/log/page_log\n"
                     "Printcap %1/printcap\n"
                     "FileDevice Yes\n"_s.arg(base))
        // A raw queue: the service keeps the document as it was sent.
        && writeText(root.filePath(u"printers.conf"_s),
                     u"<DefaultPrinter %1>\n"
                     "Info Очередь теста\n"
                     "DeviceURI file:///dev/null\n"
                     "State Idle\n"
                     "Accepting Yes\n"
                     "Shared No\n"
                     "</DefaultPrinter>\n"_s.arg(queue()));
    if (!written) {
        why = u"cannot write the service's configuration"_s;
        return false;
    }

    // With -f cupsd stays in the foreground, so the child's process id is the daemon's own, which
    // pause() and resume() need for their signals.
    m_cupsd.setProgram(cupsd);
    m_cupsd.setArguments({u"-f"_s, u"-c"_s, root.filePath(u"cupsd.conf"_s), u"-s"_s,
                          root.filePath(u"cups-files.conf"_s)});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start();
    if (!m_cupsd.waitForStarted(5000)) {
        why = u"cupsd does not start: "_s + m_cupsd.errorString();
        return false;
    }
    // A started process is not yet listening, so readiness is judged by a real connection, tried
    // about every 20 ms.
    const QDeadlineTimer deadline(10000);
    while (!answers(socketPath())) {
        if (m_cupsd.state() != QProcess::Running || deadline.hasExpired()) {
            why = u"cupsd does not answer: "_s + QString::fromLocal8Bit(m_cupsd.readAll())
                + errorLog();
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void PrivateCups::stop()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    // A stopped process does not act on SIGTERM until it is continued, so without this the wait
    // below would run out and end in kill().
    resume();
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

void PrivateCups::pause()
{
    if (m_cupsd.state() == QProcess::Running && !m_paused) {
        ::kill(pid_t(m_cupsd.processId()), SIGSTOP);
        // Set before the wait, so that resume() still sends SIGCONT when the freeze could not be
        // confirmed in time.
        m_paused = true;
        // kill(2) returns before the signal has taken effect.
        if (!waitForState(m_cupsd.processId(), true))
            std::fprintf(stderr, "PrivateCups: cupsd %lld is not frozen after SIGSTOP\n",
                         m_cupsd.processId());
    }
}

// Acts only on a freeze made by pause(): a stop signal from elsewhere leaves m_paused false and is
// not undone here.
void PrivateCups::resume()
{
    if (m_cupsd.state() == QProcess::Running && m_paused) {
        ::kill(pid_t(m_cupsd.processId()), SIGCONT);
        m_paused = false;
        if (!waitForState(m_cupsd.processId(), false))
            std::fprintf(stderr, "PrivateCups: cupsd %lld is still frozen after SIGCONT\n",
                         m_cupsd.processId());
    }
}

bool PrivateCups::isFrozen() const
{
    // Asks the kernel and not m_paused, since the two differ once someone else stops or continues
    // the process.
    return m_cupsd.state() == QProcess::Running && isStopped(processState(m_cupsd.processId()));
}

bool PrivateCups::runTool(const QString &tool, const QStringList &arguments,
                          QByteArray *output) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"CUPS_SERVER"_s, socketPath());
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    const bool ran = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    return ran;
}

QStringList PrivateCups::queueJobs() const
{
    QByteArray listed;
    if (!runTool(u"lpstat"_s, {u"-W"_s, u"not-completed"_s, u"-o"_s, queue()}, &listed))
        return {u"(lpstat failed)"_s};
    QStringList jobs;
    for (const QByteArray &line : listed.split('\n')) {
        if (!line.trimmed().isEmpty())
            jobs << QString::fromUtf8(line.simplified());
    }
    return jobs;
}

bool PrivateCups::rejectJobs()
{
    return runTool(u"cupsreject"_s, {queue()});
}

bool PrivateCups::deleteQueue()
{
    return runTool(u"lpadmin"_s, {u"-x"_s, queue()});
}

bool PrivateCups::cancelAll()
{
    return runTool(u"cancel"_s, {u"-a"_s, queue()});
}

bool PrivateCups::acceptJobs()
{
    return runTool(u"cupsaccept"_s, {queue()});
}

QStringList PrivateCups::completedJobs(int atLeast, int waitMs) const
{
    const QDeadlineTimer deadline(waitMs);
    QStringList jobs;
    // The log is read at least once, even with a wait of 0. On timeout the result may hold fewer
    // than atLeast lines.
    do {
        // Each round reads the whole log again, so lines from the round before would otherwise
        // appear twice.
        jobs.clear();
        QFile log(dir().filePath(u"log/page_log"_s));
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : log.readAll().split('\n')) {
                // The split leaves an empty piece after the last newline, which is no job. All
                // double quotes are dropped, including those within a title.
                if (!line.trimmed().isEmpty())
                    jobs << QString::fromUtf8(line.trimmed()).remove(u'"');
            }
        }
        if (jobs.size() >= atLeast)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return jobs;
}

QString PrivateCups::documentPath(int id) const
{
    // Five digits is the least width: 7 gives d00007-001 and 123456 gives d123456-001.
    return dir().filePath(u"spool/d%1-001"_s.arg(id, 5, 10, QChar(u'0')));
}

QString PrivateCups::errorLog() const
{
    QFile log(dir().filePath(u"log/error_log"_s));
    // An unreadable log gives an empty string, so start() can append it even if cupsd ended before
    // creating one.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace zorvel::test

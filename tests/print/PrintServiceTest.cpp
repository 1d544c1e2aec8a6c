// SPDX-License-Identifier: GPL-3.0-or-later
// Printing to a real print service, cupsd of the test's own: a page is said to
// be sent only when the service has taken the job; a queue that refuses, a
// service that is gone and one that has stopped answering are told as such,
// and a stalled service never holds the windows, from the start on. A printer
// made while the service did not answer is found again once it is back. The
// program closing while a job is on its way ends cleanly. A program whose
// libcups cannot be opened says so at "Печать" and sends nothing. Through a
// stand-in for libcups, the service fails at exact moments of a print
// (killed, its connection broken, frozen): what the user is told is what the
// queue then does with the page.
#include "app/ProgramWindows.h"
#include "app/Startup.h"
#include "core/FeatureCatalogue.h"
#include "print/CupsLibrary.h"
#include "print/DetachedTask.h"
#include "print/PrintJob.h"
#include "print/Printers.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/print/FaultyCups.h"
#include "tests/print/PrivateCups.h"
#include "tests/support/PdfWords.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/WaitedPrinters.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <signal.h>
#include <thread>

using namespace zorvel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Set in the copy of this program that a test starts to see it quit: the
// process id of the parent's cupsd, which the copy freezes itself once it has
// printed a first page.
constexpr char ChildVariable[] = "ZORVEL_PRINT_TEST_CUPSD";
// Set to 1 for a copy that freezes the service before it makes its windows.
constexpr char StallFromStartVariable[] = "ZORVEL_PRINT_TEST_STALL_FROM_START";
// Set to 1 for a copy that ends just after its first print command, not its start.
constexpr char PrintedVariable[] = "ZORVEL_PRINT_TEST_PRINTED";

QAction *actionNamed(TQRPreviewWindow *window, const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1String(name));
    if (!action)
        qFatal("no action %s in the preview", name);
    return action;
}

// What the user has been told after "Печать": the status line and the
// messages in front of the preview, which are closed once read.
struct Told {
    QString status;
    QStringList messages;
    bool any() const { return !status.isEmpty() || !messages.isEmpty(); }
};

Told toldIn(TQRPreviewWindow *window)
{
    Told told;
    told.status = window->statusBar()->currentMessage();
    for (QMessageBox *box : window->findChildren<QMessageBox *>(u"pageMessage"_s)) {
        if (!box->isVisible())
            continue;
        told.messages << box->text();
        box->accept();
    }
    return told;
}

// Presses "Печать" and waits, running the event loop, until the user is told
// something or `waitMs` have passed.
Told printAndWait(TQRPreviewWindow *window, int waitMs = 15000)
{
    window->statusBar()->clearMessage();
    actionNamed(window, "actionPrint")->trigger();
    Told told;
    // What was told, or nothing once the time is up.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            told = toldIn(window);
            return told.any();
        },
        waitMs));
    return told;
}

// The calling thread's time on a processor and time spent ready to run but
// waiting for one, in nanoseconds, as the kernel counts them.
struct ThreadTimes {
    qint64 runningNs = 0;
    qint64 waitingForCpuNs = 0;

    static ThreadTimes now()
    {
        ThreadTimes times;
        QFile file(u"/proc/thread-self/schedstat"_s);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = file.readAll().simplified().split(' ');
            if (fields.size() >= 2) {
                times.runningNs = fields.at(0).toLongLong();
                times.waitingForCpuNs = fields.at(1).toLongLong();
            }
        }
        return times;
    }
};

// The event loop's longest pause while it runs: a timer that should fire
// every 10 ms notes how late it came. On a loaded machine the thread may be
// ready and wait for a processor; that time is no pause of the program's and
// is left out, so the bound holds on two busy cores. Time the thread spends
// working stays in.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = qMax(m_longest, gapMs());
            m_longestWall = qMax(m_longestWall, m_clock.elapsed());
            m_clock.restart();
            m_times = ThreadTimes::now();
        });
        m_clock.start();
        m_times = ThreadTimes::now();
        m_timer.start();
    }
    qint64 longestMs() const { return qMax(m_longest, gapMs()); }
    // The same, with the time spent waiting for a processor.
    qint64 longestWallMs() const { return qMax(m_longestWall, m_clock.elapsed()); }

private:
    qint64 gapMs() const
    {
        const qint64 waited = ThreadTimes::now().waitingForCpuNs - m_times.waitingForCpuNs;
        return qMax<qint64>(0, m_clock.nsecsElapsed() - waited) / 1000000;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    ThreadTimes m_times;
    qint64 m_longest = 0;
    qint64 m_longestWall = 0;
};

// How long the calling thread slept while `work` ran: neither working nor
// waiting for a processor, but waiting on something else.
template<typename Work> qint64 sleptMs(Work &&work)
{
    QElapsedTimer clock;
    clock.start();
    const ThreadTimes before = ThreadTimes::now();
    work();
    const ThreadTimes after = ThreadTimes::now();
    const qint64 busy
        = (after.runningNs - before.runningNs) + (after.waitingForCpuNs - before.waitingForCpuNs);
    return qMax<qint64>(0, clock.nsecsElapsed() - busy) / 1000000;
}

// How long a stall made by a test lasts at most, unless the test ends it
// itself. Far beyond the 3 s limit of a print and the milliseconds a preview
// takes to open: a slow run on a loaded machine never meets it, so a stall
// never turns into a thawed or ended service in the middle of what a test
// looks at, which the program would rightly answer otherwise.
constexpr auto StallAtMost = 30s;

// Thaws the service after `after` (or, given SIGKILL, ends it), unless told
// to stand down first: a program that waits on the stalled service in its
// window's thread then fails the test instead of hanging it.
class Thaw
{
public:
    Thaw(qint64 pid, std::chrono::milliseconds after, int signal = SIGCONT)
        : m_thread([this, pid, after, signal] {
            std::unique_lock lock(m_mutex);
            // Never 0 or less: kill(2) would reach a whole process group.
            if (pid > 0 && !m_done.wait_for(lock, after, [this] { return m_standDown; })) {
                ::kill(pid_t(pid), signal);
                m_fired = true;
            }
        })
    { }
    ~Thaw()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_standDown = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

    // The time ran out before the test stood it down.
    bool fired()
    {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_standDown = false;
    bool m_fired = false;
    std::thread m_thread;
};

// How a print waiting on a stalled service is given up.
enum class GivenUp { Limit, Cancel, Close };

// Qt's print dialog, met and closed as soon as it opens, by a timer, which
// runs inside the dialog's loop too; notes the printer each one offered.
class PrintDialogMeeter
{
public:
    explicit PrintDialogMeeter(QObject *context)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] {
            if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                m_offered << dialog->printer()->printerName();
                dialog->reject();
            }
        });
        m_timer.start();
    }
    // The printer of each dialog met, in order.
    const QStringList &offered() const { return m_offered; }

private:
    QTimer m_timer;
    QStringList m_offered;
};

// What the stand-in for libcups does to the service at the call named.
enum class Fault {
    Kill, // SIGKILL to cupsd
    Shut, // the program's connection broken both ways, cupsd left running
    Stop, // SIGSTOP to cupsd, SIGCONT once the words are read
};

// The stand-in for libcups that the program has opened (FaultyCups.cpp):
// this opens the same copy and reaches its faults.
class FaultyCups
{
public:
    FaultyCups()
        : m_library(::dlopen(ZORVEL_FAULTY_CUPS, RTLD_NOW | RTLD_LOCAL))
    {
        if (!m_library)
            return;
        m_at = reinterpret_cast<decltype(m_at)>(::dlsym(m_library, "zorvelFaultyCupsAt"));
        m_shutAt
            = reinterpret_cast<decltype(m_shutAt)>(::dlsym(m_library, "zorvelFaultyCupsShutAt"));
        m_fired = reinterpret_cast<decltype(m_fired)>(::dlsym(m_library, "zorvelFaultyCupsFired"));
    }
    ~FaultyCups()
    {
        if (m_library)
            ::dlclose(m_library);
    }
    FaultyCups(const FaultyCups &) = delete;
    FaultyCups &operator=(const FaultyCups &) = delete;

    bool isValid() const { return m_at && m_shutAt && m_fired; }
    void at(const char *call, pid_t pid, int signal) const { m_at(call, pid, signal); }
    void shutAt(const char *call) const { m_shutAt(call); }
    int fired() const { return m_fired(); }

private:
    void *m_library;
    decltype(&zorvelFaultyCupsAt) m_at = nullptr;
    decltype(&zorvelFaultyCupsShutAt) m_shutAt = nullptr;
    decltype(&zorvelFaultyCupsFired) m_fired = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(GivenUp)

class PrintServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void acceptedPrintIsSentAsTheReportsJob();
    void refusedPrintIsToldWhy_data();
    void refusedPrintIsToldWhy();
    void faultyServiceIsToldAsItIs_data();
    void faultyServiceIsToldAsItIs();
    void stalledServiceLeavesTheWindowsAlive();
    void stalledServiceNeverHoldsTheWindow_data();
    void stalledServiceNeverHoldsTheWindow();
    void printerIsFoundAgainOnceTheServiceIsBack_data();
    void printerIsFoundAgainOnceTheServiceIsBack();
    void printCommandDuringAStallOpensItsPreview();
    void secondPreviewWhileSendingOpensAtOnce();
    void cancelledPrintIsNotSent();
    void closingThePreviewWhileSendingEndsCleanly();
    void previewClosedUnderANewerOneTellsNothing();
    void printSetupNeverHoldsTheWindow_data();
    void printSetupNeverHoldsTheWindow();
    void printSetupWithTheServiceDownTellsIt();
    void quittingWhileSendingEndsCleanly_data();
    void quittingWhileSendingEndsCleanly();
    void quitWhileSending();
    void printingWithoutTheLibraryIsToldAndSendsNothing();
    void printWithoutTheLibrary();
    void endingJustAfterTheStartEndsCleanly_data();
    void endingJustAfterTheStartEndsCleanly();
    void endJustAfterTheStart();

private:
    bool isChild() const { return qEnvironmentVariableIsSet(ChildVariable); }

    zorvel::test::PrivateCups m_cups;
    QString m_noService;
};

void PrintServiceTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // libcups as the program sees it, with a test's faults at the moments it
    // names; a copy that tries the program without the library names its own.
    useCupsLibraryFile(ZORVEL_FAULTY_CUPS);
    if (isChild()) {
        // The parent's service, already frozen.
        PrintJob::setTimeout(60s);
        return;
    }
    // Before Qt first looks for printers, which it does once.
    qputenv("CUPS_SERVER", QFile::encodeName(m_cups.socketPath()));
    if (!m_cups.start(m_noService))
        return;
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(m_cups.queue()),
             qPrintable(QPrinterInfo::availablePrinterNames().join(u", "_s)));
    PrintJob::setTimeout(3s);
}

void PrintServiceTest::init()
{
    const QByteArray function = QTest::currentTestFunction();
    const bool inCopy = function == "quitWhileSending" || function == "endJustAfterTheStart"
        || function == "printWithoutTheLibrary";
    if (isChild() != inCopy)
        QSKIP("runs only in, or only outside, the copy a test starts");
    if (isChild())
        return;
    if (!m_noService.isEmpty())
        QSKIP(qPrintable(u"no print service of our own: "_s + m_noService));
    // Each test finds the service running and its queue taking jobs.
    m_cups.resume();
    QString why;
    if (!m_cups.isRunning())
        QVERIFY2(m_cups.start(why), qPrintable(why));
    QVERIFY(m_cups.acceptJobs());
}

void PrintServiceTest::cleanupTestCase()
{
    m_cups.stop();
}

void PrintServiceTest::acceptedPrintIsSentAsTheReportsJob()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    windows.mark(tagOf(1, OptionMale));
    const int jobsBefore = int(m_cups.completedJobs().size());
    // Two copies chosen in the print set-up.
    zorvel::test::waitForPrinter(windows.report().printers())->setCopyCount(2);

    Told told;
    windows.onPreview([&](TQRPreviewWindow *window) { told = printAndWait(window); });
    windows.print();

    QCOMPARE(told.messages, QStringList());
    QCOMPARE(told.status, u"Страница отправлена на печать."_s);
    const QStringList jobs = m_cups.completedJobs(jobsBefore + 1);
    QCOMPARE(jobs.size(), jobsBefore + 1);
    // id|title|copies|media|sides
    const QStringList job = jobs.last().split(u'|');
    QCOMPARE(job.size(), 5);
    QCOMPARE(job.mid(1), (QStringList {u"Зорвел"_s, u"2"_s, u"Letter"_s, u"one-sided"_s}));

    // The service holds the very page: Letter, titled, the mark on it.
    zorvel::test::PdfPage page;
    QString error;
    QVERIFY2(zorvel::test::readPdfWords(m_cups.documentPath(job.first().toInt()), page, error),
             qPrintable(error));
    QCOMPARE(page.title, u"Зорвел"_s);
    QVERIFY(qAbs(page.sizeMm.width() - 215.9) < 0.5 && qAbs(page.sizeMm.height() - 279.4) < 0.5);
    QVERIFY(!zorvel::test::findText(page, u"Не выражены"_s, 44.45).isNull());
}

void PrintServiceTest::refusedPrintIsToldWhy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("queue rejects jobs") << u"reject"_s << u"Принтер «zq» не принимает задания."_s;
    QTest::newRow("service gone after a print") << u"gone"_s << u"Служба печати не отвечает."_s;
    QTest::newRow("queue deleted after a print")
        << u"deleted"_s << u"Принтер «zq» не найден в службе печати."_s;
}

void PrintServiceTest::refusedPrintIsToldWhy()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    // A deleted queue is made again by the next start, which the next
    // test's init() does.
    const auto restore = qScopeGuard([&] {
        if (fault == u"deleted"_s)
            m_cups.stop();
    });

    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    Told first, refused;
    windows.onPreview([&](TQRPreviewWindow *window) {
        first = printAndWait(window);
        if (fault == u"reject"_s)
            QVERIFY(m_cups.rejectJobs());
        else if (fault == u"deleted"_s)
            QVERIFY(m_cups.deleteQueue());
        else
            m_cups.stop();
        refused = printAndWait(window);
    });
    const int jobsBefore = int(m_cups.completedJobs(0, 0).size());
    windows.print();

    QCOMPARE(first.status, u"Страница отправлена на печать."_s);
    qInfo() << "told:" << refused.status << refused.messages;
    QCOMPARE(refused.status, QString());
    QCOMPARE(refused.messages.size(), 1);
    QVERIFY2(refused.messages.first().startsWith(told), qPrintable(refused.messages.first()));
    QVERIFY(refused.messages.first().endsWith(u"Страница не отправлена на печать."_s));
    // The first page only reached the service.
    QCOMPARE(m_cups.completedJobs(0, 500).size(), qsizetype(jobsBefore + 1));
}

void PrintServiceTest::faultyServiceIsToldAsItIs_data()
{
    QTest::addColumn<QByteArray>("call");
    QTest::addColumn<Fault>("fault");
    // How a print during a stall is given up: the limit, "Отменить", or
    // the preview closed (nothing is told then).
    QTest::addColumn<GivenUp>("givenUp");
    QTest::addColumn<QString>("told");
    // Whether the page may print: where it may, no job is left waiting once
    // the service is back; where not, nothing prints.
    QTest::addColumn<bool>("mayPrint");
    const QString notSent = u"Служба печати не отвечает. Страница не отправлена на печать."_s;
    // The job made, its document not yet begun: the service never had it.
    QTest::newRow("killed after Create-Job")
        << QByteArray("cupsStartDocument") << Fault::Kill << GivenUp::Limit << notSent << false;
    // The document uploaded, the answer not yet read: libcups still holds
    // the last success, and the service may or may not have kept the job.
    QTest::newRow("killed at finish")
        << QByteArray("cupsFinishDocument") << Fault::Kill << GivenUp::Limit
        << PrintJob::text(PrintJob::Notice::Unconfirmed) << false;
    // The service, still there, holds the job without its document, which
    // would wait in the queue until the service gave up on it: asked on a
    // fresh connection, it is cancelled there.
    QTest::newRow("connection broken at finish")
        << QByteArray("cupsFinishDocument") << Fault::Shut << GivenUp::Limit << notSent << false;
    // The page whole in a connection the service will read once it wakes:
    // it may print before the program's cancel reaches the service.
    QTest::newRow("stalled at finish past the limit")
        << QByteArray("cupsFinishDocument") << Fault::Stop << GivenUp::Limit
        << PrintJob::text(PrintJob::Notice::NoAnswerInTimeHandedOver) << true;
    QTest::newRow("stalled at finish, cancelled")
        << QByteArray("cupsFinishDocument") << Fault::Stop << GivenUp::Cancel
        << PrintJob::text(PrintJob::Notice::CancelledHandedOver) << true;
    QTest::newRow("stalled at finish, preview closed")
        << QByteArray("cupsFinishDocument") << Fault::Stop << GivenUp::Close << QString() << true;
    // No job made, nothing of the page sent: nothing prints.
    QTest::newRow("stalled at Create-Job past the limit")
        << QByteArray("cupsCreateJob") << Fault::Stop << GivenUp::Limit
        << PrintJob::text(PrintJob::Notice::NoAnswerInTime) << false;
}

void PrintServiceTest::faultyServiceIsToldAsItIs()
{
    QFETCH(QByteArray, call);
    QFETCH(Fault, fault);
    QFETCH(GivenUp, givenUp);
    QFETCH(QString, told);
    QFETCH(bool, mayPrint);
    const FaultyCups faulty;
    QVERIFY(faulty.isValid());
    const int firedBefore = faulty.fired();

    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    const qsizetype jobsBefore = m_cups.completedJobs(0, 0).size();
    const qint64 cupsd = m_cups.processId();
    Told result;
    windows.onPreview([&](TQRPreviewWindow *window) {
        // Made before the fault: the printers are the service's.
        QVERIFY(zorvel::test::waitForPrinter(windows.report().printers()));
        if (fault == Fault::Shut)
            faulty.shutAt(call.constData());
        else
            faulty.at(call.constData(), pid_t(cupsd), fault == Fault::Kill ? SIGKILL : SIGSTOP);
        // Should the test fail on its way, a frozen service wakes up all the same.
        const Thaw thaw(fault == Fault::Stop ? cupsd : 0, StallAtMost);
        if (givenUp == GivenUp::Limit) {
            result = printAndWait(window);
        } else {
            window->statusBar()->clearMessage();
            actionNamed(window, "actionPrint")->trigger();
            auto *cancel = window->findChild<QAbstractButton *>(u"cancelPrint"_s);
            QVERIFY(cancel);
            QVERIFY(QTest::qWaitFor([&] {
                return faulty.fired() > firedBefore && window->isPrinting() && cancel->isVisible();
            }));
            if (givenUp == GivenUp::Cancel) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                result = toldIn(window);
            } else {
                window->close();
            }
        }
        faulty.at("", 0, 0);
        if (fault == Fault::Stop)
            ::kill(pid_t(cupsd), SIGCONT);
    });
    windows.print();

    QCOMPARE(faulty.fired(), firedBefore + 1);
    // A failure comes in a message, a cancel in the status line; a closed
    // preview tells nothing.
    QCOMPARE(givenUp == GivenUp::Cancel ? result.status : result.messages.value(0), told);
    if (fault == Fault::Kill) {
        m_cups.stop();
        QString why;
        QVERIFY2(m_cups.start(why), qPrintable(why));
    }
    if (mayPrint) {
        // The service, awake, prints the page or takes the program's cancel
        // first; either way no job is left waiting.
        QVERIFY2(QTest::qWaitFor([&] { return m_cups.queueJobs().isEmpty(); }, 20000),
                 qPrintable(m_cups.queueJobs().join(u"; "_s)));
        qInfo("pages printed: %d",
              int(m_cups.completedJobs(int(jobsBefore + 1), 1000).size() - jobsBefore));
        return;
    }
    QCOMPARE(m_cups.completedJobs(int(jobsBefore + 1), 3000).size(), jobsBefore);
    if (call == "cupsCreateJob") {
        // The job the service makes from the request it reads on waking,
        // whose answer no one reads, waits without a document until the
        // service gives up on it.
        QVERIFY(m_cups.cancelAll());
    } else {
        QCOMPARE(m_cups.queueJobs(), QStringList());
    }
}

void PrintServiceTest::stalledServiceLeavesTheWindowsAlive()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    Told first, stalled;
    qint64 pressMs = -1, longestMs = -1, waitedMs = -1;
    bool progressShown = false, cancelOffered = false, markTaken = false, zoomTaken = false;
    bool progressGone = false;
    QString progressText;

    windows.onPreview([&](TQRPreviewWindow *window) {
        first = printAndWait(window);
        m_cups.pause();
        const Thaw thaw(m_cups.processId(), StallAtMost);
        const Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        window->statusBar()->clearMessage();
        actionNamed(window, "actionPrint")->trigger();
        pressMs = clock.elapsed();

        // While the job waits: the preview says so and offers to cancel, ...
        QTest::qWait(300);
        if (auto *progress = window->findChild<QWidget *>(u"printProgress"_s)) {
            progressShown = progress->isVisible();
            if (auto *label = progress->findChild<QLabel *>())
                progressText = label->text();
            auto *cancel = progress->findChild<QAbstractButton *>(u"cancelPrint"_s);
            cancelOffered = cancel && cancel->isVisible() && cancel->text() == u"Отменить"_s;
        }
        // ... the main window takes marks ...
        const QString koef = windows.koefText();
        windows.mark(tagOf(2, OptionMale));
        markTaken = windows.koefText() != koef;
        // ... and the preview its zoom.
        actionNamed(window, "actionZoom100")->trigger();
        zoomTaken = qFuzzyCompare(window->previewWidget()->zoomFactor(), 1.0);

        static_cast<void>(QTest::qWaitFor(
            [&] {
                stalled = toldIn(window);
                return stalled.any();
            },
            15000));
        waitedMs = clock.elapsed();
        longestMs = heartbeat.longestMs();
        auto *progress = window->findChild<QWidget *>(u"printProgress"_s);
        progressGone = progress && !progress->isVisible();
        m_cups.resume();
    });
    windows.print();

    qInfo("pressing \"Печать\" took %lld ms; the event loop's longest pause %lld ms; "
          "told after %lld ms: %s",
          pressMs, longestMs, waitedMs,
          qPrintable((stalled.messages + QStringList {stalled.status}).join(u" | "_s)));
    QCOMPARE(first.status, u"Страница отправлена на печать."_s);
    QVERIFY2(longestMs < 1000, qPrintable(u"the windows froze for %1 ms"_s.arg(longestMs)));
    QVERIFY(progressShown);
    QCOMPARE(progressText, u"Отправка на печать…"_s);
    QVERIFY(cancelOffered);
    QVERIFY(markTaken);
    QVERIFY(zoomTaken);
    // Given up after the bounded wait, and said so.
    QCOMPARE(stalled.messages.size(), 1);
    QVERIFY2(stalled.messages.first().startsWith(u"Служба печати не отвечает"_s),
             qPrintable(stalled.messages.first()));
    QVERIFY(waitedMs >= 2500);
    QVERIFY(progressGone);
}

void PrintServiceTest::stalledServiceNeverHoldsTheWindow_data()
{
    // Where the service stalls: 0 as the program starts, 1 with the first
    // preview open, before its first "Печать", 3 with two previews open, as
    // the third opens.
    QTest::addColumn<int>("stallAt");
    QTest::newRow("before the first preview") << 0;
    QTest::newRow("before the first Печать") << 1;
    QTest::newRow("during a third preview") << 3;
}

void PrintServiceTest::stalledServiceNeverHoldsTheWindow()
{
    // Nothing the user does during a stall waits on the service in the
    // window's thread: not the start, not a preview opening, not "Печать",
    // whether the printer has been made before the stall or not. "Печать"
    // is given up at the limit, and said so.
    QFETCH(int, stallAt);
    zorvel::test::SettingsRoot root;
    std::unique_ptr<Thaw> thaw;
    std::unique_ptr<Heartbeat> heartbeat;
    const auto stall = [&] {
        m_cups.pause();
        thaw = std::make_unique<Thaw>(m_cups.processId(), StallAtMost);
    };
    if (stallAt == 0)
        stall();
    // The start is the program's own work: what counts there is that it
    // waits on nothing.
    std::unique_ptr<zorvel::test::ProgramWindows> windows;
    const qint64 startSleptMs
        = sleptMs([&] { windows = std::make_unique<zorvel::test::ProgramWindows>(root.key()); });
    if (stallAt == 0)
        heartbeat = std::make_unique<Heartbeat>();

    int opened = 0;
    Told told;
    qint64 longestMs = -1, longestWallMs = -1;
    std::function<void(TQRPreviewWindow *)> onPreview = [&](TQRPreviewWindow *window) {
        ++opened;
        if (opened == 1 && stallAt == 1) {
            stall();
            heartbeat = std::make_unique<Heartbeat>();
        }
        if (opened < 3 && stallAt == 3) {
            // A preview opens on top of this one; the third opens stalled.
            if (opened == 2) {
                stall();
                heartbeat = std::make_unique<Heartbeat>();
            }
            windows->onPreview(onPreview);
            windows->print();
            return;
        }
        told = printAndWait(window);
        longestMs = heartbeat->longestMs();
        longestWallMs = heartbeat->longestWallMs();
    };
    windows->onPreview(onPreview);
    windows->print();
    m_cups.resume();

    qInfo("stalled %s: the start slept %lld ms; the event loop's longest pause %lld ms "
          "(%lld ms with waits for a processor); told: %s",
          QTest::currentDataTag(), startSleptMs, longestMs, longestWallMs,
          qPrintable((told.messages + QStringList {told.status}).join(u" | "_s)));
    QCOMPARE(opened, stallAt == 3 ? 3 : 1);
    QVERIFY2(startSleptMs < 200, qPrintable(u"the start waited %1 ms"_s.arg(startSleptMs)));
    QVERIFY2(longestMs >= 0 && longestMs < 200,
             qPrintable(u"the window did not answer for %1 ms"_s.arg(longestMs)));
    QCOMPARE(told.messages.size(), 1);
    QVERIFY2(told.messages.first().startsWith(u"Служба печати не отвечает: за 3 с"_s),
             qPrintable(told.messages.first()));
}

void PrintServiceTest::printerIsFoundAgainOnceTheServiceIsBack_data()
{
    // A stalled service is ended as a restart ends it: nothing it held is
    // answered. A stopped one refuses every connection. Either way the
    // program's printer is made while the service does not answer, so it
    // has no queue; two copies chosen on it, as the print set-up may, go
    // with the printer found in its place.
    QTest::addColumn<bool>("stall");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("toldMeanwhile");
    QTest::newRow("restarted after a stall") << true << 1 << u"Служба печати не отвечает: за 3 с"_s;
    QTest::newRow("started after a stop")
        << false << 2 << u"Служба печати не отвечает. Страница не отправлена на печать."_s;
}

void PrintServiceTest::printerIsFoundAgainOnceTheServiceIsBack()
{
    // The next "Печать" after the service is back reaches the queue, without
    // a restart of the program.
    QFETCH(bool, stall);
    QFETCH(int, copies);
    QFETCH(QString, toldMeanwhile);
    if (stall)
        m_cups.pause();
    else
        m_cups.stop();
    zorvel::test::SettingsRoot root;
    Told meanwhile, back;
    qint64 longestMs = -1;
    int jobsBefore = -1;
    bool stallHeld = true;
    {
        std::optional<Thaw> thaw;
        if (stall)
            thaw.emplace(m_cups.processId(), StallAtMost, SIGKILL);
        zorvel::test::ProgramWindows windows(root.key());
        windows.onPreview([&](TQRPreviewWindow *window) {
            if (copies != 1) {
                // The printer the print command had made, with no queue.
                Printers &printers = windows.report().printers();
                QTRY_VERIFY_WITH_TIMEOUT(printers.current(), 10000);
                QVERIFY(!Printers::reachesPrinter(*printers.current()));
                printers.current()->setCopyCount(copies);
            }
            const Heartbeat heartbeat;
            meanwhile = printAndWait(window);
            longestMs = heartbeat.longestMs();
            // What was told came from a service that stayed frozen all along:
            // one ended meanwhile refuses connections, which the program
            // tells as a service that does not answer, not the limit.
            if (stall)
                stallHeld = !thaw->fired() && m_cups.isFrozen();
            // The restart is the test's own from here: the guard stands down
            // first, so that it never ends the service started next.
            thaw.reset();

            m_cups.stop();
            jobsBefore = int(m_cups.completedJobs(0, 0).size());
            QString why;
            QVERIFY2(m_cups.start(why), qPrintable(why));
            back = printAndWait(window);
        });
        windows.print();
    }

    qInfo("meanwhile: %s (the event loop's longest pause %lld ms); back: %s",
          qPrintable((meanwhile.messages + QStringList {meanwhile.status}).join(u" | "_s)),
          longestMs, qPrintable((back.messages + QStringList {back.status}).join(u" | "_s)));
    QVERIFY2(stallHeld, "the service did not stay frozen until the limit was told");
    QCOMPARE(meanwhile.messages.size(), 1);
    QVERIFY2(meanwhile.messages.first().startsWith(toldMeanwhile),
             qPrintable(meanwhile.messages.first()));
    QVERIFY2(longestMs < 200, qPrintable(u"the window did not answer for %1 ms"_s.arg(longestMs)));
    QCOMPARE(back.messages, QStringList());
    QCOMPARE(back.status, u"Страница отправлена на печать."_s);
    const QStringList jobs = m_cups.completedJobs(jobsBefore + 1);
    QCOMPARE(jobs.size(), qsizetype(jobsBefore + 1));
    // id|title|copies|media|sides
    QCOMPARE(jobs.last().split(u'|').value(2), QString::number(copies));
}

void PrintServiceTest::printCommandDuringAStallOpensItsPreview()
{
    // A preview asks the print service nothing: the expert who printed
    // before the service stalled previews again at once.
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    Told first;
    windows.onPreview([&](TQRPreviewWindow *window) { first = printAndWait(window); });
    windows.print();
    QCOMPARE(first.status, u"Страница отправлена на печать."_s);

    m_cups.pause();
    const Thaw thaw(m_cups.processId(), StallAtMost);
    const Heartbeat heartbeat;
    bool shown = false;
    windows.onPreview([&](TQRPreviewWindow *window) { shown = window->isVisible(); });
    windows.print();
    const qint64 longestMs = heartbeat.longestMs();
    m_cups.resume();
    qInfo("a print command on a stalled service: the event loop's longest pause %lld ms",
          longestMs);
    QVERIFY(shown);
    QCOMPARE(windows.previews(), 2);
    QVERIFY2(longestMs < 1000, qPrintable(u"the windows froze for %1 ms"_s.arg(longestMs)));
}

void PrintServiceTest::secondPreviewWhileSendingOpensAtOnce()
{
    // With a page on its way to the stalled service, the expert prints again
    // from the main window: the second preview opens, and the first is told
    // its outcome in time.
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    Told first, stalled;
    qint64 longestMs = -1;
    int previewsWhileSending = 0;
    windows.onPreview([&](TQRPreviewWindow *window) {
        first = printAndWait(window);
        // The spare screen printer, made meanwhile, is at hand.
        QVERIFY(QTest::qWaitFor([&] { return windows.report().printers().hasScreenPrinter(); }));
        m_cups.pause();
        const Thaw thaw(m_cups.processId(), StallAtMost);
        const Heartbeat heartbeat;
        actionNamed(window, "actionPrint")->trigger();
        windows.print();
        previewsWhileSending = windows.previews();
        static_cast<void>(QTest::qWaitFor(
            [&] {
                stalled = toldIn(window);
                return stalled.any();
            },
            15000));
        longestMs = heartbeat.longestMs();
        m_cups.resume();
    });
    windows.print();

    qInfo("a second preview while sending: the event loop's longest pause %lld ms", longestMs);
    QCOMPARE(first.status, u"Страница отправлена на печать."_s);
    QCOMPARE(previewsWhileSending, 2);
    QVERIFY2(longestMs < 1000, qPrintable(u"the windows froze for %1 ms"_s.arg(longestMs)));
    QCOMPARE(stalled.messages.size(), 1);
    QVERIFY(stalled.messages.first().startsWith(u"Служба печати не отвечает"_s));
}

void PrintServiceTest::cancelledPrintIsNotSent()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    Told first, told;
    bool progressGone = false;
    const qsizetype jobsBefore = m_cups.completedJobs(0, 0).size();
    windows.onPreview([&](TQRPreviewWindow *window) {
        first = printAndWait(window);
        QCOMPARE(m_cups.completedJobs(int(jobsBefore + 1)).size(), jobsBefore + 1);
        m_cups.pause();
        const Thaw thaw(m_cups.processId(), StallAtMost);
        window->statusBar()->clearMessage();
        actionNamed(window, "actionPrint")->trigger();
        auto *cancel = window->findChild<QAbstractButton *>(u"cancelPrint"_s);
        QVERIFY(cancel);
        // On its way to the stalled service.
        QVERIFY(QTest::qWaitFor([&] { return window->isPrinting() && cancel->isVisible(); }));
        QTest::mouseClick(cancel, Qt::LeftButton);
        told = toldIn(window);
        auto *progress = window->findChild<QWidget *>(u"printProgress"_s);
        progressGone = progress && !progress->isVisible();
        m_cups.resume();
    });
    windows.print();

    QCOMPARE(first.status, u"Страница отправлена на печать."_s);
    QCOMPARE(told.messages, QStringList());
    QCOMPARE(told.status, u"Печать отменена: страница не отправлена на принтер."_s);
    QVERIFY(progressGone);
    // The service, back, prints nothing of it: only the first page came out.
    QCOMPARE(m_cups.completedJobs(int(jobsBefore + 2), 3000).size(), jobsBefore + 1);
}

void PrintServiceTest::closingThePreviewWhileSendingEndsCleanly()
{
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    qint64 closeMs = -1;
    windows.onPreview([&](TQRPreviewWindow *window) {
        printAndWait(window);
        m_cups.pause();
        actionNamed(window, "actionPrint")->trigger();
        QTest::qWait(100);
        QElapsedTimer clock;
        clock.start();
        window->close();
        closeMs = clock.elapsed();
    });
    {
        const Thaw thaw(m_cups.processId(), StallAtMost);
        windows.print();
    }
    QCOMPARE(windows.previews(), 1);
    // The program goes on: a print after the service is back is sent.
    m_cups.resume();
    Told told;
    windows.onPreview([&](TQRPreviewWindow *window) { told = printAndWait(window); });
    windows.print();
    qInfo("closing the preview took %lld ms", closeMs);
    QCOMPARE(told.status, u"Страница отправлена на печать."_s);
    QVERIFY2(closeMs < 2000, qPrintable(QString::number(closeMs)));
}

void PrintServiceTest::previewClosedUnderANewerOneTellsNothing()
{
    // A page on its way to the stalled service, the expert prints again from
    // the main window and closes the first preview under the second: it is
    // gone for him at once, its print let go; nothing of it is told, and
    // nothing of it prints once the service is back.
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    const qsizetype jobsBefore = m_cups.completedJobs(0, 0).size();
    Told first, toldAfter;
    bool wasPrinting = false, stillPrinting = true, secondShown = false;
    windows.onPreview([&](TQRPreviewWindow *older) {
        first = printAndWait(older);
        QCOMPARE(m_cups.completedJobs(int(jobsBefore + 1)).size(), jobsBefore + 1);
        m_cups.pause();
        const Thaw thaw(m_cups.processId(), StallAtMost);
        older->statusBar()->clearMessage();
        actionNamed(older, "actionPrint")->trigger();
        wasPrinting = older->isPrinting();
        windows.onPreview([&](TQRPreviewWindow *newer) {
            secondShown = newer->isVisible();
            older->close();
            stillPrinting = older->isPrinting();
            m_cups.resume();
            // Past the limit, when the print would have told its outcome.
            QTest::qWait(int(PrintJob::timeout().count()) + 500);
            toldAfter = toldIn(older);
            newer->close();
        });
        windows.print();
    });
    windows.print();

    QCOMPARE(first.status, u"Страница отправлена на печать."_s);
    QVERIFY(wasPrinting);
    QVERIFY(secondShown);
    QVERIFY(!stillPrinting);
    QCOMPARE(toldAfter.messages, QStringList());
    QCOMPARE(toldAfter.status, QString());
    QCOMPARE(m_cups.completedJobs(int(jobsBefore + 2), 3000).size(), jobsBefore + 1);
}

void PrintServiceTest::printSetupNeverHoldsTheWindow_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("Отменить pressed") << true;
    QTest::newRow("the limit reached") << false;
}

void PrintServiceTest::printSetupNeverHoldsTheWindow()
{
    // The service stalls before "Настройка печати…" is pressed: the window
    // goes on answering while the service is asked, and the dialog, which
    // would list the printers in the window's thread, never opens on it.
    QFETCH(bool, cancelled);
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    qint64 longestMs = -1;
    bool waiting = false, dialogMet = false, gone = false, reopened = false;
    QString waitingText;
    Told told;
    windows.onPreview([&](TQRPreviewWindow *window) {
        const PrintDialogMeeter meet(window);
        QVERIFY(QTest::qWaitFor([&] { return windows.report().printers().current(); }));
        m_cups.pause();
        {
            const Thaw thaw(m_cups.processId(), StallAtMost);
            const Heartbeat heartbeat;
            actionNamed(window, "actionPrintSetup")->trigger();
            auto *progress = window->findChild<QWidget *>(u"printProgress"_s);
            QVERIFY(progress);
            waiting = progress->isVisible();
            if (auto *text = progress->findChild<QLabel *>(u"printProgressText"_s))
                waitingText = text->text();
            if (cancelled) {
                QTest::qWait(500);
                QTest::mouseClick(progress->findChild<QAbstractButton *>(u"cancelPrint"_s),
                                  Qt::LeftButton);
            } else {
                static_cast<void>(QTest::qWaitFor([&] { return !progress->isVisible(); }, 15000));
            }
            told = toldIn(window);
            gone = !progress->isVisible();
            longestMs = heartbeat.longestMs();
        }
        dialogMet = !meet.offered().isEmpty();
        m_cups.resume();
        // With the service back the dialog opens.
        actionNamed(window, "actionPrintSetup")->trigger();
        reopened = QTest::qWaitFor([&] { return meet.offered().size() > int(dialogMet); }, 15000);
    });
    windows.print();

    qInfo("print set-up on a stalled service: the event loop's longest pause %lld ms; told %s",
          longestMs, qPrintable((told.messages + QStringList {told.status}).join(u" | "_s)));
    QVERIFY(waiting);
    QCOMPARE(waitingText, u"Поиск принтеров…"_s);
    QVERIFY2(longestMs < 200, qPrintable(u"the window froze for %1 ms"_s.arg(longestMs)));
    QVERIFY(!dialogMet);
    QVERIFY(gone);
    if (cancelled) {
        QCOMPARE(told.messages, QStringList());
        QCOMPARE(told.status, u"Настройка печати отменена."_s);
    } else {
        QCOMPARE(told.messages,
                 QStringList {u"Служба печати не отвечает: за 3 с она не назвала принтеры. "
                              u"Настройка печати не открыта."_s});
    }
    QVERIFY(reopened);
}

void PrintServiceTest::printSetupWithTheServiceDownTellsIt()
{
    // The service is down from before the first print command: no queue is
    // found, and the dialog, which would then offer only a file, stays shut.
    // Once the service is back it opens with the queue.
    m_cups.stop();
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    QStringList offered;
    bool metWhileDown = false;
    Told told;
    windows.onPreview([&](TQRPreviewWindow *window) {
        const PrintDialogMeeter meet(window);
        actionNamed(window, "actionPrintSetup")->trigger();
        QVERIFY(QTest::qWaitFor(
            [&] {
                told = toldIn(window);
                return told.any() || !meet.offered().isEmpty();
            },
            15000));
        metWhileDown = !meet.offered().isEmpty();
        QString why;
        QVERIFY2(m_cups.start(why), qPrintable(why));
        actionNamed(window, "actionPrintSetup")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !meet.offered().isEmpty(); }, 15000));
        offered = meet.offered();
    });
    windows.print();

    QVERIFY(!metWhileDown);
    QCOMPARE(told.messages,
             QStringList {u"Служба печати не отвечает. Настройка печати не открыта."_s});
    QCOMPARE(offered, QStringList {m_cups.queue()});
}

void PrintServiceTest::quittingWhileSendingEndsCleanly_data()
{
    QTest::addColumn<bool>("stallFromStart");
    QTest::newRow("the page on its way") << false;
    QTest::newRow("the printer still looked for") << true;
}

void PrintServiceTest::quittingWhileSendingEndsCleanly()
{
    // The copy quits with a job waiting on the frozen service; it must end
    // with status 0, without waiting for the service, and, in the sanitizer
    // build, with no report.
    QFETCH(bool, stallFromStart);
    Thaw thaw(m_cups.processId(), 20s);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QString::number(m_cups.processId()));
    environment.insert(QString::fromLatin1(StallFromStartVariable),
                       stallFromStart ? u"1"_s : u"0"_s);
    environment.insert(u"CUPS_SERVER"_s, m_cups.socketPath());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"quitWhileSending"_s});
    QVERIFY(child.waitForFinished(30000));
    const bool thawed = thaw.fired();
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Frozen by the copy: thawed here.
    m_cups.pause();
    m_cups.resume();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    for (const QString &report : {u"AddressSanitizer"_s, u"LeakSanitizer"_s, u"runtime error"_s})
        QVERIFY2(!output.contains(report), qPrintable(output));
    QVERIFY2(output.contains(u"PASS   : PrintServiceTest::quitWhileSending()"_s),
             qPrintable(output));
    QVERIFY2(!thawed, "the copy waited for the service to be thawed");
}

void PrintServiceTest::quitWhileSending()
{
    // In the copy: the user prints and, the job still on its way, closes the
    // program. Frozen from the start, the service has not even answered
    // which printers there are.
    const bool stallFromStart = qEnvironmentVariableIntValue(StallFromStartVariable) == 1;
    const auto freeze = [] { ::kill(pid_t(qEnvironmentVariableIntValue(ChildVariable)), SIGSTOP); };
    if (stallFromStart)
        freeze();
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    bool sending = false;
    Told first;
    windows.onPreview([&](TQRPreviewWindow *window) {
        if (!stallFromStart) {
            first = printAndWait(window);
            freeze();
        }
        actionNamed(window, "actionPrint")->trigger();
        auto *progress = window->findChild<QWidget *>(u"printProgress"_s);
        sending = progress && progress->isVisible();
        QCoreApplication::quit();
    });
    windows.print();
    if (!stallFromStart)
        QCOMPARE(first.status, u"Страница отправлена на печать."_s);
    QVERIFY(sending);
}

void PrintServiceTest::printingWithoutTheLibraryIsToldAndSendsNothing()
{
    // libcups is opened at the first print: a copy whose libcups cannot be
    // opened tells the user so and sends nothing, and goes on.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QString::number(m_cups.processId()));
    environment.insert(u"CUPS_SERVER"_s, m_cups.socketPath());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const int jobsBefore = int(m_cups.completedJobs(0, 0).size());
    child.start(QCoreApplication::applicationFilePath(), {u"printWithoutTheLibrary"_s});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(u"PASS   : PrintServiceTest::printWithoutTheLibrary()"_s),
             qPrintable(output));
    QCOMPARE(m_cups.completedJobs(0, 500).size(), qsizetype(jobsBefore));
}

void PrintServiceTest::printWithoutTheLibrary()
{
    // In the copy, whose service answers: Qt's print support finds the queue
    // through libcups of its own, while the program's libcups is a file that
    // does not exist.
    useCupsLibraryFile("libzorvel-no-such-cups.so.2");
    zorvel::test::SettingsRoot root;
    zorvel::test::ProgramWindows windows(root.key());
    Told first, second;
    QString printer;
    windows.onPreview([&](TQRPreviewWindow *window) {
        first = printAndWait(window);
        printer = windows.report().printers().current()->printerName();
        second = printAndWait(window);
    });
    windows.print();

    qInfo() << "told:" << first.messages;
    QCOMPARE(printer, zorvel::test::PrivateCups::queue());
    QCOMPARE(first.status, QString());
    QCOMPARE(first.messages.size(), 1);
    QVERIFY2(first.messages.first().startsWith(
                 u"Печать недоступна: библиотека «libzorvel-no-such-cups.so.2» не загружается ("_s),
             qPrintable(first.messages.first()));
    QVERIFY(first.messages.first().endsWith(u"). Страница не отправлена на печать."_s));
    QCOMPARE(second.messages, first.messages);
}

void PrintServiceTest::endingJustAfterTheStartEndsCleanly_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("the start alone") << false;
    QTest::newRow("the first print command") << true;
}

void PrintServiceTest::endingJustAfterTheStartEndsCleanly()
{
    // A run that ends at once has no printer to wait for, and its end waits
    // for none. One that ends just after its first print command, with a
    // service that answers, ends while the report's printers are still being
    // made: the program's end must wait for them, or its exit code tears
    // Qt's printer support down under them (a crash in most runs before it
    // did).
    QFETCH(bool, printed);
    for (int run = 1; run <= 10; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), QString::number(m_cups.processId()));
        environment.insert(QString::fromLatin1(PrintedVariable), printed ? u"1"_s : u"0"_s);
        environment.insert(u"CUPS_SERVER"_s, m_cups.socketPath());
        // The copy ends with its application object still there, whose
        // fonts the leak checker would count: what is looked for here is a
        // crash, which the sanitizers still report.
        const QString asan = environment.value(u"ASAN_OPTIONS"_s);
        environment.insert(u"ASAN_OPTIONS"_s,
                           (asan.isEmpty() ? QString() : asan + u":"_s) + u"detect_leaks=0"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"endJustAfterTheStart"_s});
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(u"run %1: %2"_s.arg(run).arg(output)));
        for (const QString &report :
             {u"AddressSanitizer"_s, u"LeakSanitizer"_s, u"runtime error"_s})
            QVERIFY2(!output.contains(report), qPrintable(output));
    }
}

void PrintServiceTest::endJustAfterTheStart()
{
    // In the copy: the program's windows made and gone at once, the
    // printers started as the first print command starts them or not, then
    // the program's own end, and at once the process's exit code, as when
    // main returns right after the run.
    const bool printed = qEnvironmentVariableIntValue(PrintedVariable) == 1;
    {
        zorvel::test::SettingsRoot root;
        zorvel::ProgramWindows windows(root.key());
        if (printed)
            windows.report().printers().start();
    }
    if (!printed)
        QVERIFY2(DetachedTasks::waitForAll(0ms), "a run that never printed made a printer");
    std::fflush(nullptr);
    std::exit(zorvel::finishRun(0));
}

QTEST_MAIN(PrintServiceTest)
#include "PrintServiceTest.moc"

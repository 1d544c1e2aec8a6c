// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as it may be found on a damaged or tampered machine: not a
// file at all, unreadable, enormous or endless, a link that leads nowhere. None of that
// may stop the program: nothing is read, the windows start as with no settings, the
// print command works, and the file is left as it was found.
#include "core/FeatureCatalogue.h"
#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "report/QRZorvelForm.h"
#include "settings/SettingsKey.h"
#include "tests/robust/Resident.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/RequiredSkip.h"
#include "ui/ZorvelPolForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace zorvel;

// A column of faults' rows.
Q_DECLARE_METATYPE(SettingsKey::Disposition)

namespace {

enum Fault {
    Directory,
    Unreadable,
    PathThroughFile,
    Huge,
    LinkLoop,
    NamedPipe,
    EndlessDevice,
    SparseHuge,
    EndlessKernelFile,
};

constexpr qint64 HugeBytes = 100LL * 1024 * 1024;
const QByteArray LateName = QByteArrayLiteral("Поздний П.П.");

// Root reads any file whatever its mode: CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH. Lowered from the effective set while a case runs, root
// is refused a mode-000 file as anyone else is. Threads started meanwhile
// inherit the lowered set; the permitted set is kept, so the destructor can
// raise them again.
class WithoutReadOverride
{
public:
    WithoutReadOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~Bits;
        m_lowered
            = (m_saved[0].effective & Bits) != 0 && ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutReadOverride()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutReadOverride(const WithoutReadOverride &) = delete;
    WithoutReadOverride &operator=(const WithoutReadOverride &) = delete;

private:
    static constexpr __u32 Bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};

// Runs `work` on a thread of its own: a reader that blocks (on a pipe, an
// endless device) ends the test program with the case named, instead of
// leaving CTest to time out without saying where.
template<typename Work> auto returnsOrDie(const char *what, Work work)
{
    auto pending = std::async(std::launch::async, std::move(work));
    if (pending.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        qFatal("%s did not return within a minute", what);
    return pending.get();
}

bool writeHugeFile(const QString &path)
{
    // One line far past the longest value, then a readable name after it,
    // beyond the part of the file that is read at all.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(1024 * 1024, 'A');
    file.write("Title=");
    const QByteArray tail = "\nName1=" + LateName + "\n";
    qint64 left = HugeBytes - 6 - tail.size();
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
        left -= n;
    }
    return file.write(tail) == tail.size() && file.size() == HugeBytes;
}

// Ten gigabytes that take no room on disk, with a readable name at the end.
bool writeSparseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(10LL << 30) || !file.seek(10LL << 30))
        return false;
    const QByteArray tail = "\nName1=" + LateName + "\n";
    return file.write(tail) == tail.size();
}

// What the fault looks like on disk, to tell that seeding left it alone.
QString shapeOf(const QString &path)
{
    struct stat info {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return u"absent (%1)"_s.arg(QString::fromLocal8Bit(strerror(errno)));
    const char *kind = S_ISDIR(info.st_mode) ? "directory"
        : S_ISLNK(info.st_mode)              ? "link"
        : S_ISFIFO(info.st_mode)             ? "pipe"
        : S_ISREG(info.st_mode)              ? "file"
                                             : "other";
    return u"%1 mode %2 size %3"_s.arg(QLatin1String(kind))
        .arg(info.st_mode & 07777, 0, 8)
        .arg(S_ISLNK(info.st_mode) ? QFile::symLinkTarget(path) : QString::number(info.st_size));
}

} // namespace

class SettingsFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faults_data();
    void faults();
};

void SettingsFaultTest::initTestCase()
{
    // The tests make and drop the windows themselves.
    QApplication::setQuitOnLastWindowClosed(false);
}

void SettingsFaultTest::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<SettingsKey::Disposition>("seeded");
    QTest::addColumn<QStringList>("experts");

    using D = SettingsKey::Disposition;
    QTest::newRow("directory") << int(Directory) << D::OpenedExisting << QStringList();
    // Run as root too: the row lowers the right to read any file meanwhile.
    QTest::newRow("no read permission") << int(Unreadable) << D::OpenedExisting << QStringList();
    // ENOTDIR: refused to root as to anyone; the folder cannot be made either.
    QTest::newRow("path through a file") << int(PathThroughFile) << D::Failed << QStringList();
    // Only the first mebibyte is read: the heading line is far too long and
    // counts as absent, and the ordinary name after it, 100 MB on, is never
    // reached.
    QTest::newRow("100 MB") << int(Huge) << D::OpenedExisting << QStringList();
    QTest::newRow("symbolic link loop") << int(LinkLoop) << D::OpenedExisting << QStringList();
    // Opening a pipe for reading waits for a writer unless told not to.
    QTest::newRow("named pipe") << int(NamedPipe) << D::OpenedExisting << QStringList();
    // A link to a device that never ends.
    QTest::newRow("link to /dev/zero") << int(EndlessDevice) << D::OpenedExisting << QStringList();
    // A name at the end of 10 GB of nothing is not reached either, and getting
    // there costs no time.
    QTest::newRow("10 GB sparse") << int(SparseHuge) << D::OpenedExisting << QStringList();
    // A regular file to fstat that never ends.
    QTest::newRow("link to /proc/self/pagemap")
        << int(EndlessKernelFile) << D::OpenedExisting << QStringList();
}

void SettingsFaultTest::faults()
{
    QFETCH(int, fault);
    QFETCH(SettingsKey::Disposition, seeded);
    QFETCH(QStringList, experts);

    zorvel::test::SettingsRoot root;
    const QString path = root.filePath();
    const QByteArray nativePath = QFile::encodeName(path);
    const QString folder = QFileInfo(path).path();
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<WithoutReadOverride> refused;

    switch (Fault(fault)) {
    case Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Unreadable: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Title=Чужой заголовок\nName1=Чужой Ч.Ч.\n");
        file.close();
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        refused = std::make_unique<WithoutReadOverride>();
        const int fd = ::open(nativePath.constData(), O_RDONLY);
        if (fd >= 0) {
            ::close(fd);
            ZORVEL_SKIP_MISSING(
                "This process reads a mode-000 file even with CAP_DAC_OVERRIDE lowered "
                "(capset refused?); the row \"path through a file\" shows a refused open.");
        }
        QCOMPARE(errno, EACCES);
        break;
    }
    case PathThroughFile: {
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("Title=Не папка\n");
        break;
    }
    case Huge:
        QVERIFY(writeHugeFile(path));
        break;
    case LinkLoop:
        QVERIFY(::symlink("Morindal.conf.loop", nativePath.constData()) == 0);
        QVERIFY(::symlink("Morindal.conf", QFile::encodeName(path + u".loop"_s).constData()) == 0);
        break;
    case NamedPipe:
        QVERIFY(::mkfifo(nativePath.constData(), 0644) == 0);
        break;
    case EndlessDevice:
        QVERIFY(::symlink("/dev/zero", nativePath.constData()) == 0);
        break;
    case SparseHuge:
        QVERIFY(writeSparseFile(path));
        break;
    case EndlessKernelFile:
        QVERIFY(::symlink("/proc/self/pagemap", nativePath.constData()) == 0);
        break;
    }
    const QString shape = shapeOf(path);

    // Seeding and reading straight through the key, as the entry and the
    // print command do.
    FileSettingsKey &key = root.key();
    QCOMPARE(int(returnsOrDie("Seeding", [&key] { return seedDefaults(key); })), int(seeded));
    QCOMPARE(shapeOf(path), shape);

    const qint64 residentBefore = zorvel::test::residentKiB();
    const bool peakReset = zorvel::test::resetPeakResident();
    QElapsedTimer clock;
    clock.start();
    const auto [title, names] = returnsOrDie(
        "Reading", [&key] { return std::pair(readTitle(key), readExpertNames(key)); });
    const qint64 elapsed = clock.elapsed();
    const qint64 peak = zorvel::test::peakResidentKiB();
    QVERIFY(!title);
    QStringList read;
    for (const std::string &name : names)
        read << QString::fromStdString(name);
    QCOMPARE(read, experts);

    if (fault == Huge) {
        qInfo("Reading the first MiB of the 100 MB file twice: %lld ms; resident %lld KiB before, "
              "peak %lld KiB "
              "while reading%s",
              elapsed, residentBefore, peak, peakReset ? "" : " (peak not reset)");
        // Streamed in small pieces, it costs next to nothing; a reader that
        // took the file in whole would add its 100 MiB.
        if (peakReset)
            QVERIFY2(peak - residentBefore < 32 * 1024,
                     qPrintable(u"peak grew by %1 KiB"_s.arg(peak - residentBefore)));
    }

    // Over the same key the windows start as with no settings: no expert, ДК 0.
    zorvel::test::ProgramWindows windows(key);
    QCOMPARE(windows.form().windowTitle(), zorvel::fromUtf8(AppTitle));
    QCOMPARE(windows.expertList(), experts);
    QCOMPARE(windows.form().findChild<QComboBox *>(u"ComboBox1"_s)->currentText(),
             experts.value(0));
    QCOMPARE(windows.koefText(), u"0"_s);

    windows.mark(tagOf(1, OptionMale));
    windows.mark(tagOf(19, OptionMale));
    windows.mark(tagOf(39, OptionMale));
    windows.mark(tagOf(38, OptionFemale));
    QCOMPARE(windows.koefText(), u"47,712"_s);
    QCOMPARE(windows.verdictText(), u"М"_s);

    // The print command reads the heading once more, finds none, and keeps
    // DefaultTitle, the heading the page is made with.
    windows.print();
    QCOMPARE(windows.previews(), 1);
    QCOMPARE(windows.report().QRLabelTit->caption(), zorvel::fromUtf8(DefaultTitle));
    QCOMPARE(windows.report().QRLabelFio->caption(), experts.value(0));
    QCOMPARE(windows.report().QRLabelDK->caption(), u"47,712"_s);
    QCOMPARE(windows.report().QRLabelSex->caption(), u"М"_s);
    QVERIFY(windows.report().previewWindows().isEmpty());
    QCOMPARE(shapeOf(path), shape);
}

QTEST_MAIN(SettingsFaultTest)
#include "SettingsFaultTest.moc"

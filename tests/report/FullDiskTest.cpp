// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and printing to a file where the file system cannot take the page: a
// nearly full disk, a read-only one. The user is told the system's reason, and
// the file that was there before stays as it was, with nothing left beside it.
//
// The small file systems are tmpfs mounts in a mount namespace of the test's
// own (it needs root, or the right to make one): nothing outside the test sees
// them. Where no namespace can be made, the test is skipped.
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/RequiredSkip.h"
#include "tests/support/WaitedPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <sched.h>
#include <sys/mount.h>

using namespace Qt::StringLiterals;

namespace {

QString g_noNamespace;

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class FullDiskTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();

private:
    // A tmpfs of `kib` KiB at m_dir, empty.
    bool mountSmall(int kib);
    // Fills the mount until no more than `leftBytes` bytes are free.
    void fill(qint64 leftBytes);

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

bool FullDiskTest::mountSmall(int kib)
{
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData())
        == 0;
    return m_mounted;
}

void FullDiskTest::fill(qint64 leftBytes)
{
    QFile filler(m_dir.filePath(u"заполнитель"_s));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size()) { }
    filler.close();
    // Room for a small part of a page, never for all of it.
    QVERIFY(filler.resize(qMax<qint64>(0, filler.size() - leftBytes)));
}

void FullDiskTest::init()
{
    if (!g_noNamespace.isEmpty())
        ZORVEL_SKIP_MISSING(qPrintable(g_noNamespace));
}

void FullDiskTest::cleanup()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    m_mounted = false;
}

void FullDiskTest::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("how"); // print, save
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");

    const QString full = u"Нет свободного места на устройстве"_s;
    const QString readOnly = u"Файловая система доступна только для чтения"_s;
    QTest::newRow("print to a file, disk full") << u"print"_s << u"печать.pdf"_s << false << full;
    QTest::newRow("save a PDF, disk full") << u"save"_s << u"страница.pdf"_s << false << full;
    QTest::newRow("save a page file, disk full") << u"save"_s << u"страница.zpg"_s << false << full;
    QTest::newRow("print to a file, read-only")
        << u"print"_s << u"печать.pdf"_s << true << readOnly;
    QTest::newRow("save a page file, read-only")
        << u"save"_s << u"страница.zpg"_s << true << readOnly;
}

void FullDiskTest::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, how);
    QFETCH(QString, fileName);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);

    QVERIFY(mountSmall(256));
    const QString path = m_dir.filePath(fileName);
    const QByteArray old = "%PDF-1.4 the page printed yesterday";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    if (readOnly) {
        QCOMPARE(::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                         MS_REMOUNT | MS_RDONLY, nullptr),
                 0);
    } else {
        fill(4096);
    }
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    TQRZorvelForm report;
    report.QRLabelFio->setCaption(u"Иванов И. И."_s);
    TQRPreviewWindow preview(report, zorvel::test::waitForScreenPrinter(report.printers()));
    QString error;
    if (how == u"print"_s) {
        QPrinter &printer = *zorvel::test::waitForPrinter(report.printers());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        error = preview.printPage();
    } else {
        error = preview.savePage(path);
    }

    qInfo("told: %s", qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(u"told: «%1»"_s.arg(error)));
    QVERIFY2(error.contains(fileName), qPrintable(error));
    QCOMPARE(contentsOf(path), old);
    // No half-written file stays beside it.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

int main(int argc, char **argv)
{
    // Before any thread runs: a mount namespace of this process alone, whose
    // mounts never reach the machine's.
    if (::unshare(CLONE_NEWNS) != 0)
        g_noNamespace = u"no mount namespace of our own (needs root): "_s + qt_error_string(errno);
    else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_noNamespace = u"cannot make the mounts private: "_s + qt_error_string(errno);

    QApplication app(argc, argv);
    FullDiskTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "FullDiskTest.moc"

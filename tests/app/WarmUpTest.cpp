// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Restores the application's font.
class Restore
{
public:
    ~Restore() { QApplication::setFont(m_font); }

private:
    // Taken at construction, so a Restore has to be declared before the test changes the font.
    QFont m_font = QApplication::font();
};

} // namespace

class WarmUpTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultFamilyBecomesTheInstalledFaceQtWouldUse_data();
    void defaultFamilyBecomesTheInstalledFaceQtWouldUse();
};

void WarmUpTest::defaultFamilyBecomesTheInstalledFaceQtWouldUse_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("warmedUp");
    QTest::newRow("Qt's generic family") << u"Sans Serif"_s << true << false;
    QTest::newRow("a family nothing provides") << u"Zorvel Test No Such Face"_s << true << false;
    QTest::newRow("an installed family") << u"Liberation Sans"_s << false << false;
    // The warm-up thread has found the generic family's stand-in beforehand.
    QTest::newRow("Qt's generic family, after the warm-up") << u"Sans Serif"_s << true << true;
    QTest::newRow("an installed family, after the warm-up")
        << u"Liberation Sans"_s << false << true;
}

void WarmUpTest::defaultFamilyBecomesTheInstalledFaceQtWouldUse()
{
    QFETCH(QString, family);
    QFETCH(bool, renamed);
    QFETCH(bool, warmedUp);
    const Restore restore;
    if (warmedUp) {
        // The jthread joins when this block ends, so the warm-up has finished before the font is
        // set below.
        std::jthread warmUp = zorvel::warmUpFonts();
        QVERIFY(warmUp.joinable());
    }
    // Rows that expect a rename need no particular font. The other rows name a real family and
    // mean nothing without it.
    if (!renamed && !QFontDatabase::families().contains(family))
        QSKIP("Liberation Sans is not installed here");
    QFont font = QApplication::font();
    // Replaces the whole family list, so no further family of the earlier font is left to fall
    // back on.
    font.setFamilies({family});
    font.setPointSize(9);
    QApplication::setFont(font);
    // The face Qt itself ends on for this font, through its own fallback.
    const QString used = QFontInfo(font).family();

    // Works on the application's font, which is why setFont has to come first.
    zorvel::nameInstalledDefaultFamily();

    const QFont named = QApplication::font();
    QCOMPARE(named.family(), renamed ? used : family);
    // The name must be one the font database lists, which a generic or unknown family need not be.
    QVERIFY(QFontDatabase::families().contains(named.family()));
    // The name may change but the face may not: the new name has to resolve to the face the old
    // one ended on.
    QCOMPARE(QFontInfo(named).family(), used);
    QCOMPARE(named.pointSize(), 9);
}

QTEST_MAIN(WarmUpTest)
#include "WarmUpTest.moc"

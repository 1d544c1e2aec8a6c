// SPDX-License-Identifier: GPL-3.0-or-later
// The prepared-page file: what is written reads back the same, and whatever
// else is read gets a reason and leaves the page that was there alone.
#include "page/PageFile.h"

#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/WaitedPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A small valid page as JSON, for spoiling one value at a time.
QJsonObject validRoot()
{
    // Each field here must be one the reader accepts, because the refusal rows spoil a single
    // value and expect the complaint to be about that one. There is no box, so the rows that test
    // one add it themselves.
    const QJsonObject item {
        {u"text"_s, u"Лобные бугры:"_s},
        {u"anchor"_s, u"left"_s},
        {u"x"_s, 14.82},
        {u"top"_s, 44.45},
        {u"size"_s, 10},
        {u"bold"_s, false},
        {u"italic"_s, false},
    };
    return {
        {u"format"_s, u"zorvel-prepared-page"_s},
        {u"version"_s, 1},
        {u"paper"_s, u"Letter"_s},
        {u"orientation"_s, u"portrait"_s},
        {u"items"_s, QJsonArray {item}},
    };
}

// The page from validRoot() with one key of its only item set to value, as file bytes. An
// undefined value takes the key out instead, which is how the rows for missing fields are made.
QByteArray withItemValue(const QString &key, const QJsonValue &value)
{
    QJsonObject root = validRoot();
    QJsonArray items = root.value(u"items"_s).toArray();
    QJsonObject item = items.at(0).toObject();
    if (value.isUndefined())
        item.remove(key);
    else
        item.insert(key, value);
    // toArray() and toObject() hand out copies, so the changed item has to go back into the array
    // and the array back into the root. Without both steps the bytes would still be those of the
    // valid page.
    items.replace(0, item);
    root.insert(u"items"_s, items);
    return QJsonDocument(root).toJson();
}

// The same for a key of the root object: an undefined value removes it, any other value replaces
// it or adds it.
QByteArray withRootValue(const QString &key, const QJsonValue &value)
{
    QJsonObject root = validRoot();
    if (value.isUndefined())
        root.remove(key);
    else
        root.insert(key, value);
    return QJsonDocument(root).toJson();
}

// A page with one recognisable item, put in the reader's output argument beforehand. A refused
// read must leave it equal to a fresh sentinel(), and an accepted one must replace it.
zorvel::PreparedPage sentinel()
{
    zorvel::PreparedPage page;
    page.items.append({u"было"_s, zorvel::LabelAnchor::Right, 1, 2, 3, true, true, {}});
    return page;
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data, which fills the table first;
// the test then runs once per row, and QFETCH looks the columns up by name.
class PageFileTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void pageFilledToTheFieldsMaximumReopens_data();
    void pageFilledToTheFieldsMaximumReopens();
    void writerRefusesWhatTheReaderWould();
};

void PageFileTest::roundTrip()
{
    TQRZorvelForm report;
    report.QRLabelTit->setCaption(u"Кавычки \" и \\ обратная черта, <теги> & {скобки}\t"_s);
    report.QRLabelFio->setCaption(u"Имя с\nпереводом строки и 😀"_s);
    report.QRLabelDK->setCaption(QString());
    report.setOrientation(QPageLayout::Landscape);
    const zorvel::PreparedPage page = report.preparePage();
    QCOMPARE(page.items.size(), 147);

    zorvel::PreparedPage read;
    QCOMPARE(zorvel::readPageFile(zorvel::writePageFile(page), read), QString());
    // Exact, field for field, the wrapping boxes included.
    QCOMPARE(read.orientation, QPageLayout::Landscape);
    QCOMPARE(read.items.size(), page.items.size());
    for (zorvel::QtSize i = 0; i < page.items.size(); ++i)
        QVERIFY2(read.items[i] == page.items[i], qPrintable(page.items[i].text));
    QCOMPARE(read.items[0].text, report.QRLabelTit->caption());
}

void PageFileTest::accepted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("items");

    QTest::newRow("no items") << withRootValue(u"items"_s, QJsonArray()) << 0;
    // Puts an unknown key at both levels: "colour" inside the item and, by editing the finished
    // text, "note" in the root just before "version".
    QTest::newRow("unknown keys are ignored")
        << withItemValue(u"colour"_s, u"red"_s).replace("\"version\"", "\"note\": 1, \"version\"")
        << 1;
    QTest::newRow("style flags may be left out")
        << withItemValue(u"bold"_s, QJsonValue::Undefined) << 1;
    // Positions are checked against a range wider than the sheet: -150 is taken here, while 1e6 is
    // refused for the same field below.
    QTest::newRow("item a little off the sheet") << withItemValue(u"x"_s, -150.0) << 1;
    QTest::newRow("centred box") << withItemValue(u"box"_s, QJsonArray {108.21, 9.26}) << 1;
}

void PageFileTest::accepted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, items);
    // Starting from one item makes the "no items" row meaningful: a reader that appended to the
    // list instead of replacing it would leave 1 item, not 0.
    zorvel::PreparedPage page = sentinel();
    QCOMPARE(zorvel::readPageFile(bytes, page), QString());
    QCOMPARE(page.items.size(), items);
}

void PageFileTest::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // a part of the message

    const QString notAPage = u"не является подготовленной страницей"_s;
    const QString damaged = u"повреждён или обрезан"_s;
    const QByteArray valid = QJsonDocument(validRoot()).toJson();

    QTest::newRow("empty file") << QByteArray() << notAPage;
    QTest::newRow("plain text") << QByteArray("Приложение №17\n") << notAPage;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5) << notAPage;
    QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\n1 0 obj") << notAPage;
    QTest::newRow("other JSON") << QByteArray(R"({"name": "Зорвел"})") << notAPage;
    QTest::newRow("JSON array") << QByteArray("[1, 2, 3]") << notAPage;
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << damaged;
    QTest::newRow("cut after the marker") << valid.left(valid.indexOf("page\"") + 5) << damaged;
    QTest::newRow("NaN") << withItemValue(u"x"_s, 1.5).replace("1.5", "NaN") << damaged;
    QTest::newRow("too large") << valid + QByteArray(zorvel::MaxPageFileBytes, ' ')
                               << u"слишком велик"_s;
    QTest::newRow("newer version") << withRootValue(u"version"_s, 2) << u"более новой версией"_s;
    QTest::newRow("version as text") << withRootValue(u"version"_s, u"1"_s) << notAPage;
    QTest::newRow("version zero") << withRootValue(u"version"_s, 0) << notAPage;
    QTest::newRow("other paper") << withRootValue(u"paper"_s, u"A4"_s) << u"бумаги"_s;
    QTest::newRow("bad orientation")
        << withRootValue(u"orientation"_s, u"sideways"_s) << u"«orientation»"_s;
    QTest::newRow("no items") << withRootValue(u"items"_s, QJsonValue::Undefined) << notAPage;

    QJsonArray many;
    for (qsizetype i = 0; i <= zorvel::MaxPageItems; ++i)
        many.append(validRoot().value(u"items"_s).toArray().at(0));
    QTest::newRow("too many items") << withRootValue(u"items"_s, many) << u"слишком много"_s;
    QTest::newRow("item not an object")
        << withRootValue(u"items"_s, QJsonArray {5}) << u"элемент 1 не является надписью"_s;

    const struct {
        const char *name;
        const char *key;
        QJsonValue value;
    } spoiled[] = {
        {"text missing", "text", QJsonValue::Undefined},
        {"text a number", "text", 12},
        {"text too long", "text", QString(zorvel::MaxItemTextLength + 1, u'я')},
        {"unknown anchor", "anchor", u"middle"_s},
        {"x far off the sheet", "x", 1e6},
        {"x huge", "x", 1e308},
        {"top far above the sheet", "top", -1000.0},
        {"top missing", "top", QJsonValue::Undefined},
        {"size zero", "size", 0},
        {"size absurd", "size", 1e9},
        {"size as text", "size", u"10"_s},
        {"bold as text", "bold", u"yes"_s},
        {"italic as number", "italic", 1},
        {"box of one side", "box", QJsonArray {108.21}},
        {"box of zero width", "box", QJsonArray {0, 9.26}},
        {"box too tall", "box", QJsonArray {108.21, 1e5}},
        {"box as text", "box", u"108x9"_s},
    };
    for (const auto &[name, key, value] : spoiled)
        QTest::newRow(name) << withItemValue(QLatin1String(key), value)
                            << u"поле «%1»"_s.arg(QLatin1String(key));
}

void PageFileTest::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    zorvel::PreparedPage page = sentinel();
    const QString error = zorvel::readPageFile(bytes, page);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(page, sentinel());
}

void PageFileTest::pageFilledToTheFieldsMaximumReopens_data()
{
    // The characters that cost the file most: two bytes of UTF-8, an escape,
    // six bytes of escape, four bytes for two of the field's places.
    QTest::addColumn<QString>("unit");
    QTest::newRow("Cyrillic") << u"я"_s;
    QTest::newRow("quotes") << u"\""_s;
    QTest::newRow("control characters") << QString(QChar(u'\x01'));
    QTest::newRow("emoji") << u"😀"_s;
}

void PageFileTest::pageFilledToTheFieldsMaximumReopens()
{
    // The main window's three fields hold as much as a QLineEdit holds, and
    // the heading as much as the settings give (259 characters).
    QFETCH(QString, unit);
    const int fieldLength = QLineEdit().maxLength();
    QCOMPARE(qsizetype(fieldLength), zorvel::MaxItemTextLength);
    const auto filled = [&unit](int length) {
        QString text;
        while (text.size() + unit.size() <= length)
            text += unit;
        return text;
    };

    TQRZorvelForm report;
    report.QRLabelTit->setCaption(filled(259));
    report.QRLabelPril->setCaption(filled(fieldLength));
    report.QRLabelExp->setCaption(filled(fieldLength));
    report.QRLabelFio->setCaption(filled(fieldLength));
    const zorvel::PreparedPage page = report.preparePage();

    QByteArray bytes;
    QCOMPARE(zorvel::encodePageFile(page, bytes), QString());
    QVERIFY2(bytes.size() <= zorvel::MaxPageFileBytes, QByteArray::number(bytes.size()));
    zorvel::PreparedPage read;
    QCOMPARE(zorvel::readPageFile(bytes, read), QString());
    QVERIFY(read == page);

    // And through the window, as the user saves and opens it.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"полная.zpg"_s);
    TQRPreviewWindow preview(report, zorvel::test::waitForScreenPrinter(report.printers()));
    QCOMPARE(preview.savePage(path), QString());
    TQRPreviewWindow reopened(report, zorvel::test::waitForScreenPrinter(report.printers()));
    QCOMPARE(reopened.openPage(path), QString());
    QVERIFY(reopened.shownPage() == page);
}

void PageFileTest::writerRefusesWhatTheReaderWould()
{
    // A page of more than the reader takes is refused before a byte is written.
    zorvel::PreparedPage page;
    page.items.append({QString(zorvel::MaxItemTextLength + 1, u'я'),
                       zorvel::LabelAnchor::Left,
                       10,
                       10,
                       10,
                       false,
                       false,
                       {}});
    QByteArray bytes("было");
    const QString error = zorvel::encodePageFile(page, bytes);
    QVERIFY2(error.contains(u"не сохранена"_s), qPrintable(error));
    QCOMPARE(bytes, QByteArray("было"));
}

// Supplies main() with the application object that QLineEdit and the preview windows need. The
// .moc include follows because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PageFileTest)
#include "PageFileTest.moc"

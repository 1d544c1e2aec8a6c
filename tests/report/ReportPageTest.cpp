// SPDX-License-Identifier: GPL-3.0-or-later
// The appendix page as it prints: which labels it has, how they anchor, and
// where poppler finds every text in a PDF painted by the page painter.
#include "core/FeatureCatalogue.h"
#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "report/QRPreviewWindow.h"
#include "report/QRZorvelForm.h"
#include "tests/support/PdfWords.h"
#include "tests/support/WaitedPrinters.h"

#include <QAction>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPrinter>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace zorvel::test;
using zorvel::LabelAnchor;

namespace {

QString toQString(std::string_view text)
{
    return zorvel::fromUtf8(text);
}

// The page's columns in millimetres from the sheet's left edge, written out
// here rather than taken from report/QRZorvelForm.cpp: the row captions' left
// edge, the option texts' right edge, the marks' left edge, and the centre line
// of the two top headings.
constexpr double RowCaptionLeft = 14.82;
constexpr double OptionRight = 184.94;
constexpr double MarkLeft = 191.03;
constexpr double HeadingCentre = 107.42;
// In millimetres, and meant for positions read back from a PDF. Checks on geometry straight from a
// label use 1e-9 instead, because no printing step lies between.
constexpr double Tolerance = 0.1;

// One line of the feature table: the index into the catalogue and the top, in millimetres, that
// the row's option text and mark share.
struct Row {
    int feature;
    double top;
};

// Page order and row tops, section by section; feature 39 is the fifth
// frontal-bone line. Captions of 37 and 38 stand one line higher.
const QList<Row> &pageRows()
{
    // The feature number is stored beside each top because print order is not numeric order: 39
    // comes between 3 and 4. Neighbouring rows of a section lie about 4.23 mm apart, as from 40.22
    // to 44.45, and a larger step leaves room for a section heading.
    static const QList<Row> rows {
        {0, 40.22},   {1, 44.45},   {2, 48.68},   {3, 52.92},   {39, 57.15},  {4, 61.38},
        {5, 65.62},   {6, 76.20},   {7, 80.43},   {8, 84.67},   {9, 88.90},   {10, 99.48},
        {11, 103.72}, {12, 107.95}, {13, 118.53}, {14, 129.12}, {15, 133.35}, {16, 137.58},
        {17, 141.82}, {18, 146.05}, {19, 150.28}, {20, 154.52}, {21, 162.98}, {22, 167.22},
        {23, 171.45}, {24, 175.68}, {25, 179.92}, {26, 184.15}, {27, 188.38}, {28, 192.62},
        {29, 201.08}, {30, 205.32}, {31, 209.55}, {32, 213.78}, {33, 218.02}, {34, 222.25},
        {35, 226.48}, {36, 230.72}, {37, 243.42}, {38, 254.00},
    };
    return rows;
}

// These captions print on two lines, so a search for the whole caption at a single top cannot be
// used on them. Tests that search that way skip them, and wrappedCaptions checks them line by
// line.
bool isWrapped(int feature)
{
    return feature == 37 || feature == 38;
}

// What one fixed label is expected to print. The meaning of x depends on the anchor: for Left it
// is where the text begins, for Centre it is the middle of the text.
struct Placed {
    QString name;
    QString text;
    LabelAnchor anchor;
    double x;
    double top;
};

// Every label outside the feature rows, with the caption, anchor and place the
// page is made with, before any filling.
QList<Placed> designedHeaderAndResults()
{
    return {
        {u"QRLabelTit"_s, toQString(zorvel::DefaultTitle), LabelAnchor::Centre, HeadingCentre,
         6.35},
        {u"method"_s,
         u"ОПРЕДЕЛЕНИЕ ПОЛА по анатомо-морфологическим пропорциям (по методу В.Н.Звягина)"_s,
         LabelAnchor::Centre, HeadingCentre, 12.44},
        {u"appendix"_s, u"Приложение №"_s, LabelAnchor::Left, 82.55, 19.05},
        {u"QRLabelPril"_s, u"0"_s, LabelAnchor::Left, 110.07, 19.05},
        {u"conclusion"_s, u"к заключению эксперта ( к акту ) №"_s, LabelAnchor::Left, 67.73, 25.40},
        {u"QRLabelExp"_s, u"0"_s, LabelAnchor::Left, 127.53, 25.40},
        {u"brain"_s, u"Мозговой отдел:"_s, LabelAnchor::Left, 80.43, 31.75},
        {u"frontal"_s, u"Лобная кость:"_s, LabelAnchor::Left, 21.17, 35.98},
        {u"parietal"_s, u"Теменная кость:"_s, LabelAnchor::Left, 21.17, 71.97},
        {u"occipital"_s, u"Затылочная кость:"_s, LabelAnchor::Left, 21.17, 95.25},
        {u"sphenoid"_s, u"Основная кость:"_s, LabelAnchor::Left, 21.17, 114.30},
        {u"temporal"_s, u"Височная кость:"_s, LabelAnchor::Left, 21.17, 124.88},
        {u"face"_s, u"Лицевой отдел:"_s, LabelAnchor::Left, 82.55, 158.75},
        {u"mandible"_s, u"Нижняя челюсть:"_s, LabelAnchor::Left, 82.55, 196.85},
        {u"sutures"_s, u"Швы:"_s, LabelAnchor::Left, 82.55, 234.95},
        {u"results"_s, u"Результаты: Муж:"_s, LabelAnchor::Left, 16.93, 260.35},
        {u"QRLabelMen"_s, u"0"_s, LabelAnchor::Left, 59.27, 260.35},
        {u"female"_s, u"Жен:"_s, LabelAnchor::Left, 71.97, 260.35},
        {u"QRLabelWom"_s, u"0"_s, LabelAnchor::Left, 84.93, 260.35},
        {u"unknown"_s, u"Неопр:"_s, LabelAnchor::Left, 97.37, 260.35},
        {u"QRLabelUnknown"_s, u"0"_s, LabelAnchor::Left, 114.56, 260.35},
        {u"koef"_s, u"ДК:"_s, LabelAnchor::Left, 137.85, 260.35},
        {u"QRLabelDK"_s, u"0"_s, LabelAnchor::Left, 147.11, 260.35},
        {u"sex"_s, u"ПОЛ:"_s, LabelAnchor::Left, 175.15, 260.35},
        {u"QRLabelSex"_s, u"0"_s, LabelAnchor::Left, 190.50, 260.35},
        {u"expert"_s, u"Судебно-медицинский эксперт"_s, LabelAnchor::Left, 16.93, 266.70},
        {u"QRLabelFio"_s, u"Fio"_s, LabelAnchor::Left, 146.05, 266.70},
    };
}

// Tags 0 to 39 find a feature's mark and 100 to 139 its option text. A search for -1 would give
// just the first of many untagged labels. An unknown tag gives null, which fill does not check
// for, so it relies on labelSet's tag ranges holding.
TQRLabel *labelWithTag(TQRZorvelForm &report, int tag)
{
    for (TQRLabel *label : report.labels()) {
        if (label->tag() == tag)
            return label;
    }
    return nullptr;
}

// The x the anchor names, read off a found text box.
double edgeOf(const QRectF &box, LabelAnchor anchor)
{
    // Left leaves the switch and shares the final return, so a value comes back on every path.
    switch (anchor) {
    case LabelAnchor::Right:
        return box.right();
    case LabelAnchor::Centre:
        return box.center().x();
    case LabelAnchor::Left:
        break;
    }
    return box.left();
}

// A filling with everything the page must survive: every option kind, an
// empty number, long texts growing from both kinds of anchor, a heading that
// nearly fills the sheet.
const QString FilledTitle
    = u"Медико - криминалистическое отделение * Тавринское Областное Бюро СМЭ, г. Тавринск"_s;
const QString LongOption
    = u"Поверхностное выпячивание или отсутствуют, и ещё очень длинное пояснение"_s;
const QString LongName = u"Ларионова-Белова Е.М."_s;

// The choice follows from the feature number alone, so fill and the expectations in
// filledPage_data agree without sharing state. Over 40 features the remainder 0 occurs 14 times, 1
// and 2 occur 13 times each, the same figures that fill writes into the result line.
zorvel::OptionValue optionFor(int feature)
{
    return zorvel::OptionValue(feature % 3);
}

void fill(TQRZorvelForm &report)
{
    report.QRLabelTit->setCaption(FilledTitle);
    report.QRLabelPril->setCaption(u"17/2024"_s);
    // An empty number, not a missing label: emptyCaptionsPrintNothing later checks that the
    // conclusion line ends at its "№".
    report.QRLabelExp->setCaption(QString());
    report.QRLabelMen->setCaption(u"14"_s);
    report.QRLabelWom->setCaption(u"13"_s);
    report.QRLabelUnknown->setCaption(u"13"_s);
    report.QRLabelDK->setCaption(u"-1,2346"_s);
    report.QRLabelSex->setCaption(u"Ж"_s);
    report.QRLabelFio->setCaption(LongName);
    // Feature k has its mark under tag k and its option text under tag 100 + k, so feature 7 fills
    // labels 7 and 107.
    for (int k = 0; k < zorvel::FeatureCount; ++k) {
        labelWithTag(report, k)->setCaption(toQString(zorvel::MarkOf(optionFor(k))));
        labelWithTag(report, 100 + k)->setCaption(toQString(zorvel::ReportTextOf(k, optionFor(k))));
    }
    // This must follow the loop, which would otherwise overwrite it with the catalogue text of
    // feature 3. The expectations in filledPage_data leave that catalogue text out for the same
    // reason.
    labelWithTag(report, 103)->setCaption(LongOption);
}

// The current data row's text printed on `page` with its anchor edge at x
// and its top at `top`, both within Tolerance.
void checkPlacedAsRow(const PdfPage &page)
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(double, x);
    QFETCH(double, top);

    // The text alone does not pick out a label, since the designed page prints "0" twice on every
    // feature row. The expected top and x go into the search as well.
    const QRectF box = findText(page, text, top, x);
    // The null check has to come first: a null box would still yield an edge at 0 and the next
    // message would blame the position rather than the absent text.
    QVERIFY2(!box.isNull(), qPrintable(u"«%1» not printed near %2 mm"_s.arg(text).arg(top)));
    QVERIFY2(std::abs(edgeOf(box, LabelAnchor(anchor)) - x) < Tolerance,
             qPrintable(u"x %1 mm, expected %2"_s.arg(edgeOf(box, LabelAnchor(anchor))).arg(x)));
    QVERIFY2(std::abs(box.top() - top) < Tolerance,
             qPrintable(u"top %1 mm, expected %2"_s.arg(box.top()).arg(top)));
}

} // namespace

// The two standard pages are rendered once in initTestCase and then only read by the tests. Tests
// that change captions or printer settings build a report of their own, so the test functions do
// not depend on their order.
class ReportPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void labelSet();
    void designedCaptions();
    void anchoring_data();
    void anchoring();

    void designedPage_data();
    void designedPage();
    void filledPage_data();
    void filledPage();
    void emptyCaptionsPrintNothing();
    void wrappedCaptions_data();
    void wrappedCaptions();
    void headingWiderThanSheet();

    void printerGetsLetterFullPage();
    void landscapeChosenInPrintSetup();
    void pageRangeWithoutThePagePrintsNothing();

private:
    bool renderPdf(const TQRZorvelForm &report, const QString &name, PdfPage &page);

    // Holds every PDF the tests write. Each test uses its own file name, which keeps the checks on
    // whether a file exists independent of one another.
    QTemporaryDir m_dir;
    // Words read back from the untouched report and, below, from the one that fill has filled.
    // Both stay empty where pages are not read back, so a test must skip in that case before
    // looking into them.
    PdfPage m_designed;
    PdfPage m_filled;
};

// Writes the report to a PDF in the temporary folder and reads its words into page. True does not
// promise that page has content: where pages are not read back, success means only that the file
// was written.
bool ReportPageTest::renderPdf(const TQRZorvelForm &report, const QString &name, PdfPage &page)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An empty string stands for success here, and any other text is the reason for the failure.
    const QString error = zorvel::writePagePdf(file, report.preparePage(), u"Зорвел"_s);
    // Closing flushes what QFile still buffers. The reader opens the file by its path, so it could
    // otherwise meet a truncated PDF.
    file.close();
    QString readError;
    // Written all the same where the page is not read back.
    if (error.isEmpty() && !readsPagesBack())
        return true;
    // If writing failed, the short circuit keeps the reader away from the file, and the warning
    // then carries the write error with an empty read error.
    if (!error.isEmpty() || !readPdfWords(path, page, readError)) {
        qWarning() << error << readError;
        return false;
    }
    return true;
}

void ReportPageTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!readsPagesBack() || !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext from poppler-utils is needed to read the printed page");
    // Widths are only true with Arial's metric twin; without it every
    // position below would be off.
#ifdef Q_OS_WIN
    // Here fontconfig stands the twin in for Arial; under Wine the offscreen
    // platform has only the Liberation faces and no such rule, so the test
    // gives it the rule the Linux machine has.
    if (!zorvel::fontFamilies().contains(u"Arial"_s))
        QFont::insertSubstitution(u"Arial"_s, u"Liberation Sans"_s);
#endif
    for (const auto &[bold, italic] : {std::pair {false, false}, {true, false}, {false, true}}) {
        const QFontInfo info(zorvel::reportFont(10, bold, italic));
        QCOMPARE(info.family(), u"Liberation Sans"_s);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.italic(), italic);
    }

    TQRZorvelForm designed;
    QVERIFY(renderPdf(designed, u"designed.pdf"_s, m_designed));
    TQRZorvelForm filled;
    fill(filled);
    QVERIFY(renderPdf(filled, u"filled.pdf"_s, m_filled));
}

void ReportPageTest::labelSet()
{
    TQRZorvelForm report;
    const QObjectList children = report.children();
    QCOMPARE(children.size(), 147);
    QCOMPARE(report.labels().size(), 147);

    QSet<int> featureTags;
    int staticCount = 0;
    for (QObject *child : children) {
        // The filling compares class names, not inheritance.
        QCOMPARE(child->metaObject()->className(), "TQRLabel");
        const int tag = static_cast<TQRLabel *>(child)->tag();
        if (tag == -1) {
            ++staticCount;
            continue;
        }
        QVERIFY2((tag >= 0 && tag < 40) || (tag >= 100 && tag < 140),
                 qPrintable(u"tag %1 names no feature"_s.arg(tag)));
        QVERIFY2(!featureTags.contains(tag), qPrintable(u"tag %1 twice"_s.arg(tag)));
        featureTags.insert(tag);
    }
    QCOMPARE(featureTags.size(), 80);
    QCOMPARE(staticCount, 67);

    const QList<std::pair<const char *, TQRLabel *>> named {
        {"QRLabelTit", report.QRLabelTit}, {"QRLabelPril", report.QRLabelPril},
        {"QRLabelExp", report.QRLabelExp}, {"QRLabelMen", report.QRLabelMen},
        {"QRLabelWom", report.QRLabelWom}, {"QRLabelUnknown", report.QRLabelUnknown},
        {"QRLabelDK", report.QRLabelDK},   {"QRLabelSex", report.QRLabelSex},
        {"QRLabelFio", report.QRLabelFio},
    };
    QSet<TQRLabel *> distinct;
    for (const auto &[name, label] : named) {
        QVERIFY(label);
        QCOMPARE(label->objectName(), QLatin1String(name));
        QCOMPARE(label->tag(), -1);
        QCOMPARE(label->parent(), &report);
        distinct.insert(label);
    }
    QCOMPARE(distinct.size(), 9);

    // Exactly two labels are fixed wrapping boxes: the suture captions.
    int boxes = 0;
    for (TQRLabel *label : report.labels()) {
        if (label->autoSize())
            continue;
        ++boxes;
        QCOMPARE(label->tag(), -1);
        QCOMPARE(label->boxSize(), QSizeF(108.21, 9.26));
    }
    QCOMPARE(boxes, 2);
}

void ReportPageTest::designedCaptions()
{
    TQRZorvelForm report;
    QCOMPARE(report.QRLabelTit->caption(), toQString(zorvel::DefaultTitle));
    QCOMPARE(report.QRLabelFio->caption(), u"Fio"_s);
    for (TQRLabel *label :
         {report.QRLabelPril, report.QRLabelExp, report.QRLabelMen, report.QRLabelWom,
          report.QRLabelUnknown, report.QRLabelDK, report.QRLabelSex})
        QCOMPARE(label->caption(), u"0"_s);
    for (int k = 0; k < zorvel::FeatureCount; ++k) {
        QCOMPARE(labelWithTag(report, k)->caption(), u"0"_s);
        QCOMPARE(labelWithTag(report, 100 + k)->caption(), u"0"_s);
    }
    // Every row caption is the catalogue's, once each.
    QStringList captions;
    for (TQRLabel *label : report.labels()) {
        if (label->tag() == -1 && label->anchorX() == RowCaptionLeft)
            captions.append(label->caption());
    }
    QCOMPARE(captions.size(), zorvel::FeatureCount);
    for (const zorvel::Feature &feature : zorvel::FeatureCatalogue())
        QVERIFY2(captions.count(toQString(feature.reportCaption)) == 1,
                 feature.reportCaption.data());
}

void ReportPageTest::anchoring_data()
{
    // The special values start at -2 because -1 is already the tag of every fixed label and would
    // not single one out.
    QTest::addColumn<int>("tag"); // -2: QRLabelTit, -3: QRLabelPril
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("edge");

    // Short, long, then short again, so the edge has to hold while the text shrinks as well as
    // while it grows.
    const QStringList grows {u"Имеется"_s, LongOption, u"Нет"_s};
    QTest::newRow("option text keeps its right edge")
        << 103 << grows << int(LabelAnchor::Right) << OptionRight;
    QTest::newRow("mark keeps its left edge")
        << 3 << QStringList {u"М"_s, u"ЖЖЖЖЖЖ"_s} << int(LabelAnchor::Left) << MarkLeft;
    QTest::newRow("heading keeps its centre")
        << -2 << QStringList {FilledTitle, u"Бюро"_s} << int(LabelAnchor::Centre) << HeadingCentre;
    QTest::newRow("number keeps its left edge")
        << -3 << QStringList {u"123456789"_s, u"1"_s} << int(LabelAnchor::Left) << 110.07;
    QTest::newRow("empty option text has no width")
        << 103 << QStringList {LongOption, QString()} << int(LabelAnchor::Right) << OptionRight;
    QTest::newRow("empty heading has no width")
        << -2 << QStringList {QString()} << int(LabelAnchor::Centre) << HeadingCentre;
}

// Sets the captions one after another on the same label, so an edge that drifted with each change
// would show. This works on the label's own geometry and needs no PDF, hence it runs everywhere.
void ReportPageTest::anchoring()
{
    QFETCH(int, tag);
    QFETCH(QStringList, captions);
    QFETCH(int, anchor);
    QFETCH(double, edge);

    TQRZorvelForm report;
    TQRLabel *label = tag == -2 ? report.QRLabelTit
        : tag == -3             ? report.QRLabelPril
                                : labelWithTag(report, tag);
    QVERIFY(label);
    QCOMPARE(int(label->anchor()), anchor);
    const double top = label->top();
    // No real width is negative, so the first caption always counts as a change.
    double previousWidth = -1;
    for (const QString &caption : captions) {
        label->setCaption(caption);
        const QRectF box = label->geometryMm();
        // Only floating-point rounding is allowed for here, as the edge is calculated and not read
        // from a printed page.
        QVERIFY2(
            std::abs(edgeOf(box, LabelAnchor(anchor)) - edge) < 1e-9,
            qPrintable(u"«%1»: edge at %2"_s.arg(caption).arg(edgeOf(box, LabelAnchor(anchor)))));
        QCOMPARE(box.top(), top);
        if (caption.isEmpty()) {
            QCOMPARE(box.width(), 0.0);
        } else {
            // The height limit below is worked out from the font size: a point is 25.4 / 72 =
            // 0.3528 mm, so a 10-point label must stay under 10 × 0.3528 × 1.3 = 4.59 mm. A second
            // line would exceed that.
            QVERIFY(box.width() > 0);
            // Neighbouring captions in the data must differ in width, or this fails; it proves the
            // box was measured again after the caption changed.
            QVERIFY(box.width() != previousWidth);
            // One line of the label's font, however long the caption.
            QVERIFY(box.height() < label->pointSize() * 0.3528 * 1.3);
        }
        previousWidth = box.width();
    }
}

// Makes a row for each label except the two wrapped captions: 27 fixed labels, 38 captions, 40
// option texts and 40 marks, 145 of the 147 in all.
void ReportPageTest::designedPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("top");

    for (const Placed &placed : designedHeaderAndResults())
        QTest::newRow(qPrintable(placed.name))
            << placed.text << int(placed.anchor) << placed.x << placed.top;
    for (const Row &row : pageRows()) {
        const QString feature = QString::number(row.feature);
        if (!isWrapped(row.feature))
            QTest::newRow(qPrintable(u"caption "_s + feature))
                << toQString(zorvel::FeatureCatalogue()[row.feature].reportCaption)
                << int(LabelAnchor::Left) << RowCaptionLeft << row.top;
        // Features 37 and 38 are included here, because their option text and mark are single
        // lines at the row's top even though their captions wrap.
        QTest::newRow(qPrintable(u"option "_s + feature))
            << u"0"_s << int(LabelAnchor::Right) << OptionRight << row.top;
        QTest::newRow(qPrintable(u"mark "_s + feature))
            << u"0"_s << int(LabelAnchor::Left) << MarkLeft << row.top;
    }
}

void ReportPageTest::designedPage()
{
    // The skip has to come before the check: without reading back, m_designed is empty and every
    // text would be reported as not printed.
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    checkPlacedAsRow(m_designed);
}

void ReportPageTest::filledPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("top");

    const auto L = int(LabelAnchor::Left);
    QTest::newRow("heading") << FilledTitle << int(LabelAnchor::Centre) << HeadingCentre << 6.35;
    QTest::newRow("appendix number") << u"17/2024"_s << L << 110.07 << 19.05;
    QTest::newRow("men") << u"14"_s << L << 59.27 << 260.35;
    // The women's count and the unknown count below are both "13" on the same line. Only their x,
    // 84.93 against 114.56, tells them apart.
    QTest::newRow("women") << u"13"_s << L << 84.93 << 260.35;
    QTest::newRow("unknown") << u"13"_s << L << 114.56 << 260.35;
    QTest::newRow("koef") << u"-1,2346"_s << L << 147.11 << 260.35;
    QTest::newRow("verdict") << u"Ж"_s << L << 190.50 << 260.35;
    QTest::newRow("long name grows right") << LongName << L << 146.05 << 266.70;
    QTest::newRow("long option grows left")
        << LongOption << int(LabelAnchor::Right) << OptionRight << 52.92;
    for (const Row &row : pageRows()) {
        const QString feature = QString::number(row.feature);
        const QString option = toQString(zorvel::ReportTextOf(row.feature, optionFor(row.feature)));
        // An empty option text prints no word that could be searched for;
        // emptyCaptionsPrintNothing covers that case. Feature 3 is left out because its label
        // holds LongOption, which has its own row above.
        if (!option.isEmpty() && row.feature != 3)
            QTest::newRow(qPrintable(u"option "_s + feature))
                << option << int(LabelAnchor::Right) << OptionRight << row.top;
        // The mark stays put whatever the option text's length.
        QTest::newRow(qPrintable(u"mark "_s + feature))
            << toQString(zorvel::MarkOf(optionFor(row.feature))) << L << MarkLeft << row.top;
    }
}

void ReportPageTest::filledPage()
{
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    checkPlacedAsRow(m_filled);
}

void ReportPageTest::emptyCaptionsPrintNothing()
{
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    // Not counted: the option column of the row stays blank, the mark is "Н".
    for (const Row &row : pageRows()) {
        if (optionFor(row.feature) != zorvel::OptionNotCounted || isWrapped(row.feature))
            continue;
        const QString caption = toQString(zorvel::FeatureCatalogue()[row.feature].reportCaption);
        // The caption's right edge marks where the blank part of the row begins, so the box must
        // be found before the words on the line can be judged.
        const QRectF captionBox = findText(m_filled, caption, row.top, RowCaptionLeft);
        QVERIFY(!captionBox.isNull());
        for (const PdfWord &word : wordsOnLine(m_filled, row.top)) {
            // Each word on the line has to belong to the caption or be the mark in its own column.
            // Anything else means that an empty option text still put something on the page.
            const bool inCaption = word.box.right() <= captionBox.right() + Tolerance;
            const bool isMark
                = word.text == u"Н"_s && std::abs(word.box.left() - MarkLeft) < Tolerance;
            QVERIFY2(inCaption || isMark,
                     qPrintable(u"feature %1: «%2» printed"_s.arg(row.feature).arg(word.text)));
        }
    }
    // An emptied number: nothing after "№" on the conclusion line.
    const QRectF label = findText(m_filled, u"к заключению эксперта ( к акту ) №"_s, 25.40);
    QVERIFY(!label.isNull());
    for (const PdfWord &word : wordsOnLine(m_filled, 25.40))
        QVERIFY2(word.box.right() <= label.right() + Tolerance, qPrintable(word.text));
}

void ReportPageTest::wrappedCaptions_data()
{
    QTest::addColumn<int>("feature");
    QTest::addColumn<double>("rowTop");
    QTest::newRow("37") << 37 << 243.42;
    QTest::newRow("38") << 38 << 254.00;
}

void ReportPageTest::wrappedCaptions()
{
    QFETCH(int, feature);
    QFETCH(double, rowTop);
    // The row's top belongs to the second line of the caption. The first line stands one 4.23 mm
    // step higher, at 239.19 for feature 37 and 249.77 for 38.
    const double firstTop = rowTop - 4.23;
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();

    // Two lines inside the 108.21 mm box, the second level with the row's
    // option text and mark, the words in their order.
    for (const PdfPage *page : {&m_designed, &m_filled}) {
        QStringList printed;
        for (const double top : {firstTop, rowTop}) {
            QList<PdfWord> line;
            // Keeps words that start before 14.82 + 108.21 = 123.03 mm. The second line also
            // carries the option text and the mark, which are not part of the caption.
            for (const PdfWord &word : wordsOnLine(*page, top)) {
                if (word.box.left() < RowCaptionLeft + 108.21)
                    line.append(word);
            }
            QVERIFY2(!line.isEmpty(), qPrintable(u"no line at %1 mm"_s.arg(top)));
            QVERIFY(std::abs(line.first().box.left() - RowCaptionLeft) < Tolerance);
            QVERIFY(std::abs(line.first().box.top() - top) < Tolerance);
            QVERIFY(line.last().box.right() <= RowCaptionLeft + 108.21 + Tolerance);
            for (const PdfWord &word : line)
                printed.append(word.text);
        }
        // The words are joined with single spaces, so the catalogue text is simplified to match; a
        // line break or double space inside it makes no difference.
        QCOMPARE(printed.join(u' '),
                 toQString(zorvel::FeatureCatalogue()[feature].reportCaption).simplified());
    }
}

void ReportPageTest::headingWiderThanSheet()
{
    TQRZorvelForm report;
    const QString heading = FilledTitle + u" — "_s + FilledTitle;
    report.QRLabelTit->setCaption(heading);
    const QRectF geometry = report.QRLabelTit->geometryMm();
    // Makes sure the case is a real one: if the doubled heading fitted the sheet, the checks below
    // would prove nothing about overflow.
    QVERIFY(geometry.width() > zorvel::SheetWidthMm);
    // Keeping the centre means the line starts left of the paper. At a width of 215.9 mm the left
    // edge would already be at 107.42 - 107.95 = -0.53 mm.
    QVERIFY(std::abs(geometry.center().x() - HeadingCentre) < 1e-9);

    PdfPage page;
    QVERIFY(renderPdf(report, u"wide.pdf"_s, page));
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    // One line, not wrapped: every word above the method heading stands on
    // the heading's line, and the words that land on the sheet are where the
    // centred line puts them.
    int onLine = 0;
    // The loop stops at the first word at or below 12 mm, just above the method heading at 12.44,
    // so it relies on the words being listed from the top of the page down.
    for (const PdfWord &word : page.words) {
        if (word.box.top() >= 12.0)
            break;
        QVERIFY2(std::abs(word.box.top() - 6.35) < Tolerance, qPrintable(word.text));
        ++onLine;
    }
    // Without this, a page on which no heading word was found would pass, since the loop would
    // have checked nothing.
    QVERIFY(onLine > 0);
    // The dash between the two halves lands where a line centred on the
    // heading's centre puts it.
    const QFontMetricsF metrics(report.QRLabelTit->font(), zorvel::measureDevice());
    // Font metrics come in pixels of the measuring device and positions in millimetres. At 96 dpi,
    // for example, one pixel would be 25.4 / 96 = 0.2646 mm.
    const double mmPerPx = 25.4 / zorvel::measureDevice()->logicalDpiX();
    const double dashLeft
        = geometry.left() + metrics.horizontalAdvance(FilledTitle + u" "_s) * mmPerPx;
    // The long dash occurs once in the heading, since FilledTitle itself has only hyphens, so it
    // marks a single known point near the middle of the line.
    const QRectF dash = findText(page, u"—"_s, 6.35);
    QVERIFY(!dash.isNull());
    QVERIFY2(std::abs(dash.left() - dashLeft) < Tolerance,
             qPrintable(u"dash at %1 mm, expected %2"_s.arg(dash.left()).arg(dashLeft)));
}

void ReportPageTest::printerGetsLetterFullPage()
{
    // What accepting a CUPS print dialog leaves behind on the report's
    // printer: A4, landscape, margins. The user then prints from the preview.
    TQRZorvelForm report;
    QPrinter &printer = *zorvel::test::waitForPrinter(report.printers());
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    printer.setFullPage(false);
    printer.setDocName(u"Документ"_s);

    TQRPreviewWindow preview(report, zorvel::test::waitForScreenPrinter(report.printers()));
    preview.findChild<QAction *>(u"actionPrint"_s)->trigger();
    QVERIFY(!preview.findChild<QMessageBox *>());
    QVERIFY(QFile::exists(path));
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    PdfPage page;
    QString error;
    QVERIFY2(readPdfWords(path, page, error), qPrintable(error));
    QVERIFY(std::abs(page.sizeMm.width() - 215.9) < Tolerance);
    QVERIFY(std::abs(page.sizeMm.height() - 279.4) < Tolerance);
    QCOMPARE(page.title, u"Зорвел"_s);
    // Positions from the sheet's corner: margins move nothing.
    const QRectF first
        = findText(page, toQString(zorvel::FeatureCatalogue()[0].reportCaption), 40.22);
    QVERIFY(std::abs(first.left() - RowCaptionLeft) < Tolerance);
    QVERIFY(std::abs(first.top() - 40.22) < Tolerance);
}

void ReportPageTest::landscapeChosenInPrintSetup()
{
    // The one paper choice the report takes from the print set-up.
    TQRZorvelForm report;
    QPrinter &printer = *zorvel::test::waitForPrinter(report.printers());
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath(u"landscape.pdf"_s);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));

    report.setOrientation(QPageLayout::Landscape);
    TQRPreviewWindow preview(report, zorvel::test::waitForScreenPrinter(report.printers()));
    preview.findChild<QAction *>(u"actionPrint"_s)->trigger();
    QVERIFY(!preview.findChild<QMessageBox *>());
    QVERIFY(QFile::exists(path));
    ZORVEL_SKIP_UNLESS_PAGE_READABLE();
    PdfPage page;
    QString error;
    QVERIFY2(readPdfWords(path, page, error), qPrintable(error));
    QVERIFY(std::abs(page.sizeMm.width() - 279.4) < Tolerance);
    QVERIFY(std::abs(page.sizeMm.height() - 215.9) < Tolerance);
    // Still from the sheet's corner.
    const QRectF first
        = findText(page, toQString(zorvel::FeatureCatalogue()[0].reportCaption), 40.22);
    QVERIFY(std::abs(first.left() - RowCaptionLeft) < Tolerance);
}

void ReportPageTest::pageRangeWithoutThePagePrintsNothing()
{
    TQRZorvelForm report;
    QPrinter &printer = *zorvel::test::waitForPrinter(report.printers());
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = m_dir.filePath(u"range.pdf"_s);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);

    TQRPreviewWindow preview(report, zorvel::test::waitForScreenPrinter(report.printers()));
    const QString error = preview.printPage();
    QVERIFY(!error.isEmpty());
    // The user reads why in the preview.
    auto *message = preview.findChild<QMessageBox *>(u"pageMessage"_s);
    QVERIFY(message);
    QCOMPARE(message->text(), error);
    QVERIFY(!QFile::exists(path));
}

// Supplies the main function and the application object that fonts and preview windows need. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(ReportPageTest)
#include "ReportPageTest.moc"

// The main window and the About box, driven through their widgets as the expert
// uses them: find by object name, click, and look at what the window shows.
#include "app/settings/FileSettingsKey.h"
#include "core/FeatureCatalogue.h"
#include "report/ReportPol.h"
#include "ui/About.h"
#include "ui/FeatureCaption.h"
#include "ui/ZorvelMain.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <fstream>
#include <functional>
#include <memory>

using namespace zorvel;
using namespace Qt::StringLiterals;

namespace {

// In panel order: index 0 is panel 1 of the catalogue, index 7 is panel 8. visiblePanels() reports
// names in this order.
const QStringList PanelNames {QStringLiteral("PanelLob"),  QStringLiteral("PanelTem"),
                              QStringLiteral("PanelZat"),  QStringLiteral("PanelOsn"),
                              QStringLiteral("PanelVis"),  QStringLiteral("PanelLic"),
                              QStringLiteral("PanelChel"), QStringLiteral("PanelShv")};
// The buttons of panels 1 to 5, so panel p is at index p - 1. They are on show only while the
// section behind ButtonOtdel is open.
const QStringList BoneButtons {QStringLiteral("ButtonKost"), QStringLiteral("SpeedButton6"),
                               QStringLiteral("SpeedButton7"), QStringLiteral("SpeedButton8"),
                               QStringLiteral("SpeedButton9")};
// Index 0 opens the section that holds the five bone panels and has no panel of its own. Indexes 1
// to 3 open panels 6 to 8, so panel p is at p - LastBonePanel: panel 8 is 8 - 5 = 3, SpeedButton4.
const QStringList SectionButtons {QStringLiteral("ButtonOtdel"), QStringLiteral("SpeedButton2"),
                                  QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton4")};

// Builds the object name from the button's tag. Tags run three to a feature, 3 * feature + option,
// with male-type 0, female-type 1 and not counted 2. Feature 37's female-type button is therefore
// 3 * 37 + 1 = 112, and tag 65 is feature 21, not counted.
QString OptionButton(int tag)
{
    return QStringLiteral("OptionButton%1").arg(tag);
}

// A settings file of the test's own; the machine's file is never touched.
class SettingsFile
{
public:
    SettingsFile()
        : m_key(std::filesystem::path(m_root.path().toStdString()))
    { }

    // Until this is called there is no file at all, which is how the "no settings" case of the
    // expert list comes about.
    void write(const QByteArray &contents)
    {
        // An ofstream creates the file but not its directories, so without this the write would
        // fail unnoticed.
        std::filesystem::create_directories(m_key.filePath().parent_path());
        // Binary mode keeps the bytes and line ends as the test gives them. The stream is a
        // temporary, so it is flushed and closed at the end of the statement, before a window
        // reads the file.
        std::ofstream(m_key.filePath(), std::ios::binary)
            .write(contents.constData(), contents.size());
    }
    const SettingsKey &key() const { return m_key; }

private:
    // Declared before m_key on purpose: members are built in this order, and the key's path is
    // taken from this directory. The directory and what is in it go when the object is destroyed.
    QTemporaryDir m_root;
    FileSettingsKey m_key;
};

} // namespace

// Each test gets a window, an About box and a settings file of its own from init(), so marks,
// navigation and the box's position do not carry over from one test or data row to the next.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState();
    void window();
    void followsWidth();
    void pictures();
    void geometry_data();
    void geometry();
    void captions_data();
    void captions();
    void captionRelief();
    void optionButtonsNameTheirFeature();
    void focus();
    void menu();

    void navigation_data();
    void navigation();
    void downButtonClickedAgain();

    void workedPath();
    void score_data();
    void score();
    void marksKeptAcrossPanels();

    void expertList_data();
    void expertList();
    void typedExpertName();

    void aboutBox();
    void aboutBoxClosesOnEnter();
    void aboutBoxCloseBoxLeavesWindowAlone();
    void aboutBoxPlace();

private:
    // Searches the whole tree under the window by object name and type. A missing child ends the
    // run through qFatal, because callers use the result at once without a null check; a test that
    // expects a child to be absent cannot use it.
    template<class T = QWidget> T *find(const QString &name) const
    {
        T *child = m_window->findChild<T *>(name);
        if (!child)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return child;
    }
    // The same for the global About box, which exists only between init() and cleanup().
    template<class T = QWidget> T *findInAbout(const QString &name) const
    {
        T *child = AboutBox->findChild<T *>(name);
        if (!child)
            qFatal("no %s named %s in the About box", T::staticMetaObject.className(),
                   qPrintable(name));
        return child;
    }
    QAbstractButton *button(const QString &name) const { return find<QAbstractButton>(name); }
    void click(const QString &name) const;
    void mark(int feature, OptionValue option) const;
    QString visiblePanels() const;
    // Runs About1 from the menu; whileOpen sees the box on show and must close it.
    int runAbout(const std::function<void(TAboutBox &)> &whileOpen) const;

    // Declared before m_window, so it is destroyed after it even if cleanup() has not reset the
    // two.
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<TZorvelPolForm> m_window;
};

// QtTest runs no test function if a check here fails, so a machine with the wrong fonts or locale
// gives one clear failure instead of many wrong widths and decimal separators.
void MainWindowTest::initTestCase()
{
    // The tests close the window and open others; the application stays.
    QApplication::setQuitOnLastWindowClosed(false);
    // The application owns the report form, so it lives through all the tests, while init() and
    // cleanup() replace the windows around each one.
    QRZorvelForm = new TQRZorvelForm(qApp);

    // Widths and line breaks of the rows rely on the metric twin of Times New Roman.
    QFont times(QStringLiteral("Times New Roman"));
    // The size and weight that captions() expects of the feature captions. QFontInfo gives the
    // face really matched, not the one asked for, which is what the comparison needs.
    times.setPixelSize(16);
    times.setBold(true);
    QCOMPARE(QFontInfo(times).family(), QStringLiteral("Liberation Serif"));
    // The decimal comma is only seen under Russian regional settings.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
}

// The order counts: the settings file must be written before the window is built from its key. The
// two globals are set by hand, here and in cleanup(), as the window's About1 action works on the
// box that AboutBox points to.
void MainWindowTest::init()
{
    m_settings = std::make_unique<SettingsFile>();
    // Name1 is the name startState() expects in the field, and typedExpertName() relies on there
    // being exactly four names.
    m_settings->write("Title=Отделение\nName1=Воронцов А.В.\nName2=Белова Н.С.\n"
                      "Name3=Громов И.П.\nName4=Ларионова Е.М.\n");
    AboutBox = new TAboutBox;
    m_window = std::make_unique<TZorvelPolForm>(m_settings->key());
    ZorvelPolForm = m_window.get();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// The global is cleared before the window it points to is destroyed, so it never dangles. The
// settings go last and so outlive the window built from them.
void MainWindowTest::cleanup()
{
    ZorvelPolForm = nullptr;
    m_window.reset();
    delete AboutBox;
    AboutBox = nullptr;
    m_settings.reset();
}

// qFail records the failure but does not leave this function, so the click is still sent and the
// test goes on to its next check. The visibility test is what makes a click on a button of a
// hidden panel count as an error instead of passing quietly.
void MainWindowTest::click(const QString &name) const
{
    QAbstractButton *target = button(name);
    if (!target->isVisible())
        QTest::qFail(qPrintable(name + QStringLiteral(" is not on show")), __FILE__, __LINE__);
    QTest::mouseClick(target, Qt::LeftButton);
}

// Goes to the feature's panel as the expert does, then clicks the option.
void MainWindowTest::mark(int feature, OptionValue option) const
{
    // Panels count from 1. Feature 1 is on panel 1 and goes through BoneButtons[0]; feature 37 is
    // on panel 8 and goes through SectionButtons[3].
    const int panel = static_cast<int>(FeatureCatalogue()[feature].panel);
    if (panel <= LastBonePanel) {
        // With panel 6, 7 or 8 on show the bone buttons are hidden, and click() would fail on
        // them. Opening the first section brings them back.
        if (!button(BoneButtons[0])->isVisible())
            click(SectionButtons[0]);
        click(BoneButtons[panel - 1]);
    } else {
        click(SectionButtons[panel - LastBonePanel]);
    }
    click(OptionButton(TagOf(feature, option)));
}

// isVisible() is false while any parent is hidden, so this is empty before the window is shown.
// All names on show are joined, so two panels at once read "PanelLob,PanelTem" and fail a
// comparison with a single name.
QString MainWindowTest::visiblePanels() const
{
    QStringList shown;
    for (const QString &name : PanelNames)
        if (find(name)->isVisible())
            shown << name;
    return shown.join(u',');
}

void MainWindowTest::startState()
{
    QCOMPARE(visiblePanels(), QStringLiteral("PanelLob"));
    QVERIFY(button(QStringLiteral("ButtonOtdel"))->isChecked());
    QVERIFY(button(QStringLiteral("ButtonKost"))->isChecked());
    for (const QString &name : BoneButtons)
        QVERIFY2(button(name)->isVisible(), qPrintable(name));

    // Goes through all 120 buttons, those on hidden panels included: the tag property must agree
    // with the object name, and in every row just the not-counted option is down.
    for (int feature = 0; feature < FeatureCount; ++feature) {
        for (OptionValue option = 0; option < OptionCount; ++option) {
            auto *optionButton = button(OptionButton(TagOf(feature, option)));
            QCOMPARE(optionButton->property("tag").toInt(), TagOf(feature, option));
            QCOMPARE(optionButton->isChecked(), option == OptionNotCounted);
        }
    }
    QCOMPARE(find<QLabel>(QStringLiteral("LabelKoef"))->text(), QStringLiteral("0"));
    QCOMPARE(find<QLabel>(QStringLiteral("LabelSex"))->text(), QStringLiteral("Н"));
    auto *combo = find<QComboBox>(QStringLiteral("ComboBox1"));
    QCOMPARE(combo->currentText(), QStringLiteral("Воронцов А.В."));
    // A name wider than the field shows from its beginning.
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
    QCOMPARE(QFontInfo(combo->font()).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(find<QLineEdit>(QStringLiteral("EditPril"))->text().isEmpty());
    QVERIFY(find<QLineEdit>(QStringLiteral("EditExpertiz"))->text().isEmpty());
    // Every feature starts as not counted. The same 40 is the sum of men, women and unknown that
    // score() checks after marking.
    QCOMPARE(m_window->assessment().CountUnknown, 40);
}

// Position and sizes are those of the untouched window. The central area starts right below the
// menu bar, so the menu's height is added to the 501 pixels and does not cut into them.
void MainWindowTest::window()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Зорвел"));
    QCOMPARE(m_window->pos(), QPoint(64, 8));
    QCOMPARE(m_window->centralWidget()->size(), QSize(600, 501));
    QCOMPARE(m_window->centralWidget()->y(), m_window->menuBar()->height());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // Equal limits would fix the size. The window has no maximise button but can still be resized,
    // which followsWidth() needs.
    QVERIFY(m_window->minimumSize() != m_window->maximumSize());
}

void MainWindowTest::followsWidth()
{
    // The central area grows from 600 x 501 to 800 x 561. The window system may apply a resize
    // later, so the size is polled before any child is measured.
    m_window->resize(m_window->width() + 200, m_window->height() + 60);
    QTRY_COMPARE(m_window->centralWidget()->size(), QSize(800, 561));

    // The header picture and the panels take only the extra width. The panel stays 393 high, from
    // 65 to 458, and its picture keeps one pixel clear on each side: 800 - 2 = 798.
    QCOMPARE(find(QStringLiteral("Image1"))->geometry(), QRect(0, 0, 800, 65));
    QCOMPARE(find(QStringLiteral("PanelLob"))->geometry(), QRect(0, 65, 800, 393));
    QCOMPARE(find(QStringLiteral("Image10"))->geometry(), QRect(1, 1, 798, 391));
    // A hidden panel has to follow as well, or it would come up at the old width when its button
    // is clicked.
    QCOMPARE(find(QStringLiteral("PanelShv"))->width(), 800);
    // The strip's background takes all the extra height: 43 + 60 = 103, down to the bottom edge at
    // 561.
    QCOMPARE(find(QStringLiteral("Image3"))->geometry(), QRect(0, 458, 800, 103));
    // Everything else stays where it was.
    QCOMPARE(find(QStringLiteral("LabelSex"))->pos(), QPoint(49, 466));
    QCOMPARE(find(QStringLiteral("SpeedButton4"))->pos(), QPoint(448, 0));
    QCOMPARE(find(OptionButton(11))->pos(), QPoint(479, 136));
}

// The pictures at their designed sizes, and one decoded panel picture shared
// by all eight panels.
void MainWindowTest::pictures()
{
    QCOMPARE(find<QLabel>(QStringLiteral("Image1"))->pixmap().size(), QSize(600, 65));
    QCOMPARE(find<QLabel>(QStringLiteral("Image3"))->pixmap().size(), QSize(600, 45));
    const QPixmap panel = find<QLabel>(QStringLiteral("Image10"))->pixmap();
    QCOMPARE(panel.size(), QSize(598, 391));
    // Equal cache keys mean the labels share one pixmap's data. A second decoding of the same
    // picture would look alike but have a key of its own, so comparing sizes or pixels would not
    // notice it.
    for (int i : {2, 4, 5, 6, 7, 8, 9})
        QCOMPARE(find<QLabel>(QStringLiteral("Image%1").arg(i))->pixmap().cacheKey(),
                 panel.cacheKey());
    const QIcon glyph = button(QStringLiteral("ButtonPrint"))->icon();
    QCOMPARE(glyph.availableSizes(), QList<QSize> {QSize(24, 23)});
    // The button shows its glyph alone, so a text here would change its look.
    QVERIFY(button(QStringLiteral("ButtonPrint"))->text().isEmpty());
    QCOMPARE(m_window->windowIcon().availableSizes().size(), 2);
}

// Rectangles are relative to each widget's parent: option buttons to their panel, the header and
// the strip to the central area. That is why the picture inside a panel starts at (1, 1). Hidden
// panels are measured too, so they must be laid out without having been shown.
void MainWindowTest::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");

    // Header and panels.
    QTest::newRow("ButtonOtdel") << "ButtonOtdel" << QRect(0, 0, 150, 25);
    QTest::newRow("SpeedButton3") << "SpeedButton3" << QRect(299, 0, 150, 25);
    QTest::newRow("SpeedButton4") << "SpeedButton4" << QRect(448, 0, 150, 25);
    QTest::newRow("SpeedButton9") << "SpeedButton9" << QRect(480, 32, 120, 25);
    QTest::newRow("PanelChel") << "PanelChel" << QRect(0, 65, 600, 393);
    QTest::newRow("Image7 fills PanelLic") << "Image7" << QRect(1, 1, 598, 391);
    // Rows: the first, the second-line female buttons, the odd ones out.
    QTest::newRow("0 male") << OptionButton(0) << QRect(144, 16, 217, 25);
    // Tag 10 is feature 3, option 1 (3 * 3 + 1). Its button stands 32 pixels below the not-counted
    // button of the same row, at y 168 against 136.
    QTest::newRow("3 female, second line") << OptionButton(10) << QRect(200, 168, 345, 25);
    QTest::newRow("3 not counted at 479") << OptionButton(11) << QRect(479, 136, 112, 25);
    // Tag 118 is 3 * 39 + 1. Feature 39 has the last number but stands between features 3 and 4 on
    // the first panel, so row order cannot be worked out from feature numbers.
    QTest::newRow("39 female, fifth row") << OptionButton(118) << QRect(344, 208, 129, 25);
    QTest::newRow("4 female, second line") << OptionButton(13) << QRect(360, 288, 177, 25);
    QTest::newRow("5 male") << OptionButton(15) << QRect(152, 339, 185, 25);
    QTest::newRow("10 female a pixel lower") << OptionButton(31) << QRect(288, 15, 185, 25);
    QTest::newRow("10 not counted") << OptionButton(32) << QRect(480, 16, 112, 25);
    QTest::newRow("11 male, 24 high") << OptionButton(33) << QRect(160, 72, 273, 24);
    QTest::newRow("11 female, second line") << OptionButton(34) << QRect(352, 104, 185, 25);
    QTest::newRow("19 female, second line") << OptionButton(58) << QRect(416, 272, 105, 25);
    QTest::newRow("37 not counted") << OptionButton(113) << QRect(480, 32, 112, 25);
    QTest::newRow("38 female") << OptionButton(115) << QRect(312, 112, 161, 25);
    // Result strip.
    QTest::newRow("Image3") << "Image3" << QRect(0, 458, 600, 43);
    // The strip begins at y 458, where the panels end (65 + 393), and its 43 pixels reach the
    // central area's height of 501.
    QTest::newRow("LabelSex") << "LabelSex" << QRect(49, 466, 21, 19);
    QTest::newRow("LabelKoef") << "LabelKoef" << QRect(116, 470, 58, 19);
    QTest::newRow("ComboBox1") << "ComboBox1" << QRect(240, 467, 105, 24);
    QTest::newRow("EditPril") << "EditPril" << QRect(415, 467, 41, 24);
    QTest::newRow("EditExpertiz") << "EditExpertiz" << QRect(520, 467, 41, 24);
    QTest::newRow("ButtonPrint") << "ButtonPrint" << QRect(566, 463, 33, 33);
}

void MainWindowTest::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QCOMPARE(find(name)->geometry(), rect);
}

void MainWindowTest::captions_data()
{
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");

    // The designed rows: panel, feature, t, wrap width, lines.
    struct Row {
        const char *panel;
        int feature, top, width, lines;
    };
    // One row for each of the 40 features, grouped by panel and listed from top to bottom, with 39
    // in its place on the first panel. A new or moved feature needs its row here, as captions()
    // tests nothing that is not listed.
    const Row rows[] = {
        {"PanelLob", 0, 7, 135, 2},     {"PanelLob", 1, 60, 111, 1},
        {"PanelLob", 2, 97, 106, 1},    {"PanelLob", 3, 155, 132, 1},
        {"PanelLob", 39, 209, 161, 2},  {"PanelLob", 4, 263, 143, 2},
        {"PanelLob", 5, 320, 141, 3},   {"PanelTem", 6, 7, 130, 3},
        {"PanelTem", 7, 76, 129, 1},    {"PanelTem", 8, 115, 128, 1},
        {"PanelTem", 9, 153, 146, 3},   {"PanelZat", 10, 7, 140, 2},
        {"PanelZat", 11, 68, 108, 2},   {"PanelZat", 12, 163, 143, 1},
        {"PanelOsn", 13, 7, 171, 4},    {"PanelVis", 14, 11, 176, 1},
        {"PanelVis", 15, 47, 243, 1},   {"PanelVis", 16, 73, 250, 3},
        {"PanelVis", 17, 139, 233, 2},  {"PanelVis", 18, 183, 213, 2},
        {"PanelVis", 19, 230, 229, 2},  {"PanelVis", 20, 294, 195, 4},
        {"PanelLic", 21, 11, 78, 1},    {"PanelLic", 22, 42, 184, 2},
        {"PanelLic", 23, 89, 159, 2},   {"PanelLic", 24, 139, 174, 2},
        {"PanelLic", 25, 183, 209, 3},  {"PanelLic", 26, 248, 212, 2},
        {"PanelLic", 27, 296, 160, 2},  {"PanelLic", 28, 344, 195, 2},
        {"PanelChel", 29, 11, 150, 2},  {"PanelChel", 30, 58, 205, 2},
        {"PanelChel", 31, 107, 211, 2}, {"PanelChel", 32, 155, 197, 2},
        {"PanelChel", 33, 207, 177, 1}, {"PanelChel", 34, 248, 202, 1},
        {"PanelChel", 35, 280, 203, 2}, {"PanelChel", 36, 327, 183, 2},
        {"PanelShv", 37, 19, 250, 3},   {"PanelShv", 38, 91, 214, 3},
    };
    // The feature number is also the name of the data row, so a single caption can be run by
    // itself from the command line.
    for (const Row &row : rows)
        QTest::addRow("%d", row.feature)
            << row.feature << QString::fromLatin1(row.panel) << row.top << row.width << row.lines;
}

// The caption sits at (7, t), wraps near its designed width into its designed
// number of lines of 19 pixels, and its box holds them all. The designed face
// measures a little narrower than its stand-in, so the wrap width may be up to
// 4 pixels wider, a difference the designed rows already allow between the two
// copies of a caption.
void MainWindowTest::captions()
{
    QFETCH(int, feature);
    QFETCH(QString, panel);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, lines);

    // Captions are numbered by feature, not by tag: FeatureCaption39 belongs to the buttons 117 to
    // 119.
    auto *caption = find<FeatureCaption>(QStringLiteral("FeatureCaption%1").arg(feature));
    QCOMPARE(caption->parentWidget()->objectName(), panel);
    QCOMPARE(caption->pos(), QPoint(7, top));
    // Checked together with the line count: a caption given a little more room must still break
    // into the designed number of lines. For feature 0 that allows 135 to 139 pixels and exactly
    // two lines.
    QVERIFY2(caption->wrapWidth() >= width && caption->wrapWidth() <= width + 4,
             qPrintable(QString::number(caption->wrapWidth())));
    QCOMPARE(caption->lineCount(), lines);
    // Four lines, as for feature 13, need at least 76 pixels; a lower box would cut off the last
    // line.
    QVERIFY(caption->contentsRect().height() >= lines * 19);

    const QFontInfo font(caption->font());
    QCOMPARE(font.family(), QStringLiteral("Liberation Serif"));
    QVERIFY(font.bold());
    QCOMPARE(font.pixelSize(), 16);
}

// The white copy: one pixel right of and below the dark text, and on feature 12
// without the colon.
void MainWindowTest::captionRelief()
{
    auto *jugular = find<FeatureCaption>(QStringLiteral("FeatureCaption12"));
    QCOMPARE(jugular->text(), QStringLiteral("Яремные отростки:"));
    QCOMPARE(jugular->whiteText(), QStringLiteral("Яремные отростки"));
    auto *flattening = find<FeatureCaption>(QStringLiteral("FeatureCaption0"));
    QCOMPARE(flattening->whiteText(), flattening->text());

    // Pure white only comes from the white copy, and it shows where the dark
    // text, one pixel up and left, does not cover it.
    const QImage image = flattening->grab().toImage();
    int white = 0;
    int whiteBelowDark = 0;
    // Starts at 1 in both directions because each pixel is compared with its neighbour up and to
    // the left.
    for (int y = 1; y < image.height(); ++y) {
        for (int x = 1; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                continue;
            ++white;
            if (qGray(image.pixel(x - 1, y - 1)) < 128)
                ++whiteBelowDark;
        }
    }
    // Enough white must be found first; without this a caption painted with no white copy at all
    // would give no useful answer to the next check.
    QVERIFY2(white > 30, qPrintable(QString::number(white)));
    // More than half of the white pixels must have a dark one diagonally above. Not all can: parts
    // of the white copy are offset from gaps or soft edges of the dark text.
    QVERIFY2(whiteBelowDark * 2 > white, qPrintable(QString::number(whiteBelowDark)));
}

// Tags 15 and 27 are the male-type options of features 5 and 9, which share one text. Tag 14 is
// feature 4's not-counted option, so that kind of button is described as well.
void MainWindowTest::optionButtonsNameTheirFeature()
{
    // Many buttons read "Имеется"; the description tells them apart.
    auto *crest = button(OptionButton(15));
    auto *elevation = button(OptionButton(27));
    QCOMPARE(crest->text(), elevation->text());
    QCOMPARE(crest->accessibleDescription(),
             QStringLiteral("Гребень на скуловом отростке и чешуе:"));
    QCOMPARE(elevation->accessibleDescription(),
             QStringLiteral("Возвышение по ходу стреловидного шва:"));
    QCOMPARE(button(OptionButton(14))->accessibleDescription(),
             QStringLiteral("Надглазничная выемка:"));
}

void MainWindowTest::focus()
{
    // Keyboard focus is given only in an active window; without the wait the hasFocus() checks
    // could run out of time.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *combo = find<QComboBox>(QStringLiteral("ComboBox1"));
    auto *pril = find(QStringLiteral("EditPril"));
    auto *expertiz = find(QStringLiteral("EditExpertiz"));

    QWidgetList focusable;
    // Collects what Tab can reach on the visible part of the window. Widgets that pass their focus
    // on, and the combo box's own line edit, are left out, or the expert field would be counted
    // more than once. The option and navigation buttons must not appear here.
    for (QWidget *widget : m_window->findChildren<QWidget *>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(m_window.get())
            && widget->focusProxy() == nullptr && widget->parentWidget() != combo)
            focusable << widget;
    QCOMPARE(focusable.size(), 3);
    QVERIFY(focusable.contains(combo) && focusable.contains(pril) && focusable.contains(expertiz));

    // Walks the ring once forwards, including the wrap from the last field to the first, then one
    // step back over that same wrap.
    combo->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(combo->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(pril->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(expertiz->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(combo->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTRY_VERIFY(expertiz->hasFocus());
}

// The ampersands are compared as part of the texts, since they set each entry's mnemonic letter.
void MainWindowTest::menu()
{
    const QList<QAction *> bar = m_window->menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->text(), QStringLiteral("&Файл"));
    QCOMPARE(bar[1]->text(), QStringLiteral("&Помощь"));

    const QList<QAction *> file = bar[0]->menu()->actions();
    QCOMPARE(file.size(), 3);
    QCOMPARE(file[0]->objectName(), QStringLiteral("N1"));
    QCOMPARE(file[0]->text(), QStringLiteral("&Печать"));
    QCOMPARE(file[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(file[1]->objectName(), QStringLiteral("N2"));
    QVERIFY(file[1]->isSeparator());
    QCOMPARE(file[2]->objectName(), QStringLiteral("ExitItem"));
    QCOMPARE(file[2]->text(), QStringLiteral("В&ыход"));

    const QList<QAction *> help = bar[1]->menu()->actions();
    QCOMPARE(help.size(), 1);
    QCOMPARE(help[0]->objectName(), QStringLiteral("About1"));
    QCOMPARE(help[0]->text(), QStringLiteral("&О программе..."));

    // "В&ыход" closes the window, with nothing asked.
    file[2]->trigger();
    // The window is only hidden here; cleanup() still destroys it. The application keeps running
    // because initTestCase() turned off quitting with the last window.
    QVERIFY(!m_window->isVisible());
}

// Each row is a list of clicks from the start state and what must then be on show: the panel,
// whether the bone buttons are visible, and which button is down in each of the two groups. The
// sections remember the bone: after SpeedButton6 and SpeedButton2, ButtonOtdel leads back to
// PanelTem and not to PanelLob.
void MainWindowTest::navigation_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("bonesShown");
    QTest::addColumn<QString>("sectionDown");
    QTest::addColumn<QString>("boneDown");

    QTest::newRow("start, Лобная кость changes nothing")
        << QStringList {u"ButtonKost"_s} << "PanelLob" << true << "ButtonOtdel"
        << "ButtonKost";
    QTest::newRow("start, Мозговой отдел changes nothing")
        << QStringList {u"ButtonOtdel"_s} << "PanelLob" << true << "ButtonOtdel"
        << "ButtonKost";
    QTest::newRow("each bone") << QStringList {u"SpeedButton7"_s} << "PanelZat" << true
                               << "ButtonOtdel"
                               << "SpeedButton7";
    QTest::newRow("bone to bone") << QStringList {u"SpeedButton8"_s, u"SpeedButton6"_s}
                                  << "PanelTem" << true << "ButtonOtdel"
                                  << "SpeedButton6";
    QTest::newRow("Теменная, Лицевой: bones hidden")
        << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s} << "PanelLic" << false
        << "SpeedButton2"
        << "SpeedButton6";
    QTest::newRow("Теменная, Лицевой, Мозговой: back to Теменная")
        << QStringList {u"SpeedButton6"_s, u"SpeedButton2"_s, u"ButtonOtdel"_s} << "PanelTem"
        << true << "ButtonOtdel"
        << "SpeedButton6";
    QTest::newRow("Швы, Нижняя челюсть: bones stay hidden")
        << QStringList {u"SpeedButton4"_s, u"SpeedButton3"_s} << "PanelChel" << false
        << "SpeedButton3"
        << "ButtonKost";
    QTest::newRow("Височная, Мозговой changes nothing")
        << QStringList {u"SpeedButton9"_s, u"ButtonOtdel"_s} << "PanelVis" << true << "ButtonOtdel"
        << "SpeedButton9";
    QTest::newRow("a section clicked again") << QStringList {u"SpeedButton4"_s, u"SpeedButton4"_s}
                                             << "PanelShv" << false << "SpeedButton4"
                                             << "ButtonKost";
    QTest::newRow("Основная, Швы, Мозговой, Лобная")
        << QStringList {u"SpeedButton8"_s, u"SpeedButton4"_s, u"ButtonOtdel"_s, u"ButtonKost"_s}
        << "PanelLob" << true << "ButtonOtdel"
        << "ButtonKost";
}

void MainWindowTest::navigation()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, panel);
    QFETCH(bool, bonesShown);
    QFETCH(QString, sectionDown);
    QFETCH(QString, boneDown);

    // The clicks go through click(), so a row that uses a bone button while the bones are hidden
    // fails at that step.
    for (const QString &name : clicks)
        click(name);

    QCOMPARE(visiblePanels(), panel);
    for (const QString &name : BoneButtons)
        QCOMPARE(button(name)->isVisible(), bonesShown);
    // Comparing every button with the expected name checks both that the right one is down and
    // that no other is.
    for (const QString &name : SectionButtons)
        QCOMPARE(button(name)->isChecked(), name == sectionDown);
    // The bone group keeps its down button while hidden.
    for (const QString &name : BoneButtons)
        QCOMPARE(button(name)->isChecked(), name == boneDown);
}

// A click on the button that is already down leaves it down and still reaches
// the handler, for option and navigation buttons alike.
void MainWindowTest::downButtonClickedAgain()
{
    auto *notCounted = button(OptionButton(5));
    // The group's signal is watched, not the checked state, because that state does not change on
    // a repeated click. The id it carries is the button's tag, here 5.
    QSignalSpy optionClicks(notCounted->group(), &QButtonGroup::idClicked);
    click(OptionButton(5));
    QVERIFY(notCounted->isChecked());
    QCOMPARE(optionClicks.size(), 1);
    QCOMPARE(optionClicks.front().front().toInt(), 5);

    click(OptionButton(3));
    click(OptionButton(3));
    QVERIFY(button(OptionButton(3))->isChecked());
    // One click on button 5 and two on button 3, which is in the same group.
    QCOMPARE(optionClicks.size(), 3);
    QCOMPARE(find<QLabel>(QStringLiteral("LabelKoef"))->text(), QStringLiteral("100"));
    // The second click on the male-type option must not count the feature twice.
    QCOMPARE(m_window->assessment().CountMen, 1);

    auto *bone = button(QStringLiteral("ButtonKost"));
    QSignalSpy boneClicks(bone->group(), &QButtonGroup::idClicked);
    click(QStringLiteral("ButtonKost"));
    QVERIFY(bone->isChecked());
    QCOMPARE(boneClicks.size(), 1);
}

// "Не выражены" of "Лобные бугры:" on the frontal bone, straight after start.
void MainWindowTest::workedPath()
{
    auto *notProminent = button(OptionButton(3));
    QCOMPARE(notProminent->text(), QStringLiteral("Не выражены"));
    click(OptionButton(3));

    QVERIFY(notProminent->isChecked());
    // Taking one option of a row releases the one that was down, here the not-counted option of
    // feature 1 (3 * 1 + 2).
    QVERIFY(!button(OptionButton(5))->isChecked());
    QCOMPARE(find<QLabel>(QStringLiteral("LabelKoef"))->text(), QStringLiteral("100"));
    QCOMPARE(find<QLabel>(QStringLiteral("LabelSex"))->text(), QStringLiteral("М"));
    const AssessmentState &state = m_window->assessment();
    QCOMPARE(state.FeatureOptions[1], OptionMale);
    QCOMPARE(state.CountMen, 1);
    QCOMPARE(state.CountWom, 0);
    QCOMPARE(state.CountUnknown, 39);
}

// The expected values are 100 * log10(men / women) to five significant digits: 2:1 gives 30,103
// and 39:1 gives 159,11. With one side at zero there is no such ratio and the text is 100 or -100,
// however many marks there are.
void MainWindowTest::score_data()
{
    QTest::addColumn<int>("men");
    QTest::addColumn<int>("women");
    QTest::addColumn<QString>("koef");
    QTest::addColumn<QString>("sex");

    QTest::newRow("0:1") << 0 << 1 << "-100"
                         << "Ж";
    QTest::newRow("1:1") << 1 << 1 << "0"
                         << "Н";
    QTest::newRow("2:1, decimal comma") << 2 << 1 << "30,103"
                                        << "М";
    QTest::newRow("3:5") << 3 << 5 << "-22,185"
                         << "Ж";
    // log10(15 / 8) is 0,27300, so five digits would read 27,300.
    QTest::newRow("15:8, trailing zeros dropped") << 15 << 8 << "27,3"
                                                  << "М";
    // With 15:8 above, this encloses the limit for "М": 26,324 is still "Н" and 27,3 is not. The
    // next two rows do the same for "Ж", between -20,412 and -20,828, so the two limits are not
    // mirror images.
    QTest::newRow("11:6, just below М") << 11 << 6 << "26,324"
                                        << "Н";
    QTest::newRow("5:8, just above Ж") << 5 << 8 << "-20,412"
                                       << "Н";
    QTest::newRow("13:21, Ж") << 13 << 21 << "-20,828"
                              << "Ж";
    QTest::newRow("39:1") << 39 << 1 << "159,11"
                          << "М";
    QTest::newRow("40:0") << 40 << 0 << "100"
                          << "М";
}

// Marks features across all panels, the first `men` of the screen order
// male-type and the next `women` female-type.
void MainWindowTest::score()
{
    QFETCH(int, men);
    QFETCH(int, women);
    QFETCH(QString, koef);
    QFETCH(QString, sex);

    // Counts features in screen order over all panels. For 2:1 the first two become male-type and
    // the third female-type; the rest are passed over and stay not counted, leaving 40 - 2 - 1 =
    // 37 unknown. Since mark() changes panel by clicks, a high count also exercises the
    // navigation.
    int marked = 0;
    for (const PanelInfo &panel : PanelCatalogue()) {
        for (const int feature : panel.features) {
            if (marked < men + women)
                mark(feature, marked < men ? OptionMale : OptionFemale);
            ++marked;
        }
    }
    QCOMPARE(find<QLabel>(QStringLiteral("LabelKoef"))->text(), koef);
    QCOMPARE(find<QLabel>(QStringLiteral("LabelSex"))->text(), sex);
    QCOMPARE(m_window->assessment().CountMen, men);
    QCOMPARE(m_window->assessment().CountWom, women);
    QCOMPARE(m_window->assessment().CountUnknown, 40 - men - women);
}

void MainWindowTest::marksKeptAcrossPanels()
{
    auto *koef = find<QLabel>(QStringLiteral("LabelKoef"));
    auto *sex = find<QLabel>(QStringLiteral("LabelSex"));
    click(OptionButton(3)); // feature 1, male-type, on the frontal bone
    click(QStringLiteral("SpeedButton4"));
    click(OptionButton(112)); // feature 37, female-type
    // One mark of each sex, made on different panels, cancel out: log10(1 / 1) is 0.
    QCOMPARE(koef->text(), QStringLiteral("0"));
    click(QStringLiteral("SpeedButton2"));
    click(OptionButton(63)); // feature 21, male-type
    // Two male-type against one female-type, so the marks on the panels now hidden are still
    // counted.
    QCOMPARE(koef->text(), QStringLiteral("30,103"));
    QCOMPARE(sex->text(), QStringLiteral("М"));

    click(QStringLiteral("ButtonOtdel"));
    QCOMPARE(visiblePanels(), QStringLiteral("PanelLob"));
    QVERIFY(button(OptionButton(3))->isChecked());
    QVERIFY(!button(OptionButton(5))->isChecked());
    click(QStringLiteral("SpeedButton4"));
    QVERIFY(button(OptionButton(112))->isChecked());
    QVERIFY(!button(OptionButton(113))->isChecked());

    // Taking feature 21 out again, from another panel's point of view.
    click(QStringLiteral("SpeedButton2"));
    // Tag 65 is 3 * 21 + 2, feature 21's not-counted option. It brings the counts back to 1:1 and
    // leaves 38 features unknown.
    click(OptionButton(65));
    QCOMPARE(koef->text(), QStringLiteral("0"));
    QCOMPARE(sex->text(), QStringLiteral("Н"));
    QCOMPARE(m_window->assessment().CountMen, 1);
    QCOMPARE(m_window->assessment().CountWom, 1);
    QCOMPARE(m_window->assessment().CountUnknown, 38);
}

void MainWindowTest::expertList_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("items");

    // Each of these letters takes two bytes in UTF-8, so 259 of them are 518 bytes. That this name
    // is listed and one of 260 is not shows that the limit goes by characters, not by bytes.
    const QByteArray name259 = QString(259, u'Ж').toUtf8();
    const QByteArray name260 = QString(260, u'Ж').toUtf8();

    QTest::newRow("no settings") << false << QByteArray() << QStringList();
    // A missing number does not end the list: Name4 is found although Name1 and Name3 are absent.
    // Title is not taken for a name.
    QTest::newRow("only Name2 and Name4")
        << true << QByteArray("Title=Отделение\nName2=Белова Н.С.\nName4=Ларионова Е.М.\n")
        << QStringList {u"Белова Н.С."_s, u"Ларионова Е.М."_s};
    QTest::newRow("259 characters are listed")
        << true << "Name1=" + name259 + "\nName2=Громов И.П.\n"
        << QStringList {QString(259, u'Ж'), u"Громов И.П."_s};
    QTest::newRow("260 characters are skipped")
        << true << "Name1=" + name260 + "\nName2=Громов И.П.\n"
        << QStringList {u"Громов И.П."_s};
    QTest::newRow("no names at all") << true << QByteArray("Title=Отделение\n") << QStringList();
}

void MainWindowTest::expertList()
{
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, items);

    // A second window with its own settings is built here, as the one from init() has already read
    // its names. The file comes first so that it is written before the window reads it and
    // outlives it.
    SettingsFile settings;
    if (fileExists)
        settings.write(contents);
    TZorvelPolForm window(settings.key());
    auto *combo = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    QVERIFY(combo);

    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, items);
    // The first name found is preselected. value(0) gives an empty string for an empty list, where
    // at(0) would be out of range, so the cases without names need no branch.
    QCOMPARE(combo->currentText(), items.value(0));
    // The window opens as usual whatever the list holds.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("PanelLob"))->isVisible());
}

// A name that is not on the list can be typed, and typing does not add to it.
void MainWindowTest::typedExpertName()
{
    auto *combo = find<QComboBox>(QStringLiteral("ComboBox1"));
    QVERIFY(combo->isEditable());
    combo->setFocus();
    // The field opens with the first listed name in it; selecting it lets the first letter replace
    // it instead of being added to it.
    combo->lineEdit()->selectAll();
    // keyClick takes no Cyrillic letters, so each one is sent as an event that carries its text.
    for (const QChar ch : QStringLiteral("Новиков П.Р."))
        QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    // Return is the key on which an editable combo box would, by Qt's default insert policy, add
    // the text to its list. The count must stay at the four names from init().
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->currentText(), QStringLiteral("Новиков П.Р."));
    QCOMPARE(combo->count(), 4);
}

// Returns the dialog's result code, or -1 if it never finished. Must be given a callback that
// closes the box, since this function does not go on until the box is closed.
int MainWindowTest::runAbout(const std::function<void(TAboutBox &)> &whileOpen) const
{
    bool ran = false;
    // Set up before the menu action, because trigger() does not return while the modal box is
    // open. The timer then fires inside the box's own event loop. Capturing by reference works as
    // this function is still waiting on trigger() at that moment.
    QTimer::singleShot(0, AboutBox, [&] {
        ran = true;
        whileOpen(*AboutBox);
    });
    // Should a check above leave the box open, the test fails instead of hanging.
    QTimer::singleShot(10000, AboutBox, [] { AboutBox->reject(); });
    // Connected before the box opens, as finished is sent before trigger() returns.
    QSignalSpy finished(AboutBox, &QDialog::finished);
    find<QAction>(QStringLiteral("About1"))->trigger();
    if (!ran)
        QTest::qFail("the About box did not open", __FILE__, __LINE__);
    return finished.isEmpty() ? -1 : finished.front().front().toInt();
}

// The callback only collects values and the checks follow once the box is closed. A failing
// QCOMPARE inside the lambda would return from it before accept() and leave the box open until the
// ten-second timer.
void MainWindowTest::aboutBox()
{
    QString title;
    QSize size;
    bool fixed = false;
    bool modal = false;
    Qt::WindowFlags flags;
    QWidget *focused = nullptr;
    QWidgetList focusable;
    runAbout([&](TAboutBox &box) {
        title = box.windowTitle();
        size = box.size();
        fixed = box.minimumSize() == box.maximumSize();
        modal = box.isModal();
        flags = box.windowFlags();
        focused = box.focusWidget();
        for (QWidget *widget : box.findChildren<QWidget *>())
            if (widget->focusPolicy() & Qt::TabFocus)
                focusable << widget;
        // The box is hidden, not destroyed, until cleanup(), so the widget pointers collected
        // above can still be compared below.
        box.accept();
    });
    QCOMPARE(title, QString(22, u' ') + QStringLiteral("О программе"));
    QCOMPARE(size, QSize(332, 166));
    QVERIFY(fixed);
    QVERIFY(modal);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags
              & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint
                 | Qt::WindowContextHelpButtonHint)));

    auto *ok = findInAbout<QPushButton>(QStringLiteral("OKButton"));
    QCOMPARE(focused, ok);
    // With OK as the sole stop, Tab cannot take the focus away from it.
    QCOMPARE(focusable, QWidgetList {ok});
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(136, 138, 65, 23));

    auto *panel = findInAbout<QFrame>(QStringLiteral("Panel1"));
    QCOMPARE(panel->geometry(), QRect(6, 7, 321, 125));
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    auto *icon = findInAbout<QLabel>(QStringLiteral("ProgramIcon"));
    QCOMPARE(icon->geometry(), QRect(8, 8, 41, 41));
    // The label is larger than the picture, 41 against 32 pixels, so the alignment checked next
    // decides where the icon appears.
    QCOMPARE(icon->pixmap().size(), QSize(32, 32));
    QCOMPARE(icon->alignment(), Qt::AlignLeft | Qt::AlignTop);

    const std::array<std::tuple<const char *, QString, QPoint>, 3> labels {{
        {"ProductName", QStringLiteral("Программа \"Зорвел\""), QPoint(88, 8)},
        {"Label2", QStringLiteral("предназначена для определения пола"), QPoint(48, 30)},
        {"Label3", QStringLiteral("по анатомо-морфологическим пропорциям."), QPoint(24, 52)},
    }};
    for (const auto &[name, text, place] : labels) {
        auto *label = findInAbout<QLabel>(QLatin1String(name));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), place);
        // The whole text fits its label and the panel.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        // Label positions are relative to the panel, so the right edges compare directly. A longer
        // text or wider font fails here before it is cut off at the frame.
        QVERIFY2(label->geometry().right() < panel->contentsRect().right(), name);
    }
}

// Enter at once closes the box: the focused OK button is the default one.
void MainWindowTest::aboutBoxClosesOnEnter()
{
    // The key goes to whichever widget has the focus in the box, with nothing focused or clicked
    // first; the result code then tells acceptance from a plain close.
    const int result
        = runAbout([](TAboutBox &box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!AboutBox->isVisible());
}

void MainWindowTest::aboutBoxCloseBoxLeavesWindowAlone()
{
    // Gives the window a state that differs from the start in its mark, its panel and a typed
    // field, so that a reset of any of them would show.
    click(OptionButton(3));
    click(QStringLiteral("SpeedButton3"));
    find<QLineEdit>(QStringLiteral("EditPril"))->setText(QStringLiteral("12"));

    // Closes at the level of the native window, the way the title bar's close box does, and not
    // through accept(). The window handle is there because the box is on show.
    runAbout([](TAboutBox &box) { box.windowHandle()->close(); });
    QVERIFY(!AboutBox->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(visiblePanels(), QStringLiteral("PanelChel"));
    QCOMPARE(find<QLabel>(QStringLiteral("LabelKoef"))->text(), QStringLiteral("100"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("EditPril"))->text(), QStringLiteral("12"));

    // And the box opens again.
    QCOMPARE(runAbout([](TAboutBox &box) { box.accept(); }), int(QDialog::Accepted));
}

// Centred on the screen the first time; afterwards where the user left it.
void MainWindowTest::aboutBoxPlace()
{
    QPoint centre;
    // init() has made a new box, so this is its first showing. The centre is read before the box
    // is moved for the next showing.
    runAbout([&](TAboutBox &box) {
        centre = box.frameGeometry().center();
        box.move(40, 50);
        box.accept();
    });
    const QPoint screenCentre = AboutBox->screen()->geometry().center();
    // The frame's odd or even size can shift the centre by a pixel in each direction, hence the 2
    // allowed over both.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));

    QPoint second;
    runAbout([&](TAboutBox &box) {
        second = box.pos();
        box.move(300, 20);
        // The first showing ended with accept() and this one ends with the close box; the position
        // has to survive either way of closing.
        box.windowHandle()->close();
    });
    QCOMPARE(second, QPoint(40, 50));

    QPoint third;
    runAbout([&](TAboutBox &box) {
        third = box.pos();
        box.accept();
    });
    QCOMPARE(third, QPoint(300, 20));
}

// Supplies the main function with a QApplication, which the widgets and the report form's parent
// in initTestCase() need.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

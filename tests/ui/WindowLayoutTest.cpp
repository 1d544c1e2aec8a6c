// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of the main window and the About box: where every widget stands,
// its size, text, picture and font, each against a value written out here
// rather than taken from ui/RowGeometry.cpp or the forms; found by object name
// in the program's own windows.
#include "core/FeatureCatalogue.h"
#include "qtcompat/QtCompat.h"
#include "tests/ui/WindowDriver.h"
#include "ui/AboutBox.h"
#include "ui/FeatureCaption.h"
#include "ui/ZorvelPolForm.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace zorvel;
using namespace zorvel::test;
using namespace Qt::StringLiterals;

class WindowLayoutTest : public QObject, public WindowDriver
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    void startsOnTheFrontalBoneWithNothingMarked();
    void windowStandsAtItsDesignedPlaceAndSize();
    void followsWidth();
    void picturesKeepTheirSizesAndPanelsShareOne();
    void widgetsStandWhereDesigned_data();
    void widgetsStandWhereDesigned();
    void captionsWrapAsDesigned_data();
    void captionsWrapAsDesigned();
    void captionRelief();
    void optionButtonsNameTheirFeature();
    void tabVisitsTheThreeFieldsInTurn();
    void menuHoldsPrintExitKeysResultAndAbout();
    void aboutBoxLooksAsDesigned();
};

void WindowLayoutTest::initTestCase()
{
    // Widths and line breaks of the rows rely on the metric twin of Times New Roman.
#ifdef Q_OS_WIN
    // Here fontconfig stands the twin in for the face; under Wine the offscreen
    // platform has only the Liberation faces and no such rule, so the test
    // gives it the rule the Linux machine has.
    if (!zorvel::fontFamilies().contains(u"Times New Roman"_s))
        QFont::insertSubstitution(u"Times New Roman"_s, u"Liberation Serif"_s);
#endif
    QFont times(u"Times New Roman"_s);
    times.setPixelSize(16);
    times.setBold(true);
    QCOMPARE(QFontInfo(times).family(), u"Liberation Serif"_s);
}

void WindowLayoutTest::startsOnTheFrontalBoneWithNothingMarked()
{
    QCOMPARE(visiblePanels(), u"PanelLob"_s);
    QVERIFY(button(u"ButtonOtdel"_s)->isChecked());
    QVERIFY(button(u"ButtonKost"_s)->isChecked());
    for (const QString &name : BoneButtons)
        QVERIFY2(button(name)->isVisible(), qPrintable(name));

    for (int feature = 0; feature < FeatureCount; ++feature) {
        for (OptionValue option = 0; option < OptionCount; ++option) {
            auto *optionButton = button(optionButtonName(tagOf(feature, option)));
            QCOMPARE(optionButton->property("tag").toInt(), tagOf(feature, option));
            QCOMPARE(optionButton->isChecked(), option == OptionNotCounted);
        }
    }
    QCOMPARE(find<QLabel>(u"LabelKoef"_s)->text(), u"0"_s);
    QCOMPARE(find<QLabel>(u"LabelSex"_s)->text(), u"Н"_s);
    auto *combo = find<QComboBox>(u"ComboBox1"_s);
    QCOMPARE(combo->currentText(), u"Воронцов А.В."_s);
    // A name wider than the field shows from its beginning.
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
    QCOMPARE(QFontInfo(combo->font()).family(), u"Liberation Sans"_s);
    QVERIFY(find<QLineEdit>(u"EditPril"_s)->text().isEmpty());
    QVERIFY(find<QLineEdit>(u"EditExpertiz"_s)->text().isEmpty());
    QCOMPARE(window()->assessment().CountUnknown, 40);
}

void WindowLayoutTest::windowStandsAtItsDesignedPlaceAndSize()
{
    QCOMPARE(window()->windowTitle(), u"Зорвел"_s);
    QCOMPARE(window()->pos(), QPoint(64, 8));
    QCOMPARE(window()->centralWidget()->size(), QSize(600, 501));
    QCOMPARE(window()->centralWidget()->y(), window()->menuBar()->height());
    const Qt::WindowFlags flags = window()->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(window()->minimumSize() != window()->maximumSize());
}

void WindowLayoutTest::followsWidth()
{
    window()->resize(window()->width() + 200, window()->height() + 60);
    QTRY_COMPARE(window()->centralWidget()->size(), QSize(800, 561));

    QCOMPARE(find(u"Image1"_s)->geometry(), QRect(0, 0, 800, 65));
    QCOMPARE(find(u"PanelLob"_s)->geometry(), QRect(0, 65, 800, 393));
    QCOMPARE(find(u"Image10"_s)->geometry(), QRect(1, 1, 798, 391));
    QCOMPARE(find(u"PanelShv"_s)->width(), 800);
    QCOMPARE(find(u"Image3"_s)->geometry(), QRect(0, 458, 800, 103));
    // Everything else stays where it was.
    QCOMPARE(find(u"LabelSex"_s)->pos(), QPoint(49, 466));
    QCOMPARE(find(u"SpeedButton4"_s)->pos(), QPoint(448, 0));
    QCOMPARE(find(optionButtonName(11))->pos(), QPoint(479, 136));
}

// The pictures at the sizes they are stored in (header 600 x 65, strip 600 x 43,
// panel 598 x 391, print glyph 24 x 23), each the size of its box in the
// designed window, so that the first frame scales none of them; and one
// decoded panel picture shared by all eight panels.
void WindowLayoutTest::picturesKeepTheirSizesAndPanelsShareOne()
{
    QCOMPARE(pixmapOf(*find<QLabel>(u"Image1"_s)).size(), QSize(600, 65));
    QCOMPARE(pixmapOf(*find<QLabel>(u"Image3"_s)).size(), QSize(600, 43));
    const QPixmap panel = pixmapOf(*find<QLabel>(u"Image10"_s));
    QCOMPARE(panel.size(), QSize(598, 391));
    for (const QString &name : {u"Image1"_s, u"Image3"_s, u"Image10"_s}) {
        const QLabel *picture = find<QLabel>(name);
        QCOMPARE(pixmapOf(*picture).size(), picture->contentsRect().size());
    }
    for (int i : {2, 4, 5, 6, 7, 8, 9})
        QCOMPARE(pixmapOf(*find<QLabel>(u"Image%1"_s.arg(i))).cacheKey(), panel.cacheKey());
    const QIcon glyph = button(u"ButtonPrint"_s)->icon();
    QCOMPARE(glyph.availableSizes(), QList<QSize> {QSize(24, 23)});
    QVERIFY(button(u"ButtonPrint"_s)->text().isEmpty());
    QCOMPARE(window()->windowIcon().availableSizes().size(), 2);
}

void WindowLayoutTest::widgetsStandWhereDesigned_data()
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
    QTest::newRow("0 male") << optionButtonName(0) << QRect(144, 16, 217, 25);
    QTest::newRow("3 female, second line") << optionButtonName(10) << QRect(200, 168, 345, 25);
    QTest::newRow("3 not counted at 479") << optionButtonName(11) << QRect(479, 136, 112, 25);
    QTest::newRow("39 female, fifth row") << optionButtonName(118) << QRect(344, 208, 129, 25);
    QTest::newRow("4 female, second line") << optionButtonName(13) << QRect(360, 288, 177, 25);
    QTest::newRow("5 male") << optionButtonName(15) << QRect(152, 339, 185, 25);
    QTest::newRow("10 female a pixel lower") << optionButtonName(31) << QRect(288, 15, 185, 25);
    QTest::newRow("10 not counted") << optionButtonName(32) << QRect(480, 16, 112, 25);
    QTest::newRow("11 male, 24 high") << optionButtonName(33) << QRect(160, 72, 273, 24);
    QTest::newRow("11 female, second line") << optionButtonName(34) << QRect(352, 104, 185, 25);
    QTest::newRow("19 female, second line") << optionButtonName(58) << QRect(416, 272, 105, 25);
    QTest::newRow("37 not counted") << optionButtonName(113) << QRect(480, 32, 112, 25);
    QTest::newRow("38 female") << optionButtonName(115) << QRect(312, 112, 161, 25);
    // Result strip.
    QTest::newRow("Image3") << "Image3" << QRect(0, 458, 600, 43);
    QTest::newRow("LabelSex") << "LabelSex" << QRect(49, 466, 21, 19);
    QTest::newRow("LabelKoef") << "LabelKoef" << QRect(116, 470, 58, 19);
    QTest::newRow("ComboBox1") << "ComboBox1" << QRect(240, 467, 105, 24);
    QTest::newRow("EditPril") << "EditPril" << QRect(415, 467, 41, 24);
    QTest::newRow("EditExpertiz") << "EditExpertiz" << QRect(520, 467, 41, 24);
    QTest::newRow("ButtonPrint") << "ButtonPrint" << QRect(566, 463, 33, 33);
}

void WindowLayoutTest::widgetsStandWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QCOMPARE(find(name)->geometry(), rect);
}

void WindowLayoutTest::captionsWrapAsDesigned_data()
{
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("lines");

    // Every row's caption as the window lays it out: panel, feature, t (the
    // top of its dark copy), wrap width, lines.
    struct Row {
        const char *panel;
        int feature, top, width, lines;
    };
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
    for (const Row &row : rows)
        QTest::addRow("%d", row.feature)
            << row.feature << QString::fromLatin1(row.panel) << row.top << row.width << row.lines;
}

// The caption sits at (7, t), wraps near the row's width into the row's number
// of lines of 19 pixels, and its box holds them all. The widths fit Times New
// Roman; Liberation Serif, its stand-in here, sets some words a little wider, so
// the wrap width may be up to 4 pixels more, as much as the rows' white and dark
// copies of a caption already differ.
void WindowLayoutTest::captionsWrapAsDesigned()
{
    QFETCH(int, feature);
    QFETCH(QString, panel);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, lines);

    auto *caption = find<FeatureCaption>(u"FeatureCaption%1"_s.arg(feature));
    QCOMPARE(caption->parentWidget()->objectName(), panel);
    QCOMPARE(caption->pos(), QPoint(7, top));
    QVERIFY2(caption->wrapWidth() >= width && caption->wrapWidth() <= width + 4,
             qPrintable(QString::number(caption->wrapWidth())));
    QCOMPARE(caption->lineCount(), lines);
    QVERIFY(caption->contentsRect().height() >= lines * 19);

    const QFontInfo font(caption->font());
    QCOMPARE(font.family(), u"Liberation Serif"_s);
    QVERIFY(font.bold());
    QCOMPARE(font.pixelSize(), 16);
}

// The white copy: one pixel right of and below the dark text, and on feature 12
// without the colon.
void WindowLayoutTest::captionRelief()
{
    auto *jugular = find<FeatureCaption>(u"FeatureCaption12"_s);
    QCOMPARE(jugular->text(), u"Яремные отростки:"_s);
    QCOMPARE(jugular->whiteText(), u"Яремные отростки"_s);
    auto *flattening = find<FeatureCaption>(u"FeatureCaption0"_s);
    QCOMPARE(flattening->whiteText(), flattening->text());

    // Pure white only comes from the white copy, and it shows where the dark
    // text, one pixel up and left, does not cover it.
    const QImage image = flattening->grab().toImage();
    int white = 0;
    int whiteBelowDark = 0;
    for (int y = 1; y < image.height(); ++y) {
        for (int x = 1; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                continue;
            ++white;
            if (qGray(image.pixel(x - 1, y - 1)) < 128)
                ++whiteBelowDark;
        }
    }
    QVERIFY2(white > 30, qPrintable(QString::number(white)));
    QVERIFY2(whiteBelowDark * 2 > white, qPrintable(QString::number(whiteBelowDark)));
}

void WindowLayoutTest::optionButtonsNameTheirFeature()
{
    // Many buttons read "Имеется"; their rows, to an assistive tool the
    // groups they stand in, tell them apart.
    auto *crest = button(optionButtonName(15));
    auto *elevation = button(optionButtonName(27));
    QCOMPARE(crest->text(), elevation->text());
    const auto feature = [](QAbstractButton *option) {
        return QAccessible::queryAccessibleInterface(option)->parent()->text(QAccessible::Name);
    };
    QCOMPARE(feature(crest), u"Гребень на скуловом отростке и чешуе:"_s);
    QCOMPARE(feature(elevation), u"Возвышение по ходу стреловидного шва:"_s);
    QCOMPARE(feature(button(optionButtonName(14))), u"Надглазничная выемка:"_s);
}

void WindowLayoutTest::tabVisitsTheThreeFieldsInTurn()
{
    QVERIFY(QTest::qWaitForWindowActive(window()));
    auto *combo = find<QComboBox>(u"ComboBox1"_s);
    auto *pril = find(u"EditPril"_s);
    auto *expertiz = find(u"EditExpertiz"_s);

    QWidgetList focusable;
    for (QWidget *widget : window()->findChildren<QWidget *>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window())
            && widget->focusProxy() == nullptr && widget->parentWidget() != combo)
            focusable << widget;
    QCOMPARE(focusable.size(), 3);
    QVERIFY(focusable.contains(combo) && focusable.contains(pril) && focusable.contains(expertiz));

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

void WindowLayoutTest::menuHoldsPrintExitKeysResultAndAbout()
{
    const QList<QAction *> bar = window()->menuBar()->actions();
    QCOMPARE(bar.size(), 2);
    QCOMPARE(bar[0]->text(), u"&Файл"_s);
    QCOMPARE(bar[1]->text(), u"&Помощь"_s);

    const QList<QAction *> file = bar[0]->menu()->actions();
    QCOMPARE(file.size(), 3);
    QCOMPARE(file[0]->objectName(), u"N1"_s);
    QCOMPARE(file[0]->text(), u"&Печать"_s);
    QCOMPARE(file[0]->shortcut(), keyWith(Qt::CTRL, Qt::Key_P));
    QCOMPARE(file[1]->objectName(), u"N2"_s);
    QVERIFY(file[1]->isSeparator());
    QCOMPARE(file[2]->objectName(), u"ExitItem"_s);
    QCOMPARE(file[2]->text(), u"В&ыход"_s);

    const QList<QAction *> help = bar[1]->menu()->actions();
    QCOMPARE(help.size(), 3);
    QCOMPARE(help[0]->objectName(), u"KeysItem"_s);
    QCOMPARE(help[0]->text(), u"&Клавиши"_s);
    QCOMPARE(help[0]->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(help[1]->objectName(), u"ResultItem"_s);
    QCOMPARE(help[1]->text(), u"&Результат"_s);
    QCOMPARE(help[1]->shortcuts(),
             (QList<QKeySequence> {QKeySequence(Qt::Key_F12), keyWith(Qt::CTRL, Qt::Key_R)}));
    QCOMPARE(help[2]->objectName(), u"About1"_s);
    QCOMPARE(help[2]->text(), u"&О программе..."_s);
}

void WindowLayoutTest::aboutBoxLooksAsDesigned()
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
        box.accept();
    });
    QCOMPARE(title, QString(22, u' ') + u"О программе"_s);
    QCOMPARE(size, QSize(332, 166));
    QVERIFY(fixed);
    QVERIFY(modal);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags
              & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint
                 | Qt::WindowContextHelpButtonHint)));

    auto *ok = findInAbout<QPushButton>(u"OKButton"_s);
    QCOMPARE(focused, ok);
    QCOMPARE(focusable, QWidgetList {ok});
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->text(), u"OK"_s);
    QCOMPARE(ok->geometry(), QRect(136, 138, 65, 23));

    auto *panel = findInAbout<QFrame>(u"Panel1"_s);
    QCOMPARE(panel->geometry(), QRect(6, 7, 321, 125));
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
    auto *icon = findInAbout<QLabel>(u"ProgramIcon"_s);
    QCOMPARE(icon->geometry(), QRect(8, 8, 41, 41));
    QCOMPARE(pixmapOf(*icon).size(), QSize(32, 32));
    QCOMPARE(icon->alignment(), Qt::AlignLeft | Qt::AlignTop);

    const std::array<std::tuple<const char *, QString, QPoint>, 3> labels {{
        {"ProductName", u"Программа \"Зорвел\""_s, QPoint(88, 8)},
        {"Label2", u"предназначена для определения пола"_s, QPoint(48, 30)},
        {"Label3", u"по анатомо-морфологическим пропорциям."_s, QPoint(24, 52)},
    }};
    for (const auto &[name, text, place] : labels) {
        auto *label = findInAbout<QLabel>(QLatin1String(name));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), place);
        // The whole text fits its label and the panel.
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        QVERIFY2(label->geometry().right() < panel->contentsRect().right(), name);
    }
}

QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ZorvelPolForm.h"

#include "core/FeatureCatalogue.h"
#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "settings/SettingsKey.h"
#include "ui/AboutBox.h"
#include "ui/DownButton.h"
#include "ui/FeatureCaption.h"
#include "ui/FeatureRow.h"
#include "ui/FontFamily.h"
#include "ui/KeysDialog.h"
#include "ui/OptionButton.h"
#include "ui/Pictures.h"
#include "ui/RowGeometry.h"
#include "ui/ScreenPlace.h"
#include "ui_ZorvelPolForm.h"
#include "widgets/MenuBarKey.h"
#include "widgets/SpokenNotice.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

TZorvelPolForm *ZorvelPolForm = nullptr;

namespace {

using namespace zorvel;

// Window layout: the header strip, one panel under it, the result strip under
// that. The header and the panels follow the window's width; the strip picture
// takes whatever height is left; everything else keeps its place.
constexpr int ClientWidth = 600;
constexpr int ClientHeight = 501;
constexpr int HeaderHeight = 65;
constexpr int PanelTop = HeaderHeight;
constexpr int PanelHeight = 393;
constexpr int StripTop = PanelTop + PanelHeight;
constexpr QPoint openingPlace(64, 8);

constexpr int SectionCaptionPixels = 16;
constexpr int BoneCaptionPixels = 13;
constexpr int StripCaptionPixels = 16;
constexpr int VerdictPixels = 21;
constexpr int InputPixels = 13;

const QColor Maroon(128, 0, 0);

// Liberation Serif, the stand-in for Times New Roman, sets some Cyrillic words
// up to three pixels wider at 16 px. A caption that would take more lines than
// it was laid out for may wrap this much wider.
constexpr int CaptionWrapAllowance = 4;

// The picture of each panel, by panel number. The frontal bone's is the one
// loaded; FormCreate gives the others the same.
constexpr std::array<const char *, PanelCount> PanelImageNames {
    "Image10", "Image2", "Image4", "Image5", "Image6", "Image7", "Image8", "Image9"};

// Every caption of the window is bold Times New Roman; sizes are character
// heights in pixels.
QFont timesBold(int pixels)
{
    static const QString family = installedFamily({u"Times New Roman"_s, u"Liberation Serif"_s});
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The window font of the fields: the classic Windows system face where it
// exists, else Liberation Sans.
QFont fieldFont(QFont windowFont)
{
    windowFont.setFamily(installedFamily({u"System"_s, u"Liberation Sans"_s}));
    windowFont.setPixelSize(InputPixels);
    return windowFont;
}

// In the expert's field, 105 pixels wide, Liberation Sans cuts the names
// ("Воронцов А.Е"), so there the name is set in its narrow cut (Debian's
// fonts-liberation); the field keeps its size and the window its look. The
// system face needs none.
std::optional<QFont> nameFieldFont(QFont field)
{
    if (field.family() == u"System"_s)
        return std::nullopt;
    field.setFamily(installedFamily({u"Liberation Sans Narrow"_s, u"Liberation Sans"_s}));
    return field;
}

// A word of Russian and a figure measured in each face.
void measureFaces(const QFont &windowFont, int panelOnShow)
{
    std::vector<QFont> fonts {QApplication::font("QMenuBar"), fieldFont(windowFont)};
    if (const auto nameFont = nameFieldFont(fonts.back()))
        fonts.push_back(*nameFont);
    std::vector<int> captionPixels {SectionCaptionPixels, BoneCaptionPixels, StripCaptionPixels,
                                    VerdictPixels, OptionCaptionPixels};
    for (const RowGeometry &row : rowGeometries()) {
        if (static_cast<int>(FeatureCatalogue()[row.feature].panel) == panelOnShow)
            captionPixels.insert(captionPixels.end(),
                                 {row.male.captionPixels, row.female.captionPixels});
    }
    std::sort(captionPixels.begin(), captionPixels.end());
    captionPixels.erase(std::unique(captionPixels.begin(), captionPixels.end()),
                        captionPixels.end());
    for (const int pixels : captionPixels)
        fonts.push_back(timesBold(pixels));
    const QString sample = u"Пол: 0"_s;
    for (const QFont &font : fonts)
        QFontMetrics(font).horizontalAdvance(sample);
}

void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QString navigationCaption(int tag)
{
    if (tag == static_cast<int>(Panel::Brain))
        return zorvel::fromUtf8(panelInfoOf(Panel::Lob).sectionCaption);
    return zorvel::fromUtf8(panelInfoOf(static_cast<Panel>(tag)).navigationCaption);
}

// A panel frame that has its rows built (buildRows, which builds them once)
// before it shows, by whatever path shows it: a navigation button, a key, an
// assistive tool's action, or code calling show() or setVisible().
class PanelFrame : public QFrame
{
public:
    PanelFrame(QWidget *parent, std::function<void()> beforeShow)
        : QFrame(parent)
        , m_beforeShow(std::move(beforeShow))
    { }

    void setVisible(bool visible) override
    {
        if (visible)
            m_beforeShow();
        QFrame::setVisible(visible);
    }

private:
    std::function<void()> m_beforeShow;
};

} // namespace

namespace zorvel {

void prepareFirstFrameFonts()
{
    // The main window's own font, as it will have it: the application's.
    measureFaces(QApplication::font("QMainWindow"), static_cast<int>(Panel::Lob));
}

} // namespace zorvel

TZorvelPolForm::TZorvelPolForm(const SettingsKey &settings, QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TZorvelPolForm>())
    , m_settings(settings)
{
    ui->setupUi(this);
    // Resizable, with minimise and close but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(zorvel::fromUtf8(AppTitle));
    setWindowIcon(programIcon());

    setUpHeader();
    setUpPanels();
    setUpResultStrip();
    setUpMenu();
    setUpKeys();
    m_notice = new SpokenNotice(this);

    ui->ClientArea->installEventFilter(this);
    resize(ClientWidth, ui->ZorvelMenu->sizeHint().height() + ClientHeight);
    move(openingPlace);

    FormCreate();
}

TZorvelPolForm::~TZorvelPolForm() = default;

const AssessmentState &TZorvelPolForm::assessment() const
{
    return m_state;
}

void TZorvelPolForm::setUpHeader()
{
    ui->Image1->setPixmap(loadPicture(Picture::Header));

    m_sectionGroup = new QButtonGroup(this);
    m_boneGroup = new QButtonGroup(this);
    m_boneButtons
        = {ui->ButtonKost, ui->SpeedButton6, ui->SpeedButton7, ui->SpeedButton8, ui->SpeedButton9};
    const auto addTo = [](QButtonGroup *group, QToolButton *button, int pixels) {
        const int tag = button->property("tag").toInt();
        button->setText(navigationCaption(tag));
        button->setFont(timesBold(pixels));
        setColour(button, QPalette::ButtonText, Maroon);
        group->addButton(button, tag);
    };
    for (QToolButton *button :
         {ui->ButtonOtdel, ui->SpeedButton2, ui->SpeedButton3, ui->SpeedButton4})
        addTo(m_sectionGroup, button, SectionCaptionPixels);
    for (QAbstractButton *button : m_boneButtons)
        addTo(m_boneGroup, static_cast<QToolButton *>(button), BoneCaptionPixels);

    // A click can only reach a button on show, whose groups already agree
    // with the panel on show; a button made down some other way (a hidden
    // bone button checked from outside) brings the other group in line too.
    const auto navigate = [this](int tag) {
        ButtonOtdelClick(tag);
        alignNavigationButtons();
    };
    onButtonDown(m_sectionGroup, this, navigate);
    onButtonDown(m_boneGroup, this, navigate);
}

void TZorvelPolForm::setUpPanels()
{
    for (const PanelInfo &info : panelCatalogue()) {
        const int number = static_cast<int>(info.panel);
        auto *panel = new PanelFrame(ui->ClientArea, [this, number] { buildRows(number); });
        panel->setObjectName(zorvel::fromUtf8(info.objectName));
        panel->setAccessibleName(zorvel::fromUtf8(info.navigationCaption));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setLineWidth(1);
        panel->setGeometry(0, PanelTop, ClientWidth, PanelHeight);
        auto *image = new QLabel(panel);
        image->setObjectName(QLatin1String(PanelImageNames[number - 1]));
        image->setScaledContents(true);
        image->setGeometry(panel->contentsRect());
        m_panels[number - 1] = panel;
        m_panelImages[number - 1] = image;
        // The panel on show builds its rows here; the others when first shown.
        panel->setVisible(number == m_currentPanel);
    }
    m_panelImages[0]->setPixmap(loadPicture(Picture::Panel));
}

const std::vector<TZorvelPolForm::OptionRow> &TZorvelPolForm::rowsOf(int panelNumber)
{
    buildRows(panelNumber);
    return m_rows[panelNumber - 1];
}

QAbstractButton *TZorvelPolForm::optionButton(int tag)
{
    if (tag < 0 || tag >= OptionTagCount)
        return nullptr;
    buildRows(static_cast<int>(FeatureCatalogue()[FeatureOfTag(tag)].panel));
    return m_options[tag];
}

void TZorvelPolForm::buildRows(int panelNumber)
{
    if (std::exchange(m_rowsBuilt[panelNumber - 1], true))
        return;
    // Qt tells assistive tools of every text and state set on the new
    // widgets as they are made, some 35 events a panel, which Orca works
    // through one by one before it hears of the focus that follows: the
    // panel's name came 0.3-0.8 s after Ctrl+PgDown. The widgets are new to
    // every tool, so those events tell none of them anything; what a tool
    // needs, that they exist, is announced once they are made (below).
    const QAccessible::UpdateHandler told
        = QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    QFrame *panel = panelOf(panelNumber);
    const QFont captionFont = timesBold(OptionCaptionPixels);
    const QString notCounted = zorvel::fromUtf8(NotCountedCaption);
    for (const RowGeometry &row : rowGeometries()) {
        const Feature &feature = FeatureCatalogue()[row.feature];
        if (static_cast<int>(feature.panel) != panelNumber)
            continue;
        const QString caption = zorvel::fromUtf8(feature.screenCaption);

        auto *label
            = new FeatureCaption(caption, zorvel::fromUtf8(feature.screenCaptionWhite), panel);
        label->setObjectName(u"FeatureCaption%1"_s.arg(row.feature));
        label->setFont(captionFont);
        label->place(QPoint(7, row.captionTop), row.captionWidth, row.captionLines,
                     CaptionWrapAllowance);

        struct Option {
            OptionValue value;
            ButtonCell cell;
            int top;
            QString text;
        };
        const ButtonCell notCountedCell {row.notCountedX, NotCountedWidth};
        const std::array<Option, OptionCount> options {{
            {OptionMale, row.male, row.topOf(row.male), zorvel::fromUtf8(feature.maleButton)},
            {OptionFemale, row.female, row.topOf(row.female),
             zorvel::fromUtf8(feature.femaleButton)},
            {OptionNotCounted, notCountedCell, row.notCountedTopOrRow(), notCounted},
        }};
        auto *group = new QButtonGroup(this);
        auto &keyRow = m_rows[panelNumber - 1].emplace_back();
        for (const Option &option : options) {
            const int tag = tagOf(row.feature, option.value);
            auto *button = new OptionButton(panel);
            keyRow[option.value] = button;
            m_options[tag] = button;
            button->setObjectName(u"OptionButton%1"_s.arg(tag));
            button->setProperty("tag", tag);
            button->setText(option.text);
            button->setFont(option.cell.captionPixels == OptionCaptionPixels
                                ? captionFont
                                : timesBold(option.cell.captionPixels));
            button->setCheckable(true);
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setGeometry(option.cell.x, option.top, option.cell.width, option.cell.height);
            // A row built late shows the mark the assessment already holds.
            button->setChecked(m_state.FeatureOptions[row.feature] == option.value);
            // The arrows and Tab on an option (optionKey).
            button->installEventFilter(this);
            group->addButton(button, tag);
        }
        onButtonDown(group, this, [this](int tag) { ButtonSelectClick(tag); });
        // Says which feature an option belongs to (the buttons of many rows
        // read "Имеется"), once for the row.
        new FeatureRow(row.feature, label, keyRow, panel);
    }
    QAccessible::installUpdateHandler(told);
    // An assistive tool that already knows the panel hears of its new rows,
    // as it would of any object made while it runs, and finds their lists,
    // captions and options through them, as it asks for a new object's
    // children. An announcement for each of those as well kept Orca a
    // quarter of a second longer from the focus that follows.
    if (QAccessible::isActive()) {
        for (QObject *child : panel->children()) {
            if (child->inherits("zorvel::FeatureRow")) {
                QAccessibleEvent created(child, QAccessible::ObjectCreated);
                QAccessible::updateAccessibility(&created);
            }
        }
    }
}

void TZorvelPolForm::setUpResultStrip()
{
    ui->Image3->setPixmap(loadPicture(Picture::Strip));

    const std::array<std::pair<QLabel *, int>, 7> labels {{
        {ui->Label1, StripCaptionPixels},
        {ui->LabelSex, VerdictPixels},
        {ui->Label13, StripCaptionPixels},
        {ui->LabelKoef, StripCaptionPixels},
        {ui->Label2, StripCaptionPixels},
        {ui->Label3, StripCaptionPixels},
        {ui->Label4, StripCaptionPixels},
    }};
    for (const auto &[label, pixels] : labels) {
        label->setFont(timesBold(pixels));
        setColour(label, QPalette::WindowText, Maroon);
        // The verdict and ДК keep their boxes; the captions fit their text.
        if (label != ui->LabelSex && label != ui->LabelKoef)
            label->adjustSize();
    }

    const QFont inputFont = fieldFont(font());
    for (QWidget *input :
         std::initializer_list<QWidget *> {ui->ComboBox1, ui->EditPril, ui->EditExpertiz}) {
        input->setFont(inputFont);
        setColour(input, QPalette::Base, input->palette().color(QPalette::Button));
    }
    // The expert's field is made editable only once it has its font: the
    // line edit it then makes lays its text out at once, so it does so once,
    // in the field's face. In the window's face, Qt's generic "Sans Serif",
    // Qt would first sort every installed font for a stand-in.
    ui->ComboBox1->setEditable(true);
    if (const auto nameFont = nameFieldFont(inputFont)) {
        ui->ComboBox1->lineEdit()->setFont(*nameFont);
        ui->ComboBox1->view()->setFont(*nameFont);
    }

    // A name longer than the field shows from its beginning, not its end.
    connect(ui->ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { ui->ComboBox1->lineEdit()->setCursorPosition(0); });
    // An assistive tool picks a name by selecting it in the closed list;
    // the open list keeps its own way (Return or a click picks).
    QAbstractItemView *list = ui->ComboBox1->view();
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] {
        if (list->isVisible())
            return;
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        if (rows.size() == 1 && rows.front().row() != ui->ComboBox1->currentIndex())
            ui->ComboBox1->setCurrentIndex(rows.front().row());
    });
    // A screen reader must hear of the focus before the caret and the
    // selection the line edit sets on its focus-in, else it takes the focus
    // as known and names nothing on the first Tab into the field. Qt tells
    // it of the focus only once the focus-in has been handled, so the line
    // edit handles its focus-in a moment later (eventFilter). An early focus
    // event of our own is no help: the screen reader drops it for Qt's own,
    // which comes after the caret.
    ui->EditPril->installEventFilter(this);
    ui->EditExpertiz->installEventFilter(this);

    // The strip's captions name their fields for assistive tools and take the
    // keyboard there by their mnemonics: Alt+Э, Alt+Р, Alt+С (Alt+П and Alt+Ф
    // are the menu's). "ПОЛ:" and "ДК=" name the verdict and the number.
    ui->Label2->setBuddy(ui->ComboBox1);
    ui->Label3->setBuddy(ui->EditPril);
    ui->Label4->setBuddy(ui->EditExpertiz);
    ui->Label1->setBuddy(ui->LabelSex);
    ui->Label13->setBuddy(ui->LabelKoef);

    ui->ButtonPrint->setIcon(QIcon(loadPicture(Picture::PrintGlyph)));
    ui->ButtonPrint->setAccessibleName(u"Печать"_s);
    ui->ButtonPrint->setToolTip(
        u"Печать (%1)"_s.arg(QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText)));
    connect(ui->ButtonPrint, &QToolButton::clicked, this, &TZorvelPolForm::N1Click);
}

void TZorvelPolForm::setUpMenu()
{
    ui->N1->setShortcut(QKeySequence::Print);
    QAction *separator = ui->FileMenu->insertSeparator(ui->ExitItem);
    separator->setObjectName(u"N2"_s);

    connect(ui->N1, &QAction::triggered, this, &TZorvelPolForm::N1Click);
    connect(ui->ExitItem, &QAction::triggered, this, &TZorvelPolForm::ExitItemClick);
    connect(ui->About1, &QAction::triggered, this, &TZorvelPolForm::About1Click);
    ui->KeysItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(ui->KeysItem, &QAction::triggered, this, &TZorvelPolForm::KeysItemClick);
    addMenuBarKey(this);
    // Ctrl+R beside F12 for a keyboard whose F keys need Fn.
    ui->ResultItem->setShortcuts({QKeySequence(Qt::Key_F12), keyWith(Qt::CTRL, Qt::Key_R)});
    connect(ui->ResultItem, &QAction::triggered, this, &TZorvelPolForm::ResultItemClick);
}

QFrame *TZorvelPolForm::panelOf(int panelNumber) const
{
    return m_panels[panelNumber - 1];
}

void TZorvelPolForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // At its opening place, (64, 8), where the window fits on the screen; on a
    // small or scaled screen (200 % of 1280 x 1024 leaves 640 x 512) it is moved
    // onto the free area, never made smaller, so that nothing of it is out of reach.
    const QRect frame = frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QPoint place = placeOnScreen(frame, screen->availableGeometry());
    if (place != frame.topLeft())
        move(place);
}

bool TZorvelPolForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ClientArea && event->type() == QEvent::Resize) {
        followWidth();
    } else if (event->type() == QEvent::FocusIn
               && (watched == ui->EditPril || watched == ui->EditExpertiz)) {
        if (std::exchange(m_focusHandedOn, nullptr) == watched)
            return false;
        m_lateFocusIn = static_cast<QWidget *>(watched);
        m_lateFocusReason = static_cast<QFocusEvent *>(event)->reason();
        QMetaObject::invokeMethod(this, &TZorvelPolForm::handOnFocusIn, Qt::QueuedConnection);
        return true;
    } else if (event->type() == QEvent::FocusOut
               && (watched == ui->EditPril || watched == ui->EditExpertiz)) {
        // A number wider than its field shows from its start once the field
        // is left ("345/2027", not "5/2027"), but not while the window is
        // merely away: the caret waits where the expert left it. Moved once
        // the focus has been told to be elsewhere, so that a screen reader
        // takes the move for no word of the field's.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const QPointer<QLineEdit> field = static_cast<QLineEdit *>(watched);
            QMetaObject::invokeMethod(
                this,
                [field] {
                    if (field && !field->hasFocus())
                        field->setCursorPosition(0);
                },
                Qt::QueuedConnection);
        }
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)
               && watched == m_lateFocusIn) {
        // A key typed at once still finds the field as a focus-in leaves it.
        handOnFocusIn();
    } else if (event->type() == QEvent::KeyPress && watched->inherits("zorvel::OptionButton")
               && optionKey(static_cast<QAbstractButton *>(watched),
                            *static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TZorvelPolForm::handOnFocusIn()
{
    const QPointer<QWidget> field = std::exchange(m_lateFocusIn, nullptr);
    // Gone on meanwhile: the focus-in no longer holds.
    if (!field || !field->hasFocus())
        return;
    m_focusHandedOn = field;
    QFocusEvent again(QEvent::FocusIn, m_lateFocusReason);
    QCoreApplication::sendEvent(field, &again);
}

void TZorvelPolForm::followWidth()
{
    const int width = ui->ClientArea->width();
    ui->Image1->setGeometry(0, 0, width, HeaderHeight);
    for (int i = 0; i < PanelCount; ++i) {
        m_panels[i]->setGeometry(0, PanelTop, width, PanelHeight);
        m_panelImages[i]->setGeometry(m_panels[i]->contentsRect());
    }
    ui->Image3->setGeometry(0, StripTop, width, std::max(0, ui->ClientArea->height() - StripTop));
}

void TZorvelPolForm::FormCreate()
{
    ui->ComboBox1->clear();
    for (const std::string &name : readExpertNames(m_settings))
        ui->ComboBox1->addItem(QString::fromStdString(name));

    // One decoded picture, shared by all eight panels.
    const QPixmap picture = pixmapOf(*m_panelImages[0]);
    for (int i = 1; i < PanelCount; ++i)
        m_panelImages[i]->setPixmap(picture);

    if (ui->ComboBox1->count() > 0)
        ui->ComboBox1->setCurrentIndex(0);
    else
        ui->ComboBox1->clearEditText();
}

void TZorvelPolForm::ButtonOtdelClick(int tag)
{
    const int requested = tag;
    if (requested < static_cast<int>(Panel::Brain) || requested > PanelCount)
        return;
    const int target = requested == static_cast<int>(Panel::Brain) ? m_lastBrainBone : requested;
    if (target == m_currentPanel)
        return;

    // The bone buttons belong to the brain section and show only with it.
    if (requested > LastBonePanel && m_currentPanel <= LastBonePanel) {
        for (QAbstractButton *button : m_boneButtons)
            button->hide();
    }
    if (requested <= LastBonePanel) {
        if (requested >= static_cast<int>(Panel::Lob))
            m_lastBrainBone = requested;
        if (m_currentPanel > LastBonePanel) {
            for (QAbstractButton *button : m_boneButtons)
                button->show();
        }
    }
    // The focus in the panel that goes moves into the one that comes before
    // the old one hides: hidden under it, Qt would hand it to the expert's
    // field first, and a screen reader would start on that field.
    QWidget *focus = QApplication::focusWidget();
    QFrame *old = panelOf(m_currentPanel);
    const bool focusInPanel = focus && old->isAncestorOf(focus);
    panelOf(target)->show();
    m_currentPanel = target;
    if (focusInPanel)
        focusRow(0);
    old->hide();
}

void TZorvelPolForm::alignNavigationButtons()
{
    // Checking a button that is already down emits nothing, so this settles
    // at once: the handler it may start finds its panel on show.
    if (m_currentPanel <= LastBonePanel) {
        ui->ButtonOtdel->setChecked(true);
        m_boneGroup->button(m_currentPanel)->setChecked(true);
    } else {
        m_sectionGroup->button(m_currentPanel)->setChecked(true);
    }
}

void TZorvelPolForm::ButtonSelectClick(int tag)
{
    if (tag < 0 || tag >= OptionTagCount)
        return;
    m_state.SelectOption(tag);
    const double koef = m_state.ComputeKoef();
    const std::string separator = decimalPoint(QLocale::system()).toStdString();
    ui->LabelKoef->setText(QString::fromStdString(AssessmentState::KoefText(koef, separator)));
    ui->LabelSex->setText(zorvel::fromUtf8(AssessmentState::VerdictLetter(koef)));
    m_marked[FeatureOfTag(tag)] = true;
    // Whichever way the mark came, by a key, a click or an assistive tool.
    m_notice->say(resultText(false));
}

QString TZorvelPolForm::resultText(bool withMarked) const
{
    // Said after every mark, so as short as it stays clear: the verdict after
    // its caption, then ДК and the counts under the names the printed page
    // gives them, without the equals sign a speech engine reads out ("ДК
    // равно") or the colons it pauses at.
    QString text = u"%1 %2, ДК %3, Муж %4, Жен %5, Неопр %6"_s.arg(
        ui->Label1->text(), ui->LabelSex->text(), ui->LabelKoef->text(),
        QString::number(m_state.CountMen), QString::number(m_state.CountWom),
        QString::number(m_state.CountUnknown));
    if (withMarked) {
        const auto marked = std::count(m_marked.begin(), m_marked.end(), true);
        text += u", отмечено признаков %1 из %2"_s.arg(marked).arg(FeatureCount);
    }
    return text;
}

void TZorvelPolForm::KeysItemClick()
{
    if (!m_keys)
        m_keys = new KeysDialog(this);
    m_keys->exec();
}

void TZorvelPolForm::ResultItemClick()
{
    m_notice->say(resultText(true));
}

void TZorvelPolForm::ExitItemClick()
{
    close();
}

void TZorvelPolForm::About1Click()
{
    if (AboutBox)
        AboutBox->exec();
}

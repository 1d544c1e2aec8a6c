// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"

#include "core/ProgramTexts.h"
#include "qtcompat/QtCompat.h"
#include "ui/FontFamily.h"
#include "ui/Pictures.h"
#include "ui_AboutBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;

TAboutBox *AboutBox = nullptr;

namespace {

// The classic Windows dialog face, or where that is missing its metric
// stand-in: fontconfig's own default would be too wide for the panel.
QFont dialogFont(int pixels)
{
    static const QString family
        = zorvel::installedFamily({u"MS Sans Serif"_s, u"Liberation Sans"_s});
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

constexpr int ButtonFontPixels = 11;
constexpr int LabelFontPixels = 13;
// The caption stands near the middle of the narrow caption bar.
constexpr int CaptionIndent = 22;

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TAboutBox>())
{
    ui->setupUi(this);
    // Only the close box: no help, minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString(CaptionIndent, u' ') + u"О программе"_s);
    setFixedSize(332, 166);

    setFont(dialogFont(ButtonFontPixels));
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    black.setColor(QPalette::ButtonText, Qt::black);
    setPalette(black);

    const std::string_view title = zorvel::AppTitle;
    ui->ProductName->setText(u"Программа \"%1\""_s.arg(zorvel::fromUtf8(title)));
    // What a screen reader says as the box opens: the title without the
    // spaces that set it in the caption bar, and the box's own words, which
    // it would not read (it passes over a label of fewer than three words),
    // with the version.
    setAccessibleName(windowTitle().trimmed());
    const QString version = QCoreApplication::applicationVersion();
    setAccessibleDescription((version.isEmpty()
                                  ? ui->ProductName->text()
                                  : u"%1, версия %2"_s.arg(ui->ProductName->text(), version))
                             + u" "_s + ui->Label2->text() + u" "_s + ui->Label3->text());

    ui->OKButton->setDefault(true);
    ui->OKButton->setFocus();
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::setVisible(bool visible)
{
    if (visible && !m_laidOut)
        layOut();
    const bool firstShowing = visible && !isVisible() && !m_lastPlace;
    if (visible && !isVisible()) {
        if (m_lastPlace)
            move(*m_lastPlace);
        else
            centreOnScreen();
        ui->OKButton->setFocus();
    } else if (!visible && isVisible()) {
        m_lastPlace = pos();
    }
    QDialog::setVisible(visible);
    // Once shown, the frame may be known: centre the whole box, frame included.
    if (firstShowing)
        centreOnScreen();
}

// The box exists from the start with its texts, but the fonts of its labels,
// the text layout they fit to and the icon wait for its first showing: few
// runs open it, and every start would pay for them before its first paint.
void TAboutBox::layOut()
{
    m_laidOut = true;
    for (QLabel *label : {ui->ProductName, ui->Label2, ui->Label3}) {
        label->setFont(dialogFont(LabelFontPixels));
        label->adjustSize();
    }
    ui->ProgramIcon->setPixmap(zorvel::programIconPixmap(32));
}

// The centre of the screen, whichever window the box belongs to.
void TAboutBox::centreOnScreen()
{
    const QScreen *area = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect frame = frameGeometry();
    move(area->geometry().center() - (frame.center() - frame.topLeft()));
}

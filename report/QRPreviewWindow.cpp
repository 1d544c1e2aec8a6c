// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/QRPreviewWindow.h"

#include "page/PageFile.h"
#include "page/SafeFile.h"
#include "print/PrinterPage.h"
#include "print/Printers.h"
#include "qtcompat/QtCompat.h"
#include "report/OpenedPage.h"
#include "report/PageFocusFrame.h"
#include "report/PageViewInterface.h"
#include "widgets/MenuBarKey.h"
#include "widgets/ReadImage.h"
#include "widgets/SpokenNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

using namespace Qt::StringLiterals;

// One icon per name for the whole run, shared by every preview window. The
// style keeps the pixmaps it draws an icon with (scaled, greyed for a disabled
// button) in the application's pixmap cache under that icon's own key: icons
// made anew for each window left a fresh set there with every preview, until
// the cache's limit, many megabytes later.
template<typename Make> QIcon sharedIcon(const QString &key, Make make)
{
    static QHash<QString, QIcon> icons;
    static const bool cleared = [] {
        // Let go with the application, while pixmaps may still be freed.
        qAddPostRoutine([] { icons.clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, make());
    return *it;
}

// The theme's icon where the desktop has one, else the one Qt's own print
// preview ships, at 24 and 32 pixels.
QIcon previewIcon(const QString &name)
{
    return sharedIcon(name, [&name] {
        const QString base = u":/qt-project.org/dialogs/qprintpreviewdialog/images/"_s
            + zorvel::previewPictureBase(name);
        QIcon fallback;
        fallback.addPixmap(zorvel::readWithoutProbing(base + u"-24.png"_s));
        fallback.addPixmap(zorvel::readWithoutProbing(base + u"-32.png"_s));
        return QIcon::fromTheme(name, fallback);
    });
}

// The style's own icon, made once: standardIcon makes a new one at every call.
QIcon standardIcon(const QStyle *style, QStyle::StandardPixmap which)
{
    return sharedIcon(u"standard/"_s + QString::number(which),
                      [style, which] { return style->standardIcon(which); });
}

// A tooltip names the keys that do the same, as the menu does.
QString withShortcuts(const QString &tip, const QList<QKeySequence> &keys)
{
    QStringList names;
    for (const QKeySequence &key : keys)
        names << key.toString(QKeySequence::NativeText);
    if (names.isEmpty())
        return tip;
    return tip + u" ("_s + names.join(u", "_s) + u')';
}

// Qt's own file dialog cuts its size, type and date columns at its default
// size ("22.12.2…6 07:28"): they take the width of what they show, the name
// the rest, and the dialog grows as far as the screen lets it for a name of
// a fair length beside them; it is never wider than the screen. A native
// dialog has no such view and is left as it is.
void fitFileColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(u"treeView"_s);
    if (!view)
        return;
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics metrics(view->font());
    // The widest date the view writes, before the listing is read.
    const QString date = QLocale::system().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58)),
                                                    QLocale::ShortFormat);
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        const int sample = column == header->count() - 1 ? metrics.horizontalAdvance(date) : 0;
        others += std::max(header->sectionSizeHint(column),
                           sample + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin)
                               + metrics.averageCharWidth() * 2);
    }
    const int nameRoom = metrics.averageCharWidth() * 36;
    const int wanted = dialog.width() - view->viewport()->width() + others + nameRoom;
    const QRect available = dialog.screen()->availableGeometry();
    // The frame's own width beside the dialog's: the whole window stays on
    // the screen, which on a small one means narrower than Qt made it.
    const int frame = dialog.frameGeometry().width() - dialog.width();
    const int width = std::min(std::max(dialog.width(), wanted), available.width() - frame);
    if (width == dialog.width())
        return;
    // Grown (or narrowed) about its centre, and kept on the screen.
    const int grow = width - dialog.width();
    dialog.resize(width, dialog.height());
    const int rightmost = available.right() + 1 - dialog.frameGeometry().width();
    dialog.move(
        std::clamp(dialog.x() - grow / 2, available.left(), std::max(available.left(), rightmost)),
        dialog.y());
}

const auto PdfFilter = u"Документ PDF (*.pdf)"_s;
const auto PageFilter = u"Подготовленная страница Зорвел (*.zpg)"_s;

} // namespace

TQRPreviewWindow::TQRPreviewWindow(zorvel::PageSource &report,
                                   std::unique_ptr<QPrinter> screenPrinter, QWidget *parent)
    : QMainWindow(parent)
    , m_report(report)
    , m_screenPrinter(std::move(screenPrinter))
{
    setObjectName(u"QRPreview"_s);
    setWindowTitle(report.reportTitle());
    // The title is the main window's; a screen reader tells the two apart.
    setAccessibleDescription(u"Предварительный просмотр"_s);
    // A preview never keeps the program running once the main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The page on screen is the one of this moment: a later filling reaches
    // the printer from here, but never changes what the user looked at.
    m_shownPage = report.preparePage();

    m_view = new QPrintPreviewWidget(m_screenPrinter.get(), this);
    m_view->setObjectName(u"previewWidget"_s);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &TQRPreviewWindow::paintPreview);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this,
            &TQRPreviewWindow::updateNavigation);
    setCentralWidget(m_view);
    // The page itself has the focus when the window opens: the keys scroll
    // it, and a screen reader reads it from there.
    if (auto *pageView = m_view->findChild<QGraphicsView *>()) {
        pageView->setObjectName(u"pageView"_s);
        zorvel::makePageViewReadable(
            pageView, [this]() -> const zorvel::PageReading & { return shownReading(); });
        zorvel::framePageOnFocus(m_view, pageView);
        m_view->setFocusProxy(pageView);
        pageView->setFocus(Qt::OtherFocusReason);
    }
    m_notice = new zorvel::SpokenNotice(this);

    // Every command is in the menu bar, where the keyboard reaches it by its
    // mnemonic; the toolbar repeats them for the mouse and takes no focus.
    QMenu *fileMenu = menuBar()->addMenu(u"&Файл"_s);
    fileMenu->setObjectName(u"previewFileMenu"_s);
    QMenu *viewMenu = menuBar()->addMenu(u"&Вид"_s);
    viewMenu->setObjectName(u"previewViewMenu"_s);

    auto *toolBar = addToolBar(u"Просмотр"_s);
    toolBar->setObjectName(u"previewToolBar"_s);
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto make = [this](const char *name, const QIcon &icon, const QString &text, const QString &tip,
                       const QList<QKeySequence> &keys) {
        auto *action = new QAction(icon, text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        action->setToolTip(withShortcuts(tip, keys));
        action->setStatusTip(tip);
        return action;
    };
    auto add = [this, &make](const char *name, const QIcon &icon, const QString &text,
                             const QString &tip, const QList<QKeySequence> &keys, auto handler) {
        QAction *action = make(name, icon, text, tip, keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    m_zoomGroup = new QActionGroup(this);
    m_zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // A zoom applies whenever its action becomes the ticked one, however that
    // happens: a click, its shortcut, setChecked, or an assistive tool's
    // "Toggle" on its button. Clicking the ticked one unticks it in an
    // optional group; it is then applied again and ticked back, so a click
    // on a zoom always leaves the page in that zoom.
    auto addZoom = [this, &make](const char *name, const QIcon &icon, const QString &text,
                                 const QString &tip, const QKeySequence &key, auto zoom) {
        QAction *action = make(name, icon, text, tip, {key});
        action->setCheckable(true);
        m_zoomGroup->addAction(action);
        const auto apply = [this, zoom] {
            if (m_followingView)
                return;
            zoom();
            updateNavigation();
        };
        connect(action, &QAction::toggled, this, [this, apply](bool checked) {
            // Unticked in favour of another zoom: that one applies.
            if (!checked && m_zoomGroup->checkedAction())
                return;
            apply();
        });
        return action;
    };
    m_fitPage = addZoom("actionFitPage", previewIcon(u"zoom-fit-page"_s), u"По размеру &страницы"_s,
                        u"Показать страницу целиком"_s, zorvel::keyWith(Qt::CTRL, Qt::Key_1),
                        [this] { m_view->fitInView(); });
    m_zoom100 = addZoom(
        "actionZoom100", QIcon(), u"&100 %"_s, u"Показать страницу в натуральную величину"_s,
        zorvel::keyWith(Qt::CTRL, Qt::Key_0), [this] { m_view->setZoomFactor(1.0); });
    m_fitWidth = addZoom("actionFitWidth", previewIcon(u"zoom-fit-width"_s),
                         u"По &ширине страницы"_s, u"Растянуть страницу на всю ширину окна"_s,
                         zorvel::keyWith(Qt::CTRL, Qt::Key_2), [this] { m_view->fitToWidth(); });
    QAction *zoomIn
        = add("actionZoomIn", previewIcon(u"zoom-in"_s), u"&Крупнее"_s, u"Увеличить масштаб"_s,
              QKeySequence::keyBindings(QKeySequence::ZoomIn), [this] {
                  m_view->zoomIn();
                  updateNavigation();
              });
    QAction *zoomOut
        = add("actionZoomOut", previewIcon(u"zoom-out"_s), u"&Мельче"_s, u"Уменьшить масштаб"_s,
              QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] {
                  m_view->zoomOut();
                  updateNavigation();
              });

    m_firstPage = add("actionFirstPage", previewIcon(u"go-first"_s), u"&Первая страница"_s,
                      u"Перейти к первой странице"_s,
                      QKeySequence::keyBindings(QKeySequence::MoveToStartOfDocument),
                      [this] { m_view->setCurrentPage(1); });
    m_previousPage = add("actionPreviousPage", previewIcon(u"go-previous"_s),
                         u"П&редыдущая страница"_s, u"Перейти к предыдущей странице"_s,
                         QKeySequence::keyBindings(QKeySequence::MoveToPreviousPage),
                         [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    m_nextPage = add("actionNextPage", previewIcon(u"go-next"_s), u"С&ледующая страница"_s,
                     u"Перейти к следующей странице"_s,
                     QKeySequence::keyBindings(QKeySequence::MoveToNextPage),
                     [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    m_lastPage = add("actionLastPage", previewIcon(u"go-last"_s), u"П&оследняя страница"_s,
                     u"Перейти к последней странице"_s,
                     QKeySequence::keyBindings(QKeySequence::MoveToEndOfDocument),
                     [this] { m_view->setCurrentPage(m_view->pageCount()); });

    QAction *printSetup = m_printSetup
        = add("actionPrintSetup", previewIcon(u"page-setup"_s), u"&Настройка печати…"_s,
              u"Выбрать принтер, число копий, ориентацию и страницы"_s,
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)}, &TQRPreviewWindow::printSetup);
    QAction *print = m_print
        = add("actionPrint", previewIcon(u"printer"_s), u"&Печать"_s,
              u"Напечатать страницу на выбранном принтере"_s,
              QKeySequence::keyBindings(QKeySequence::Print), [this] { printPage(); });
    QAction *save
        = add("actionSave", standardIcon(style(), QStyle::SP_DialogSaveButton), u"&Сохранить…"_s,
              u"Сохранить страницу в PDF или в файл подготовленной страницы"_s,
              QKeySequence::keyBindings(QKeySequence::Save), &TQRPreviewWindow::saveInteractive);
    QAction *open
        = add("actionOpen", standardIcon(style(), QStyle::SP_DialogOpenButton), u"&Открыть…"_s,
              u"Открыть сохранённую подготовленную страницу"_s,
              QKeySequence::keyBindings(QKeySequence::Open), &TQRPreviewWindow::openInteractive);
    QAction *close = add("actionClose", standardIcon(style(), QStyle::SP_DialogCloseButton),
                         u"&Закрыть"_s, u"Закрыть предварительный просмотр"_s,
                         {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)},
                         [this] { this->close(); });

    zorvel::addMenuBarKey(this);

    fileMenu->addActions({print, printSetup});
    fileMenu->addSeparator();
    fileMenu->addActions({save, open});
    fileMenu->addSeparator();
    fileMenu->addAction(close);
    viewMenu->addActions({m_fitPage, m_zoom100, m_fitWidth, zoomIn, zoomOut});
    viewMenu->addSeparator();
    viewMenu->addActions({m_firstPage, m_previousPage, m_nextPage, m_lastPage});

    toolBar->addActions({m_fitPage, m_zoom100, m_fitWidth, zoomIn, zoomOut});
    toolBar->addSeparator();
    toolBar->addActions({m_firstPage, m_previousPage, m_nextPage, m_lastPage});
    toolBar->addSeparator();
    toolBar->addActions({printSetup, print});
    toolBar->addSeparator();
    toolBar->addActions({save, open, close});
    // A zoom's button checked by whatever checks it (an assistive tool's
    // "Toggle" among them) ticks its zoom, as a click does.
    for (QAction *zoom : {m_fitPage, m_zoom100, m_fitWidth}) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(zoom)))
            zorvel::checkActionWithButton(*button);
    }
    // Words on the toolbar only where an icon says too little.
    for (QAction *plain : {zoomIn, zoomOut, m_firstPage, m_previousPage, m_nextPage, m_lastPage}) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(plain)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }

    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(u"pageLabel"_s);
    statusBar()->addPermanentWidget(m_pageLabel);

    // Not a dialog: while the print service takes its time, every other
    // command of the window stays at hand.
    m_printProgress = new QWidget(this);
    m_printProgress->setObjectName(u"printProgress"_s);
    auto *progressLayout = new QHBoxLayout(m_printProgress);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressText = new QLabel(m_printProgress);
    m_progressText->setObjectName(u"printProgressText"_s);
    progressLayout->addWidget(m_progressText);
    m_cancelWaiting = new QPushButton(u"Отменить"_s, m_printProgress);
    m_cancelWaiting->setObjectName(u"cancelPrint"_s);
    connect(m_cancelWaiting, &QPushButton::clicked, this, [this] {
        if (m_job)
            cancelPrint();
        else if (m_setupLook)
            endSetupLook(u"Настройка печати отменена."_s);
    });
    progressLayout->addWidget(m_cancelWaiting);
    statusBar()->insertPermanentWidget(0, m_printProgress);
    m_printProgress->hide();

    m_view->fitInView();
    m_fitPage->setChecked(true);
    updateNavigation();
}

TQRPreviewWindow::~TQRPreviewWindow()
{
    // A print on its way is let go with the window; it tells no one.
    delete m_job.data();
    // The view paints with the screen printer: it must go first.
    delete m_view;
    m_view = nullptr;
    m_report.printers().returnScreenPrinter(std::move(m_screenPrinter));
}

QRect TQRPreviewWindow::maximisedArea(const QRect &available, qreal ratio)
{
    // Qt gives the screen's size in logical pixels rounded, and rounds a
    // logical size scaled back to pixels half up: at 150 % a screen of 1024
    // rows reads 683, which makes 1025 rows again. Of the pixel counts that
    // read as the logical size, the screen is taken to have the smallest even
    // one (screens are even), else the smallest; the size is then the largest
    // that stays within it.
    const auto fit = [ratio](int logical) {
        int device = -1;
        const int from = int(std::floor((logical - 1) * ratio));
        for (int pixels = std::max(0, from); pixels <= int(std::ceil((logical + 1) * ratio));
             ++pixels) {
            if (qRound(pixels / ratio) != logical)
                continue;
            if (device < 0 || (pixels % 2 == 0 && device % 2 != 0))
                device = pixels;
            if (device % 2 == 0)
                break;
        }
        int size = logical;
        while (size > 0 && qRound(size * ratio) > device)
            --size;
        return size;
    };
    return QRect(available.topLeft(), QSize(fit(available.width()), fit(available.height())));
}

void TQRPreviewWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Maximised without a window manager, Qt gives the window the screen's
    // rounded size, which can run a pixel past its edge. Whether a manager
    // frames the window is known once it is on the screen: a manager puts it
    // in its frame before it maps it. Asked any earlier, a window that is
    // about to be framed looks frameless, and the manager takes a fit of its
    // maximised size for a resize that ends the maximising (openbox at 150 %
    // on 2560 x 1440 then left the title bar above the screen).
    if (isMaximized() && windowHandle()) {
        m_fitOnExpose = true;
        windowHandle()->installEventFilter(this);
    }
}

bool TQRPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_fitOnExpose && watched == windowHandle() && event->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        m_fitOnExpose = false;
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &TQRPreviewWindow::fitMaximised);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TQRPreviewWindow::fitMaximised()
{
    // With a frame, a window manager has placed the window, and its size is
    // the manager's; without one the window is what Qt made of the screen.
    if (!isMaximized() || !screen() || !windowHandle() || !windowHandle()->frameMargins().isNull()
        || frameGeometry() != geometry())
        return;
    const QRect area = maximisedArea(screen()->availableGeometry(), devicePixelRatio());
    const QSize excess = size() - area.size();
    // Only a rounding's pixel: anything more is a choice of someone else's.
    if (excess.width() < 0 || excess.height() < 0 || excess.width() > 1 || excess.height() > 1
        || excess.isNull())
        return;
    setGeometry(area);
}

void TQRPreviewWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Gone for the user at once, though a preview closed under a newer one
    // waits, hidden, for its turn to go: its print on the way and its look
    // for a printer are let go, and nothing of them is told.
    m_closed = true;
    delete m_job.data();
    endSetupLook({});
    hideWaiting();
    emit closed();
}

void TQRPreviewWindow::paintPreview(QPrinter *printer)
{
    zorvel::applyReportPage(*printer, m_shownPage.orientation);
    QPainter painter(printer);
    zorvel::renderPage(painter, m_shownPage);
}

zorvel::PageSource &TQRPreviewWindow::source() const
{
    if (m_opened)
        return *m_opened;
    return m_report;
}

QString TQRPreviewWindow::printPage()
{
    if (m_job)
        return {};
    // The report's page is painted again from the labels as they stand now;
    // an opened page prints exactly as it was saved.
    zorvel::PageSource &page = source();
    auto *job = new zorvel::PrintJob(page.printers(), page.preparePage(), page.reportTitle(), this);
    m_job = job;
    m_printError.clear();
    connect(job, &zorvel::PrintJob::finished, this, &TQRPreviewWindow::printDone);
    showWaiting(u"Отправка на печать…"_s, u"Не отправлять страницу на печать"_s);
    job->start();
    // A file, or a print that cannot begin, has ended already.
    return m_job ? QString() : m_printError;
}

void TQRPreviewWindow::cancelPrint()
{
    if (m_job)
        m_job->cancel();
}

void TQRPreviewWindow::printDone(zorvel::PrintJob::Outcome outcome, const QString &message)
{
    if (m_job)
        m_job->deleteLater();
    m_job = nullptr;
    hideWaiting();
    if (outcome == zorvel::PrintJob::Outcome::Failed) {
        m_printError = message;
        showMessage(message);
    } else {
        statusBar()->showMessage(message, 10000);
        // A failure comes in a message box, which a screen reader reads; the
        // status bar it does not.
        m_notice->say(message);
    }
    emit printFinished(outcome, message);
}

void TQRPreviewWindow::printSetup()
{
    if (m_job || m_setupLook)
        return;
    zorvel::Printers &printers = source().printers();
    // Qt's dialog lists the system's printers in this thread, and a service
    // that has stalled since the printer was made would hold the window for
    // minutes: the service is asked first, away from this thread, as a print
    // asks it, within the same limit, and given up by "Отменить". The dialog
    // opens once that look has ended: a service that has just answered
    // answers the dialog's listing at once.
    m_setupLook = printers.findAgain();
    showWaiting(u"Поиск принтеров…"_s, u"Не открывать настройку печати"_s);
    m_setupFound = connect(&printers, &zorvel::Printers::found, this, [this, &printers](int look) {
        if (look < m_setupLook || !printers.current())
            return;
        endSetupLook({});
        // From the window's own loop, not inside the printers' signal, which
        // a print of another preview may be waiting for too.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const zorvel::Printers &looked = source().printers();
                QPrinter *found = looked.current();
                if (!found || m_closed)
                    return;
                // The dialog would offer only a file, as if the machine had
                // no printer, where the service has not named its printers.
                if (!zorvel::Printers::reachesPrinter(*found) && !looked.serviceAnswered()) {
                    showMessage(u"Служба печати не отвечает. Настройка печати не открыта."_s);
                    return;
                }
                openPrintSetup(*found);
            },
            Qt::QueuedConnection);
    });
    m_setupDeadline = new QTimer(this);
    m_setupDeadline->setSingleShot(true);
    connect(m_setupDeadline, &QTimer::timeout, this, [this] {
        endSetupLook({});
        showMessage(u"Служба печати не отвечает: за %1 с она не назвала принтеры. Настройка "
                    u"печати не открыта."_s.arg(std::chrono::duration_cast<std::chrono::seconds>(
                                                    zorvel::PrintJob::timeout())
                                                    .count()));
    });
    m_setupDeadline->start(zorvel::PrintJob::timeout());
}

void TQRPreviewWindow::endSetupLook(const QString &told)
{
    if (!m_setupLook)
        return;
    m_setupLook = 0;
    disconnect(m_setupFound);
    delete m_setupDeadline;
    m_setupDeadline = nullptr;
    hideWaiting();
    if (!told.isEmpty())
        statusBar()->showMessage(told, 5000);
}

void TQRPreviewWindow::showWaiting(const QString &text, const QString &cancelTip)
{
    m_progressText->setText(text);
    m_cancelWaiting->setToolTip(cancelTip);
    m_print->setEnabled(false);
    m_printSetup->setEnabled(false);
    m_printProgress->show();
    statusBar()->clearMessage();
}

void TQRPreviewWindow::hideWaiting()
{
    m_printProgress->hide();
    m_print->setEnabled(true);
    m_printSetup->setEnabled(true);
}

void TQRPreviewWindow::openPrintSetup(QPrinter &found)
{
    QPrinter *printer = &found;
    // On the heap and behind a guard: should this window go while the
    // dialog's loop runs, it takes the dialog with it.
    const QPointer<TQRPreviewWindow> self(this);
    const QPointer<QPrintDialog> dialog = new QPrintDialog(printer, this);
    dialog->setWindowTitle(u"Настройка печати"_s);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                       | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setMinMax(1, 1);
    // A screen reader names Qt's list of printers by its label alone
    // ("Название:"), never the printer chosen in it: the list's description
    // says which one it is, kept with the choice.
    if (auto *printers = dialog->findChild<QComboBox *>(u"printers"_s)) {
        const auto describe = [printers] {
            printers->setAccessibleDescription(u"Выбран принтер %1"_s.arg(printers->currentText()));
        };
        connect(printers, qOverload<int>(&QComboBox::currentIndexChanged), printers, describe);
        describe();
    }
    // Accepting only keeps the choices; "Печать" in the window prints.
    if (auto *buttons = dialog->findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(u"OK"_s); // Latin, as every message box's and the About box's
    }
    const int result = dialog->exec();
    delete dialog.data();
    // The dialog's loop also ends when the application quits.
    if (!self || result != QDialog::Accepted)
        return;

    const QPageLayout::Orientation orientation = printer->pageLayout().orientation();
    source().keepOrientation(orientation);
    // The dialog has put the printer's default paper in place of Letter.
    zorvel::applyReportPage(*printer, orientation);
    // The screen shows the sheet as it will print; its texts stay as they were.
    // An opened page keeps the orientation it was saved with.
    if (!m_opened && m_shownPage.orientation != orientation) {
        zorvel::PreparedPage turned = m_shownPage;
        turned.orientation = orientation;
        showPage(std::move(turned));
    }
}

QString TQRPreviewWindow::savePage(const QString &path) const
{
    const bool pdf = path.endsWith(u".pdf"_s, Qt::CaseInsensitive);
    // A page the program could not open again is never written.
    QByteArray pageFile;
    if (!pdf) {
        if (const QString error = zorvel::encodePageFile(m_shownPage, pageFile); !error.isEmpty())
            return error;
    }
    return zorvel::writeFileAtomically(path, [&](QIODevice &file) -> QString {
        if (pdf)
            return zorvel::writePagePdf(file, m_shownPage, source().reportTitle());
        // A short write shows as the file's own error, with its reason.
        file.write(pageFile);
        return {};
    });
}

QString TQRPreviewWindow::openPage(const QString &path)
{
    zorvel::PreparedPage page;
    const QString error = zorvel::readPageFileAt(path, page);
    if (!error.isEmpty()) {
        showMessage(error);
        return error;
    }
    m_opened = std::make_unique<zorvel::OpenedPage>(page, m_report);
    showPage(std::move(page));
    const QString opened = u"Открыта страница из файла «%1»."_s.arg(QFileInfo(path).fileName());
    statusBar()->showMessage(opened);
    m_notice->say(opened);
    return {};
}

QString TQRPreviewWindow::askFileName(bool save)
{
    const QPointer<TQRPreviewWindow> self(this);
    const QPointer<QFileDialog> dialog
        = new QFileDialog(this, save ? u"Сохранить страницу"_s : u"Открыть страницу"_s, QString(),
                          save ? PdfFilter + u";;"_s + PageFilter : PageFilter);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own dialog offers the folder's names that begin as the typed one
    // does in a pop-up list under the field. Return while it shows saves
    // what was typed, but a screen reader loses its place with the pop-up
    // and says nothing of the next window until Escape. The folder's list
    // in the dialog shows the names all the same.
    if (auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
        name->setCompleter(nullptr);
    if (save) {
        // A name typed without an ending takes the chosen kind's before the
        // dialog looks whether the file exists, so that it asks before an
        // existing file is replaced.
        dialog->setDefaultSuffix(u"pdf"_s);
        connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
            dialog->setDefaultSuffix(filter == PageFilter ? u"zpg"_s : u"pdf"_s);
        });
        // The page's own name to start from, which the user may change.
        if (const QString name = source().suggestedFileName(); !name.isEmpty())
            dialog->selectFile(name + u".pdf"_s);
    }
    // Once on show, where the dialog has its size.
    QTimer::singleShot(0, dialog, [dialog] { fitFileColumns(*dialog); });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The focus comes back to this window, whose command it was: where
    // Qt's question over the dialog ("уже существует") and the dialog close
    // at once, the window manager now and then gave it to the main window,
    // and a screen reader read the main window's field.
    if (self)
        activateWindow();
    if (!self || !dialog || !accepted || dialog->selectedFiles().isEmpty()) {
        delete dialog.data();
        return {};
    }
    QString path = dialog->selectedFiles().constFirst();
    const bool pageChosen = dialog->selectedNameFilter() == PageFilter;
    delete dialog.data();
    // A name with an ending of another kind ("Прил. 12") takes the one of
    // the chosen kind too; the dialog has not asked about that file.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (save && suffix != u"pdf"_s && suffix != u"zpg"_s) {
        path += pageChosen ? u".zpg"_s : u".pdf"_s;
        if (QFileInfo::exists(path) && !mayReplace(path))
            return {};
    }
    return path;
}

bool TQRPreviewWindow::mayReplace(const QString &path)
{
    QMessageBox question(
        QMessageBox::Warning, u"Сохранить страницу"_s,
        u"Файл «%1» уже существует. Заменить его?"_s.arg(QFileInfo(path).fileName()),
        QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(u"replaceQuestion"_s);
    question.setDefaultButton(QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

void TQRPreviewWindow::saveInteractive()
{
    const QString path = askFileName(true);
    if (path.isEmpty())
        return;
    const QString error = savePage(path);
    if (error.isEmpty()) {
        const QString saved = u"Страница сохранена в файл «%1»."_s.arg(QFileInfo(path).fileName());
        statusBar()->showMessage(saved, 5000);
        m_notice->say(saved);
    } else {
        showMessage(error);
    }
}

void TQRPreviewWindow::openInteractive()
{
    const QString path = askFileName(false);
    if (!path.isEmpty())
        openPage(path);
}

void TQRPreviewWindow::showMessage(const QString &text)
{
    if (m_closed)
        return;
    // Not exec(): the message must not start a loop of its own inside the
    // preview's, and a test can find it and read it.
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName(u"pageMessage"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void TQRPreviewWindow::updateNavigation()
{
    const int current = m_view->currentPage();
    const int count = m_view->pageCount();
    m_firstPage->setEnabled(current > 1);
    m_previousPage->setEnabled(current > 1);
    m_nextPage->setEnabled(current < count);
    m_lastPage->setEnabled(current < count);
    m_pageLabel->setText(u"Страница %1 из %2"_s.arg(current).arg(count));

    // The ticks follow the view here; that must not zoom again.
    const QScopedValueRollback following(m_followingView, true);
    switch (m_view->zoomMode()) {
    case QPrintPreviewWidget::FitInView:
        m_fitPage->setChecked(true);
        break;
    case QPrintPreviewWidget::FitToWidth:
        m_fitWidth->setChecked(true);
        break;
    case QPrintPreviewWidget::CustomZoom:
        if (qFuzzyCompare(m_view->zoomFactor(), 1.0))
            m_zoom100->setChecked(true);
        else if (QAction *checked = m_zoomGroup->checkedAction())
            checked->setChecked(false);
        break;
    }
}

QString TQRPreviewWindow::shownPageText() const
{
    return shownReading().text;
}

const zorvel::PageReading &TQRPreviewWindow::shownReading() const
{
    if (!m_reading)
        m_reading = zorvel::readingOf(m_shownPage);
    return *m_reading;
}

void TQRPreviewWindow::showPage(zorvel::PreparedPage page)
{
    m_shownPage = std::move(page);
    m_reading.reset();
    m_view->updatePreview();
}

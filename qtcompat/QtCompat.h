// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What differs between Qt 5.15 (the 32-bit Windows program, for Windows 7) and
// Qt 6 (the Linux program), each as one name the code uses in place of the
// version's own. The code is written against Qt 6; on Qt 6 every name here is
// Qt's own call, so that build is the same with or without this header.
// Nothing outside this header asks which Qt it is built on.
//
// page/ includes it, and page/ has QtGui alone: the calls on widgets (QLabel,
// QAction, QStyle) take their widget as a template parameter, so that this
// header needs no QtWidgets.

#include <QAccessible>
#include <QByteArray>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QByteArrayView>
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)

// Qt 6's string literals: u"…"_s is a QString over the literal's own
// characters, "…"_L1 a Latin-1 view, as QString::fromRawData and QLatin1String
// are in Qt 5. Every Qt file says `using namespace Qt::StringLiterals;`.
QT_BEGIN_NAMESPACE
namespace Qt {
inline namespace Literals {
inline namespace StringLiterals {

constexpr inline QLatin1String operator""_L1(const char *str, size_t size) noexcept
{
    return QLatin1String(str, int(size));
}

inline QString operator""_s(const char16_t *str, size_t size)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(str), int(size));
}

} // namespace StringLiterals
} // namespace Literals
} // namespace Qt
QT_END_NAMESPACE

#endif

namespace zorvel {

// The type of a size or an index in Qt's strings and containers: qsizetype,
// which Qt 5's take and give as int.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using QtSize = qsizetype;
#else
using QtSize = int;
#endif

// Bytes read where they lie, which the caller keeps while the reader reads.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using ByteView = QByteArrayView;
#else
// Qt 5 has no QByteArrayView: a QByteArray over the caller's bytes, never
// copied until toByteArray(), stands in with the calls the readers make.
class ByteView
{
public:
    ByteView(const QByteArray &bytes) noexcept
        : m_bytes(bytes)
    { }
    template<typename Byte>
    ByteView(const Byte *data, qsizetype size)
        : m_bytes(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)))
    {
        static_assert(sizeof(Byte) == 1, "a ByteView is made of bytes");
    }

    qsizetype size() const noexcept { return m_bytes.size(); }
    const char *data() const noexcept { return m_bytes.constData(); }
    bool contains(const ByteView &other) const { return m_bytes.contains(other.m_bytes); }
    QByteArray toByteArray() const { return QByteArray(m_bytes.constData(), m_bytes.size()); }

private:
    QByteArray m_bytes;
};
#endif

// The program's own texts, standard C++ constants of core/, as Qt text.
inline QString fromUtf8(std::string_view text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QString::fromUtf8(text);
#else
    return QString::fromUtf8(text.data(), int(text.size()));
#endif
}

// `bytes` as Qt's UTF-8 decoder reads them whole: nothing where they are not
// well-formed UTF-8 (a sequence cut short at the end included), a leading
// U+FEFF kept as the character it is. Qt 5 decodes through QTextCodec.
inline std::optional<QString> decodedUtf8(ByteView bytes)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom
                               | QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
#else
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = QTextCodec::codecForMib(106)->toUnicode(bytes.data(), int(bytes.size()), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
#endif
    return text;
}

// Removes every element of `list` that `matches`.
template<typename T, typename Predicate> void removeIf(QList<T> &list, Predicate matches)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 1, 0)
    list.removeIf(matches);
#else
    list.erase(std::remove_if(list.begin(), list.end(), matches), list.end());
#endif
}

// Connects `signal` of `sender` to `slot`, which runs in `context`'s thread
// and at most once: the connection goes before the slot runs. Qt 5 has no
// Qt::SingleShotConnection; the connection there takes itself down.
template<typename Sender, typename Signal, typename Slot>
QMetaObject::Connection connectOnce(const Sender *sender, Signal signal, const QObject *context,
                                    Slot slot)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QObject::connect(sender, signal, context, std::move(slot), Qt::SingleShotConnection);
#else
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        sender, signal, context, [connection, slot = std::move(slot)](auto &&...arguments) mutable {
            QObject::disconnect(*connection);
            slot(std::forward<decltype(arguments)>(arguments)...);
        });
    return *connection;
#endif
}

// A list of `count` copies of `value` (Qt 5's QList has no such constructor).
template<typename T> QList<T> repeated(qsizetype count, const T &value)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QList<T>(count, value);
#else
    QList<T> list;
    list.reserve(int(count));
    for (qsizetype i = 0; i < count; ++i)
        list.append(value);
    return list;
#endif
}

// `key` with `modifier` held, as a shortcut. Qt 5 has no QKeyCombination:
// there the two are one int.
inline QKeySequence keyWith(Qt::Modifier modifier, Qt::Key key)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QKeySequence(modifier | key);
#else
    return QKeySequence(int(modifier) | int(key));
#endif
}

// The decimal separator of `locale` (a QChar in Qt 5).
inline QString decimalPoint(const QLocale &locale)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return locale.decimalPoint();
#else
    return QString(locale.decimalPoint());
#endif
}

// Where Qt's own translations are (qtbase_ru.qm).
inline QString qtTranslationsPath()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// Made before the application object: every window scaled by its screen's
// ratio with the fraction kept (150 % is 1.5, not 2), and pictures drawn at
// the screen's own pixels, as Qt 6 always does. Qt 5 does so only when told.
// It is told on Windows, where its ratio comes from the display setting as
// Qt 6's does; its X11 platform reckons the ratio from the screen's physical
// size where the desktop sets no Xft.dpi (Qt 6 then takes 96 dpi), so a
// Linux build on Qt 5 scales by QT_SCALE_FACTOR alone.
inline void prepareHighDpi()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#if defined(Q_OS_WIN)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
#endif
}

// Tells assistive tools `text` as an announcement of `source`'s, where Qt can
// (Qt 6.8's QAccessibleAnnouncementEvent, which a screen reader speaks as it
// comes), and answers whether it did. Older Qt cannot: the caller then shows
// a notification of its own (SpokenNotice).
inline bool announce(QObject *source, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(source, text);
    QAccessible::updateAccessibility(&event);
    return true;
#else
    Q_UNUSED(source);
    Q_UNUSED(text);
    return false;
#endif
}

// The text `event` announces, where it is an announcement (announce above);
// nothing for any other event.
inline std::optional<QString> announcedText(QAccessibleEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        return static_cast<QAccessibleAnnouncementEvent *>(event)->message();
#else
    Q_UNUSED(event);
#endif
    return std::nullopt;
}

// Whether the offscreen platform takes its screens from a file
// (QT_QPA_PLATFORM=offscreen:configfile=...). Qt 5's has one screen of
// 800 x 600 pixels at 96 dpi, whatever it is told.
inline constexpr bool OffscreenScreensConfigurable = QT_VERSION >= QT_VERSION_CHECK(6, 0, 0);

// Whether printed text goes to Qt's Windows printer as outlines. Qt 5's
// Windows printer places the glyphs it hands the spooler less exactly than
// its PDF writer places them: along a line they drift by more than a pixel
// of the device. Drawn as outlines they stand where the page puts them;
// the printed page then has no text of its own, which paper does not need.
inline constexpr bool PrintTextAsOutlines = QT_VERSION < QT_VERSION_CHECK(6, 0, 0);

// The font families installed (Qt 5 asks an instance of the database).
inline QStringList fontFamilies()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QFontDatabase::families();
#else
    return QFontDatabase().families();
#endif
}

// The picture a QLabel shows (Qt 5 hands out a pointer unless asked for a copy).
template<typename Label> QPixmap pixmapOf(const Label &label)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return label.pixmap();
#else
    return label.pixmap(Qt::ReturnByValue);
#endif
}

// The widgets a QAction stands in (Qt 5 lists them as widgets; the program
// has no graphics view, whose widgets Qt 5 lists apart).
template<typename Action> QList<QObject *> associatedObjectsOf(const Action &action)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return action.associatedObjects();
#else
    const auto widgets = action.associatedWidgets();
    return QList<QObject *>(widgets.begin(), widgets.end());
#endif
}

// The name QStyleFactory knows a style by (Qt 5 gives it to the style as its
// object name).
template<typename Style> QString styleName(const Style &style)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 1, 0)
    return style.name();
#else
    return style.objectName();
#endif
}

// A tool button checked or unchecked by any means (setChecked, toggle(), an
// assistive tool's "Toggle") checks or unchecks its action, as Qt 6's does
// by itself; Qt 5's passes a click on to its action, and nothing else.
template<typename ToolButton> void checkActionWithButton(ToolButton &button)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    Q_UNUSED(button);
#else
    QObject::connect(&button, &ToolButton::toggled, &button, [&button](bool checked) {
        if (auto *action = button.defaultAction(); action && action->isCheckable())
            action->setChecked(checked);
    });
#endif
}

// The base of the file names under which Qt's print preview keeps its own
// picture for the theme's icon `name`, at 24 and 32 pixels
// (":/qt-project.org/dialogs/qprintpreviewdialog/images/<base>-24.png"). Qt 5
// names three of them otherwise.
inline QString previewPictureBase(const QString &name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return name;
#else
    if (name == QLatin1String("zoom-fit-page"))
        return QStringLiteral("fit-page");
    if (name == QLatin1String("zoom-fit-width"))
        return QStringLiteral("fit-width");
    if (name == QLatin1String("printer"))
        return QStringLiteral("print");
    return name;
#endif
}

// An icon engine with Qt 6's interface: scaledPixmap and isNull virtual,
// availableSizes free to read what it lists.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using IconEngine = QIconEngine;
#else
// Qt 5 asks an engine through virtual_hook what Qt 6 asks through virtual
// functions; this passes the questions on to functions of Qt 6's form.
class IconEngine : public QIconEngine
{
public:
    virtual QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                 qreal scale)
    {
        Q_UNUSED(scale);
        return pixmap(size, mode, state);
    }
    // Qt 5 takes an engine that does not answer as one that is not null.
    virtual bool isNull() { return false; }
    virtual QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state)
    {
        return QIconEngine::availableSizes(mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode = QIcon::Normal,
                                QIcon::State state = QIcon::Off) const override
    {
        return const_cast<IconEngine *>(this)->availableSizes(mode, state);
    }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case ScaledPixmapHook: {
            auto &argument = *static_cast<ScaledPixmapArgument *>(data);
            argument.pixmap
                = scaledPixmap(argument.size, argument.mode, argument.state, argument.scale);
            return;
        }
        case IsNullHook:
            *static_cast<bool *>(data) = isNull();
            return;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }
};
#endif

// What an accessible interface is related to, and how (a QVector in Qt 5).
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using AccessibleRelations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;
#else
using AccessibleRelations = QVector<QPair<QAccessibleInterface *, QAccessible::Relation>>;
#endif

// A pixmap of `icon` for `size` on a device of `scale` device pixels a pixel.
// Qt 5 has no such call: its QIcon::pixmap takes the application's own scale,
// which is the one its engines are asked with.
inline QPixmap iconPixmap(const QIcon &icon, const QSize &size, qreal scale, QIcon::Mode mode,
                          QIcon::State state)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return icon.pixmap(size, scale, mode, state);
#else
    Q_UNUSED(scale);
    return icon.pixmap(size, mode, state);
#endif
}

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MnemonicKeys.h"

#include "qtcompat/QtCompat.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <optional>

using namespace Qt::StringLiterals;

// Qt's own entry for a key that may be a shortcut, as QtTest uses it: the
// shortcut override to the receiver first, then the application's
// shortcuts. Exported by QtGui in Qt 5.15 and Qt 6 alike; QtTest's header
// alone declares it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString &text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace {

// The keys of the Russian layout (ЙЦУКЕН) on the US one (QWERTY), key by key.
struct KeyPlace {
    int latin; // Qt's key on the US layout
    char16_t latinText;
    char16_t cyrillic; // the capital letter, which is Qt's key on the Russian layout
};

constexpr KeyPlace KeyPlaces[] = {
    {Qt::Key_Q, u'q', u'Й'},           {Qt::Key_W, u'w', u'Ц'},
    {Qt::Key_E, u'e', u'У'},           {Qt::Key_R, u'r', u'К'},
    {Qt::Key_T, u't', u'Е'},           {Qt::Key_Y, u'y', u'Н'},
    {Qt::Key_U, u'u', u'Г'},           {Qt::Key_I, u'i', u'Ш'},
    {Qt::Key_O, u'o', u'Щ'},           {Qt::Key_P, u'p', u'З'},
    {Qt::Key_BracketLeft, u'[', u'Х'}, {Qt::Key_BracketRight, u']', u'Ъ'},
    {Qt::Key_A, u'a', u'Ф'},           {Qt::Key_S, u's', u'Ы'},
    {Qt::Key_D, u'd', u'В'},           {Qt::Key_F, u'f', u'А'},
    {Qt::Key_G, u'g', u'П'},           {Qt::Key_H, u'h', u'Р'},
    {Qt::Key_J, u'j', u'О'},           {Qt::Key_K, u'k', u'Л'},
    {Qt::Key_L, u'l', u'Д'},           {Qt::Key_Semicolon, u';', u'Ж'},
    {Qt::Key_Apostrophe, u'\'', u'Э'}, {Qt::Key_Z, u'z', u'Я'},
    {Qt::Key_X, u'x', u'Ч'},           {Qt::Key_C, u'c', u'С'},
    {Qt::Key_V, u'v', u'М'},           {Qt::Key_B, u'b', u'И'},
    {Qt::Key_N, u'n', u'Т'},           {Qt::Key_M, u'm', u'Ь'},
    {Qt::Key_Comma, u',', u'Б'},       {Qt::Key_Period, u'.', u'Ю'},
    {Qt::Key_QuoteLeft, u'`', u'Ё'},
};

struct Key {
    int key;
    QString text;
};

// The same key on the other layout: the Cyrillic letter for a Latin key, the
// Latin key for a Cyrillic letter.
std::optional<Key> otherLayoutOf(const QKeyEvent &event)
{
    for (const KeyPlace &place : KeyPlaces) {
        if (event.key() == place.latin)
            return Key {place.cyrillic, QString(QChar(place.cyrillic)).toLower()};
        if (event.key() == place.cyrillic)
            return Key {place.latin, QString(QChar(place.latinText))};
    }
    return std::nullopt;
}

// The letter after a single '&' of a caption; "&&" is an ampersand.
QChar mnemonicOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
        ++i;
    }
    return {};
}

// Whether a menu's or a menu bar's command on show answers to the letter.
bool hasMnemonic(const QWidget *menu, QChar letter)
{
    const QChar wanted = letter.toUpper();
    for (const QAction *action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator() && mnemonicOf(action->text()) == wanted)
            return true;
    }
    return false;
}

class MnemonicKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = static_cast<QWidget *>(receiver);
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // A menu, and a menu bar that has the keyboard, take a command's
        // letter from the key's text, Alt held or not.
        if (qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget))
            return menuLetter(widget, *key, modifiers);
        // Alt alone (with Shift or not): AltGr, which types a layout's third
        // characters, comes as Ctrl+Alt on Windows and is left alone.
        if ((modifiers & ~Qt::ShiftModifier) != Qt::AltModifier)
            return false;
        // The key reaches the widget only where it was no shortcut as
        // pressed; on the other layout it may be one.
        if (const std::optional<Key> other = otherLayoutOf(*key)) {
            if (qt_sendShortcutOverrideEvent(widget, key->timestamp(), other->key, key->modifiers(),
                                             other->text))
                return true;
        }
        // A mnemonic press never types into a field.
        return widget->testAttribute(Qt::WA_InputMethodEnabled);
    }

private:
    static bool menuLetter(QWidget *menu, const QKeyEvent &key, Qt::KeyboardModifiers modifiers)
    {
        if ((modifiers & ~(Qt::AltModifier | Qt::ShiftModifier)) != Qt::NoModifier)
            return false;
        if (hasMnemonic(menu, key.text().at(0)))
            return false;
        const std::optional<Key> other = otherLayoutOf(key);
        if (!other || !hasMnemonic(menu, other->text.at(0)))
            return false;
        QKeyEvent otherKey(QEvent::KeyPress, other->key, key.modifiers(), other->text);
        QCoreApplication::sendEvent(menu, &otherKey);
        return true;
    }
};

} // namespace

namespace zorvel {

void installMnemonicKeys()
{
    static MnemonicKeys *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new MnemonicKeys(qApp);
    qApp->installEventFilter(installed);
}

} // namespace zorvel

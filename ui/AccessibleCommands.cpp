// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibleCommands.h"

#include "qtcompat/QtCompat.h"
#include "ui/AccessibleLineEdit.h"
#include "ui/FeatureRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// The buttons whose press opens a window that the command waits for: the
// main window's print button, and the preview's toolbar buttons of the
// commands that open a dialog. (Every menu item's press is queued.)
bool opensAWindow(const QObject *object)
{
    static const QStringList names {u"ButtonPrint"_s, u"actionPrintSetup"_s, u"actionSave"_s,
                                    u"actionOpen"_s};
    if (names.contains(object->objectName()))
        return true;
    if (auto *button = qobject_cast<const QToolButton *>(object))
        return button->defaultAction() && names.contains(button->defaultAction()->objectName());
    return false;
}

// The nine navigation buttons: each shows its panel, one of a set, as a page
// tab does; they are not check boxes.
bool isNavigationButton(const QObject *object)
{
    static const QStringList names {u"ButtonOtdel"_s,  u"SpeedButton2"_s, u"SpeedButton3"_s,
                                    u"SpeedButton4"_s, u"ButtonKost"_s,   u"SpeedButton6"_s,
                                    u"SpeedButton7"_s, u"SpeedButton8"_s, u"SpeedButton9"_s};
    return names.contains(object->objectName());
}

bool isPanel(const QObject *object)
{
    static const QStringList names {u"PanelLob"_s, u"PanelTem"_s, u"PanelZat"_s,  u"PanelOsn"_s,
                                    u"PanelVis"_s, u"PanelLic"_s, u"PanelChel"_s, u"PanelShv"_s};
    return names.contains(object->objectName());
}

// The print button: a button whose press is a click posted to the event loop.
class QueuedPressButton : public QAccessibleWidget
{
public:
    explicit QueuedPressButton(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QString text(QAccessible::Text t) const override
    {
        auto *button = static_cast<QAbstractButton *>(widget());
        if (t == QAccessible::Name && button->accessibleName().isEmpty())
            return QString(button->text()).remove(u'&');
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        auto *button = static_cast<QAbstractButton *>(widget());
        if (actionName != pressAction() || !button->isEnabled())
            return;
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A menu item: named without its mnemonic's mark, its shortcut told as
// AT-SPI's key binding has it, "mnemonic;sequence;shortcut" with the shortcut
// third, so that a screen reader says it with the item ("Печать Ctrl+P"):
// Qt tells the shortcut alone, which Orca takes for the mnemonic and keeps
// quiet. Its press triggers the action from the event loop, after the menu
// it stands in has closed, as a click on it would; a press that opens a
// window returns at once.
class MenuItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItem(QAction *action)
        : m_action(action)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }
    bool isValid() const override { return m_action && menu(); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        QMenu *owner = menu();
        return owner ? owner->windowHandle() : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(menu());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString text = m_action->text();
            // The mnemonic's mark is for the eye only.
            for (zorvel::QtSize i = 0; i < text.size(); ++i) {
                if (text.at(i) == u'&')
                    text.remove(i, 1);
            }
            return text;
        }
        case QAccessible::Accelerator:
            return m_action->shortcut().toString(QKeySequence::NativeText);
        case QAccessible::Description:
            return m_action->statusTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        QMenu *owner = menu();
        if (!owner || !owner->isVisible())
            return {};
        const QRect local = owner->actionGeometry(m_action);
        return QRect(owner->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu *owner = menu();
        if (!m_action || !owner)
            return state;
        state.disabled = !m_action->isEnabled();
        state.invisible = !owner->isVisible() || !m_action->isVisible();
        state.focusable = true;
        state.focused = owner->isVisible() && owner->activeAction() == m_action;
        state.hotTracked = state.focused;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !m_action || !m_action->isEnabled())
            return;
        // An open menu closes first, as it does on a click.
        for (QObject *associated : zorvel::associatedObjectsOf(*m_action)) {
            if (auto *owner = qobject_cast<QMenu *>(associated); owner && owner->isVisible())
                owner->close();
        }
        const QPointer<QAction> action = m_action;
        QMetaObject::invokeMethod(
            m_action.data(),
            [action] {
                if (action)
                    action->trigger();
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override
    {
        if (!m_action || m_action->shortcut().isEmpty())
            return {};
        return {u";;"_s + m_action->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    QMenu *menu() const
    {
        if (!m_action)
            return nullptr;
        for (QObject *associated : zorvel::associatedObjectsOf(*m_action)) {
            if (auto *owner = qobject_cast<QMenu *>(associated))
                return owner;
        }
        return nullptr;
    }

    QPointer<QAction> m_action;
};

// The accessible parent of a feature row's caption or option: its row's list.
QAccessibleInterface *rowOf(const QWidget *member)
{
    zorvel::FeatureRow *row = zorvel::FeatureRow::of(member);
    return row ? QAccessible::queryAccessibleInterface(row->list()) : nullptr;
}

// An option button: one of the three of its row, exactly one of which is
// down, is a radio button to an assistive tool, not a check box. "Toggle"
// stays its action, as Qt gives a checkable button, so tools that press it
// that way go on working.
class OptionRadioButton : public QAccessibleWidget
{
public:
    explicit OptionRadioButton(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    { }

    // Named by its own text alone, "Не выражены": its row, the parent, names
    // the feature, which a screen reader says once, as the focus comes into
    // the row.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface *parent() const override
    {
        if (QAccessibleInterface *row = rowOf(widget()))
            return row;
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &actionName) override
    {
        if (actionName == toggleAction() && button()->isEnabled())
            button()->toggle();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// What a row's two parts, its filler and its list, have alike: the row's
// window, the row's caption as their name, and hidden with the caption.
class RowPart : public QAccessibleObject
{
public:
    using QAccessibleObject::QAccessibleObject;

    QWindow *window() const override
    {
        QWidget *top = row()->caption()->window();
        return top ? top->windowHandle() : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->caption()->text().simplified();
        return {};
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !row()->caption()->isVisible();
        return state;
    }

protected:
    virtual zorvel::FeatureRow *row() const = 0;
    // The row's caption or option that has the focus, if any.
    QWidget *focusedMember() const
    {
        for (QWidget *member : row()->members()) {
            if (member->hasFocus())
                return member;
        }
        return nullptr;
    }
};

// A feature row's list: named by its caption, of the caption and the three
// options. A list, not a group: a screen reader names a list once, as the
// focus comes into it, like any container it enters; a group (a panel to
// AT-SPI) Orca 48 also names with each radio button in it, as the buttons'
// group, on every arrow along the row, unless the buttons tell their group
// by AT-SPI's member-of relation, which Qt does not expose. At a list Orca 48
// stops looking for a radio button's group.
class RowList : public RowPart
{
public:
    explicit RowList(zorvel::FeatureRowList *list)
        : RowPart(list)
    { }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(row());
    }
    int childCount() const override { return int(row()->members().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const auto members = row()->members();
        if (index < 0 || index >= int(members.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(members[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        const auto members = row()->members();
        for (int i = 0; i < int(members.size()); ++i) {
            if (members[i] == child->object())
                return i;
        }
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        QWidget *member = focusedMember();
        return member ? QAccessible::queryAccessibleInterface(member) : nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QRect rect() const override
    {
        QRect area;
        for (QWidget *member : row()->members()) {
            if (member->isVisible())
                area |= QRect(member->mapToGlobal(QPoint(0, 0)), member->size());
        }
        return area;
    }
    zorvel::AccessibleRelations relations(QAccessible::Relation match) const override
    {
        if (!(match & QAccessible::Label))
            return {};
        return {{QAccessible::queryAccessibleInterface(row()->caption()), QAccessible::Label}};
    }

private:
    zorvel::FeatureRow *row() const override
    {
        return static_cast<zorvel::FeatureRowList *>(object())->row();
    }
};

// A feature row: a filler named by its caption, of the row's list alone,
// between the panel and the list. A screen reader passes over a filler as
// the focus comes in (the list names the feature then), but Orca 43 names a
// radio button's nearest named filler or panel when asked where the focus
// is ("where am I"): the feature, where it would name the panel's bone.
class RowFiller : public RowPart
{
public:
    explicit RowFiller(zorvel::FeatureRow *row)
        : RowPart(row)
    { }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(row()->parent());
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? list() : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == row()->list() ? 0 : -1;
    }
    QAccessibleInterface *focusChild() const override { return focusedMember() ? list() : nullptr; }
    QAccessible::Role role() const override { return QAccessible::Client; }
    QRect rect() const override
    {
        QAccessibleInterface *inside = list();
        return inside ? inside->rect() : QRect();
    }

private:
    zorvel::FeatureRow *row() const override { return static_cast<zorvel::FeatureRow *>(object()); }
    QAccessibleInterface *list() const
    {
        return QAccessible::queryAccessibleInterface(row()->list());
    }
};

// A panel: a named group of its rows (and its picture), not a bare frame;
// the captions and options are its rows' children.
class PanelGroup : public QAccessibleWidget
{
public:
    explicit PanelGroup(QWidget *panel)
        : QAccessibleWidget(panel, QAccessible::Grouping)
    { }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QObject *> all = children();
        if (index < 0 || index >= all.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(all.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(children().indexOf(child->object())) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The last made is on top: the picture under all, the rows over it.
        const QList<QObject *> all = children();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(*it);
            if (iface && !iface->state().invisible && iface->rect().contains(x, y))
                return iface;
        }
        return nullptr;
    }

private:
    // In the order they were made: a row stands where its caption was made.
    QList<QObject *> children() const
    {
        QSet<const QObject *> inRows;
        for (QObject *object : widget()->children()) {
            if (auto *row = qobject_cast<zorvel::FeatureRow *>(object)) {
                for (QWidget *member : row->members())
                    inRows.insert(member);
            }
        }
        QList<QObject *> found;
        for (QObject *object : widget()->children()) {
            if (qobject_cast<zorvel::FeatureRow *>(object)) {
                found.append(object);
            } else if (object->isWidgetType() && !static_cast<QWidget *>(object)->isWindow()
                       && !inRows.contains(object)) {
                found.append(object);
            }
        }
        return found;
    }
};

// A navigation button: a page tab, selected while its panel (or, for
// "Мозговой отдел", one of its bones) is on show. Press clicks it; "Toggle"
// stays, as Qt gives a checkable button, for tools that press it that way.
class NavigationTab : public QAccessibleWidget
{
public:
    explicit NavigationTab(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::PageTab)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &actionName) override
    {
        if (!button()->isEnabled())
            return;
        if (actionName == pressAction())
            button()->click();
        else if (actionName == toggleAction())
            button()->toggle();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A feature row's caption: the label of its row, in which it stands first.
// Told to the screen reader as the row's label, so that it does not read the
// captions of a panel as loose text when the focus enters the panel.
class RowCaption : public QAccessibleWidget
{
public:
    explicit RowCaption(QLabel *caption)
        : QAccessibleWidget(caption, QAccessible::StaticText)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QLabel *>(widget())->text().simplified();
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface *parent() const override
    {
        if (QAccessibleInterface *row = rowOf(widget()))
            return row;
        return QAccessibleWidget::parent();
    }
    zorvel::AccessibleRelations relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface *row = rowOf(widget()))
                found.append({row, QAccessible::Labelled});
        }
        return found;
    }
};

QAccessibleInterface *accessibleCommand(const QString &key, QObject *object)
{
    if (!object)
        return nullptr;
    // Every line edit of the program's windows and of Qt's dialogs in them:
    // the fields, the expert's list's text, a file dialog's name.
    if (key == u"QLineEdit"_s)
        return zorvel::makeAccessibleLineEdit(static_cast<QLineEdit *>(object));
    if (key == u"zorvel::FeatureCaption"_s)
        return new RowCaption(static_cast<QLabel *>(object));
    if (key == u"zorvel::OptionButton"_s)
        return new OptionRadioButton(static_cast<QAbstractButton *>(object));
    if (key == u"QToolButton"_s && isNavigationButton(object))
        return new NavigationTab(static_cast<QAbstractButton *>(object));
    if (key == u"zorvel::FeatureRow"_s)
        return new RowFiller(static_cast<zorvel::FeatureRow *>(object));
    if (key == u"zorvel::FeatureRowList"_s)
        return new RowList(static_cast<zorvel::FeatureRowList *>(object));
    if (key == u"QFrame"_s && isPanel(object))
        return new PanelGroup(static_cast<QWidget *>(object));
    // Every command of a menu; a separator and a submenu's title stay Qt's.
    if (key == u"QAction"_s) {
        auto *action = static_cast<QAction *>(object);
        if (action->isSeparator() || action->menu())
            return nullptr;
        for (QObject *associated : zorvel::associatedObjectsOf(*action)) {
            if (qobject_cast<QMenu *>(associated))
                return new MenuItem(action);
        }
        return nullptr;
    }
    if (!opensAWindow(object))
        return nullptr;
    if (key == u"QToolButton"_s)
        return new QueuedPressButton(static_cast<QAbstractButton *>(object));
    return nullptr;
}

} // namespace

namespace zorvel {

void installAccessibleCommands()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleCommand);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace zorvel

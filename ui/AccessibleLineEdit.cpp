// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibleLineEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QRectF>
#include <QSignalBlocker>
#include <QValidator>

namespace {

// A line edit drops its selection as the focus leaves it (Qt's does, but
// for a pop-up's or another window's focus) and tells assistive tools of the
// change before they hear of the new focus: Orca then said "Текст не
// выделен." on every Tab out of a field whose text Tab had selected. The
// selection goes without a word instead: the field's text control, whose
// signals the line edit turns into that event, keeps them to itself while
// the selection goes, and the field is repainted. A tool asking afterwards
// finds no selection; the next focus-in, where the tool reads the field
// anew, selects and tells as ever.
class LeavesSelectionQuietly : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        // An editable combo box hands its focus-out to its line edit directly.
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (auto *combo = qobject_cast<QComboBox *>(watched))
            edit = combo->lineEdit();
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (!edit || !edit->hasSelectedText() || reason == Qt::PopupFocusReason
            || reason == Qt::ActiveWindowFocusReason)
            return false;
        QObject *control = nullptr;
        for (QObject *child : edit->children()) {
            if (child->inherits("QWidgetLineControl"))
                control = child;
        }
        // Without Qt's control, Qt's own way stands.
        if (!control)
            return false;
        {
            const QSignalBlocker quiet(control);
            edit->deselect();
        }
        edit->update();
        return false;
    }
};

class AccessibleLineEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleLineEdit(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        const QString text = QAccessibleWidget::text(t);
        // An empty field's hint says what goes there.
        if (t == QAccessible::Description && text.isEmpty())
            return edit()->placeholderText();
        return text;
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (!mayChange())
            return;
        // What a user could not type, a tool cannot set either.
        if (const QValidator *validator = edit()->validator()) {
            QString candidate = text;
            int position = 0;
            if (validator->validate(candidate, position) != QValidator::Acceptable)
                return;
        }
        edit()->setText(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // The text interface, over the text the field shows.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + int(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString line = shown();
        // An end past the text, or -1, is the text's end.
        if (endOffset < 0 || endOffset > line.size())
            endOffset = int(line.size());
        if (startOffset < 0 || startOffset > endOffset)
            return {};
        return line.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int offset) const override
    {
        const QString line = shown();
        if (offset < 0 || offset >= line.size())
            return {};
        const QFontMetricsF metrics(edit()->font());
        const QRectF caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        // The caret stands in the middle of the rectangle the field gives an
        // input method for it, scrolled with the text; the line starts the
        // width of what lies before the caret to the left of it.
        const qreal lineStart
            = caret.center().x() - metrics.horizontalAdvance(line.left(edit()->cursorPosition()));
        const qreal left = lineStart + metrics.horizontalAdvance(line.left(offset));
        const QRectF cell(left, caret.top(), metrics.horizontalAdvance(line.at(offset)),
                          metrics.height());
        const QRect local = cell.toAlignedRect();
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const int count = characterCount();
        for (int offset = 0; offset < count; ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The field scrolls to its caret: first to the end, then back to the
        // start, so that as much of the piece as fits is on show.
        edit()->setCursorPosition(endIndex);
        edit()->setCursorPosition(startIndex);
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        // One font, one colour: the whole line is one run, with no attribute
        // of its own.
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The editable text interface, as typing would change it.
    void deleteText(int startOffset, int endOffset) override
    {
        if (!mayChange())
            return;
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->del();
    }
    void insertText(int offset, const QString &text) override
    {
        if (!mayChange())
            return;
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (!mayChange())
            return;
        edit()->setSelection(startOffset, endOffset - startOffset);
        edit()->insert(text);
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    QString shown() const { return edit()->displayText(); }
    bool mayChange() const { return !edit()->isReadOnly(); }
};

} // namespace

namespace zorvel {

QAccessibleInterface *makeAccessibleLineEdit(QLineEdit *edit)
{
    // Made as a tool first hears of the field, before it can leave it.
    static auto *const quietly = new LeavesSelectionQuietly(QCoreApplication::instance());
    edit->installEventFilter(quietly);
    // A combo box's own line edit, which may not be its line edit yet.
    if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()))
        combo->installEventFilter(quietly);
    return new AccessibleLineEdit(edit);
}

} // namespace zorvel

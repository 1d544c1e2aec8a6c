// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KeysDialog.h"

#include "qtcompat/QtCompat.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace zorvel {

QStringList KeysDialog::keyLines()
{
    // Key first, then what it does: a screen reader says the key before the
    // expert has to listen for it. A colon, not a dash, which a reader would
    // say as a word.
    return {
        u"F1: этот список клавиш"_s,
        u"F10: меню, Escape: из меню обратно"_s,
        u"Alt+Ф, Alt+П (в английской раскладке Alt+A, Alt+G): меню «Файл» и «Помощь»"_s,
        u"F12 или Ctrl+R: результат: пол, ДК, число признаков каждого вида и отмеченных"_s,
        u"Ctrl+P: печать, предварительный просмотр приложения"_s,
        u"Ctrl+PgDown, Ctrl+PgUp: следующая и предыдущая панель"_s,
        u"F6, Shift+F6: из поля в панель и обратно к полю"_s,
        u"Стрелки вверх и вниз: признаки панели"_s,
        u"Стрелки влево и вправо: варианты признака"_s,
        u"Пробел: отметить вариант"_s,
        u"Tab, Shift+Tab: поля «Эксперт:», «Прил.№:», «Эксп.№:»"_s,
        u"Alt+Э, Alt+Р, Alt+С (в английской раскладке Alt+', Alt+H, Alt+C): поля «Эксперт:», «Прил.№:», «Эксп.№:»"_s,
        u"Alt+F4: выход из программы"_s,
        u"В предварительном просмотре:"_s,
        u"Ctrl+P: печать страницы на выбранном принтере"_s,
        u"Ctrl+Shift+P: настройка печати"_s,
        u"Ctrl+S: сохранить страницу"_s,
        u"Ctrl+O: открыть сохранённую страницу"_s,
        u"Ctrl+1, Ctrl+0, Ctrl+2: по размеру страницы, 100 %, по ширине страницы"_s,
        u"Ctrl++, Ctrl+-: крупнее и мельче"_s,
        u"Ctrl+Home, Ctrl+End, PgUp, PgDown: первая, последняя, предыдущая и следующая "
        u"страница"_s,
        u"Escape, Ctrl+W или Ctrl+F4: закрыть просмотр"_s,
    };
}

KeysDialog::KeysDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"KeysDialog"_s);
    setWindowTitle(u"Клавиши"_s);
    setAccessibleName(u"Клавиши"_s);
    setAccessibleDescription(u"Клавиши программы, по одной в строке: стрелки вверх и вниз "
                             u"читают их, Escape закрывает список."_s);

    auto *list = m_list = new QListWidget(this);
    list->setObjectName(u"keyList"_s);
    list->addItems(keyLines());
    list->setAccessibleName(u"Клавиши программы"_s);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    list->setMinimumHeight(list->sizeHintForRow(0) * 12);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus(Qt::OtherFocusReason);
    list->installEventFilter(this);
}

void KeysDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // From the top at every opening.
    m_list->setCurrentRow(0);
}

bool KeysDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A screen reader reads a line as it becomes the current one, and takes
    // the list's own focus, which comes as the dialog opens, as naming the
    // list alone: the current line (the first at the start) is made current
    // again once the focus-in has been told.
    if (watched == m_list && event->type() == QEvent::FocusIn) {
        QMetaObject::invokeMethod(
            m_list,
            [list = m_list] {
                const int row = std::max(0, list->currentRow());
                list->setCurrentRow(-1);
                list->setCurrentRow(row);
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zorvel

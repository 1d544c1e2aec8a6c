// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace zorvel {

// "Помощь → Клавиши" (F1): the program's keys, one a line, in a list a
// screen reader reads line by line as the arrows move along it. Made at its
// first showing.
class KeysDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KeysDialog(QWidget *parent);

    // The lines of the list: the main window's keys, then the preview's.
    static QStringList keyLines();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *m_list = nullptr;
};

} // namespace zorvel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPoint>
#include <memory>
#include <optional>

namespace Ui {
class TAboutBox;
}

// The About box: names the program and what it is for. Shown modally from the
// Help menu; centred on the screen the first time, then reopened where the
// user last left it.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    void setVisible(bool visible) override;

private:
    void layOut();
    void centreOnScreen();

    std::unique_ptr<Ui::TAboutBox> ui;
    std::optional<QPoint> m_lastPlace;
    bool m_laidOut = false;
};

// The one About box of the run, set by the entry.
extern TAboutBox *AboutBox;

// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start: the plainest Qt Widgets program, one
// empty window of the main window's client size at the main window's place,
// ended after its first paint exactly as the program's start-up run is.
#include "bench/startup/FirstPaintExit.h"
#include "qtcompat/QtCompat.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    zorvel::FirstPaintExit firstPaint;
    app.installEventFilter(&firstPaint);

    QWidget window;
    window.resize(600, 501);
    window.move(64, 8);
    // With --label, one line of text in the program's caption face.
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
        auto *label = new QLabel(u"Зорвел"_s, &window);
        QFont font(u"Liberation Serif"_s);
        font.setPixelSize(16);
        font.setBold(true);
        label->setFont(font);
        label->move(8, 8);
    }
    window.show();
    return app.exec();
}

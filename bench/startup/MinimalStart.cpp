// The yardstick for the program's start: the plainest Qt Widgets program, one
// empty window of the main window's client size at the main window's place,
// ended after its first paint exactly as the program's start-up run is.
#include "bench/startup/FirstPaintExit.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintExit firstPaint;
    app.installEventFilter(&firstPaint);

    QWidget window;
    window.resize(600, 501);
    window.move(64, 8);
    window.show();
    return app.exec();
}

#include "app/SettingsKey.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The key is made sure of before anything else, so that the very first
    // start already lists the default expert names.
    const auto settings = zorvel::MachineSettingsKey();
    zorvel::SeedDefaults(*settings);

    QApplication app(argc, argv);
    return zorvel::RunZorvel(app, *settings);
}

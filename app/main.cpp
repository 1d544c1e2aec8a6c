#include "app/FontWarmUp.h"
#include "app/settings/SettingsKey.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const std::jthread fonts = zorvel::WarmUpFonts();

    // The key is made sure of before the application starts, so that the very first
    // start already lists the default expert names.
    const auto settings = zorvel::MachineSettingsKey();
    zorvel::SeedDefaults(*settings);

    QApplication app(argc, argv);
    return zorvel::RunZorvel(app, *settings);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"
#include "app/HelperThread.h"

#include <fontconfig/fontconfig.h>
#include <future>
#include <memory>

namespace zorvel {

namespace {

// Ready once the warm-up has loaded the configuration; not valid where no
// warm-up was started.
std::shared_future<void> g_loaded;

} // namespace

std::jthread warmUpFonts()
{
    auto loaded = std::make_shared<std::promise<void>>();
    g_loaded = loaded->get_future().share();
    std::jthread thread = startBesideCaller([loaded] {
        FcInit();
        loaded->set_value();
    });
    if (!thread.joinable())
        g_loaded = {};
    return thread;
}

void awaitFontWarmUp()
{
    if (g_loaded.valid())
        g_loaded.wait();
}

} // namespace zorvel

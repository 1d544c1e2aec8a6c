// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RequiredSkip.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zorvel::test {

bool everyTestRequired()
{
    const char *value = std::getenv("ZORVEL_REQUIRE_ALL");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

std::string requiredButSkipped(const std::string &why)
{
    return "required but skipped: " + why + " (ZORVEL_REQUIRE_ALL is set)";
}

int skipProgram(const char *test, const std::string &why)
{
    if (everyTestRequired()) {
        std::fprintf(stderr, "%s: FAILED: %s\n", test, requiredButSkipped(why).c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: SKIPPED: %s\n", test, why.c_str());
    return 77;
}

} // namespace zorvel::test

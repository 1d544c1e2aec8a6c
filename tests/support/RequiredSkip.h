// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A test that cannot run on this machine (no X server, no mount namespace, a
// tool not installed) reports itself skipped: CTest counts exit code 77 as a
// skip. Where every test is required (ZORVEL_REQUIRE_ALL=1, which CI sets),
// such a skip fails instead, so that a machine missing part of the set-up
// cannot pass the run with tests that never ran. Every test program built by
// zorvel_add_test links this.
namespace zorvel::test {

// Whether ZORVEL_REQUIRE_ALL asks for every test to run: set, and neither
// empty nor 0.
bool everyTestRequired();

// For a test program's main(): says on stderr that `test` cannot run here and
// why, and returns its exit code: 77, or 1 where every test is required.
int skipProgram(const char *test, const std::string &why);

// What a required test says when it would have been skipped.
std::string requiredButSkipped(const std::string &why);

} // namespace zorvel::test

// QSKIP for a QtTest function (or row) that needs what this machine lacks;
// QFAIL where every test is required. A row skipped by design (one that does
// not apply to this build or platform) keeps a plain QSKIP.
#define ZORVEL_SKIP_MISSING(why)                                                                   \
    do {                                                                                           \
        if (::zorvel::test::everyTestRequired())                                                   \
            QFAIL(::zorvel::test::requiredButSkipped(why).c_str());                                \
        QSKIP(why);                                                                                \
    } while (false)

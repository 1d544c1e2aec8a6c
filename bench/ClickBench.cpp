// SPDX-License-Identifier: GPL-3.0-or-later
// One click's work in the assessment core: store the option, recount, ДК, its
// text and the verdict.
#include "core/AssessmentState.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Click(benchmark::State &run)
{
    zorvel::AssessmentState state;
    int tag = 0;
    for (auto _ : run) {
        state.SelectOption(tag);
        const double koef = state.ComputeKoef();
        auto text = zorvel::AssessmentState::KoefText(koef, ",");
        auto letter = zorvel::AssessmentState::VerdictLetter(koef);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(letter);
        // Walk all 120 option buttons so that every ratio kind is visited.
        tag = (tag + 7) % zorvel::OptionTagCount;
    }
}
BENCHMARK(BM_Click);

} // namespace

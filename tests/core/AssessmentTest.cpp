// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AssessmentState.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zorvel;

namespace {

// A state with the first `men` features male-type and the next `wom` female-type,
// marked through the option buttons' Tags as the window does.
AssessmentState stateWith(int men, int wom)
{
    // Features beyond men + wom keep their initial state, not counted. The sum must not exceed
    // FeatureCount. For example, stateWith(2, 1) marks features 0 and 1 male-type and feature 2
    // female-type.
    AssessmentState state;
    for (int k = 0; k < men; ++k)
        state.SelectOption(tagOf(k, OptionMale));
    // Starts where the first range ended, so no feature is marked twice and the male-type count
    // stays as asked.
    for (int k = men; k < men + wom; ++k)
        state.SelectOption(tagOf(k, OptionFemale));
    return state;
}

struct Example {
    int men;
    int wom;
    // Written to five decimals, so the test compares within half a unit of the fifth.
    double koef;
    const char *text; // with a comma as the separator
    const char *letter;
};

class WorkedExamples : public testing::TestWithParam<Example>
{
};

// Follows one row from the counts through the ratio to the text and the letter. Both come from the
// computed ratio and not from the rounded one in the table, so an error in ComputeKoef shows in
// them too.
TEST_P(WorkedExamples, GiveKoefTextAndVerdict)
{
    const auto e = GetParam();
    const AssessmentState state = stateWith(e.men, e.wom);
    EXPECT_EQ(state.CountMen, e.men);
    EXPECT_EQ(state.CountWom, e.wom);
    // Whatever is not marked counts as unknown: the row 5 : 3 expects 32.
    EXPECT_EQ(state.CountUnknown, FeatureCount - e.men - e.wom);
    const double koef = state.ComputeKoef();
    EXPECT_NEAR(koef, e.koef, 5e-6);
    EXPECT_EQ(AssessmentState::KoefText(koef, ","), e.text);
    EXPECT_EQ(AssessmentState::VerdictLetter(koef), e.letter);
}

// With both counts above zero the expected ratio is 100 times the decimal logarithm of men / wom,
// so 2 : 1 gives 30.103 and 1 : 2 the same with a minus. A zero on one side gives a fixed 100 or
// -100, however many features stand on the other, and 0 : 0 gives 0. So 40 : 0 stays at 100 while
// 39 : 1 reaches 159.11.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkedExamples,
    testing::Values(
        Example {0, 0, 0, "0", "Н"}, Example {1, 0, 100, "100", "М"},
        Example {0, 1, -100, "-100", "Ж"}, Example {1, 1, 0, "0", "Н"},
        Example {2, 1, 30.10300, "30,103", "М"}, Example {1, 2, -30.10300, "-30,103", "Ж"},
        Example {3, 2, 17.60913, "17,609", "Н"}, Example {5, 3, 22.18487, "22,185", "Н"},
        Example {3, 5, -22.18487, "-22,185", "Ж"},
        // The reachable ratios closest to the two thresholds.
        Example {11, 6, 26.32414, "26,324", "Н"}, Example {24, 13, 26.62679, "26,627", "М"},
        Example {13, 7, 26.88453, "26,885", "М"}, Example {15, 8, 27.30013, "27,3", "М"},
        Example {5, 8, -20.41200, "-20,412", "Н"}, Example {13, 21, -20.82759, "-20,828", "Ж"},
        Example {20, 19, 2.22764, "2,2276", "Н"}, Example {39, 1, 159.10646, "159,11", "М"},
        Example {1, 39, -159.10646, "-159,11", "Ж"}, Example {40, 0, 100, "100", "М"},
        Example {0, 40, -100, "-100", "Ж"}, Example {20, 20, 0, "0", "Н"},
        Example {20, 10, 30.10300, "30,103", "М"}));

// The fewest male-type features that give "М", by number of female-type ones
// (0..14; from 15 on nothing gives "М"), and the fewest female-type ones that
// give "Ж", by number of male-type ones (0..15): the verdict as an expert reads
// it off the two counts, written out here rather than computed from the
// thresholds, so that a wrong threshold or comparison shows as a pair.
constexpr int FewestMale[] = {1, 2, 4, 6, 8, 10, 12, 13, 15, 17, 19, 21, 23, 24, 26};
// The index is the other count. FewestFemale[3] is 5, so 3 : 5 gives "Ж" and 3 : 4 does not.
// FewestMale[2] is 4, so 4 : 2 gives "М" and 3 : 2 does not. The last entries, 14 with 26 and 15
// with 25, use up the 40 features.
constexpr int FewestFemale[] = {1, 2, 4, 5, 7, 9, 10, 12, 13, 15, 17, 18, 20, 21, 23, 25};

TEST(Verdict, EveryReachablePairFollowsTheMethodsTables)
{
    for (int men = 0; men <= FeatureCount; ++men) {
        // Bounded by the sum, since one feature cannot be both types; that leaves 861 pairs.
        for (int wom = 0; men + wom <= FeatureCount; ++wom) {
            const AssessmentState state = stateWith(men, wom);
            const auto letter = AssessmentState::VerdictLetter(state.ComputeKoef());
            // The bound is tested first and stops the evaluation, so the table is not read past
            // its end. The next line does the same.
            const bool male = wom < 15 && men >= FewestMale[wom];
            const bool female = men < 16 && wom >= FewestFemale[men];
            // Checks the two tables against each other: a pair that satisfied both would make the
            // expected letter depend on the order below.
            ASSERT_FALSE(male && female);
            const char *expected = male ? "М" : female ? "Ж" : "Н";
            EXPECT_EQ(letter, expected) << men << " : " << wom;
        }
    }
}

// A threshold itself already gives its letter, and the next double towards zero falls back to "Н".
// The limits also differ in size: 22.185 is "Н" in the table above, while -22.185 is "Ж".
TEST(Verdict, ThresholdsAreAsymmetricAndInclusiveOnTheirSide)
{
    EXPECT_EQ(AssessmentState::VerdictLetter(FemaleThreshold), "Ж");
    EXPECT_EQ(AssessmentState::VerdictLetter(std::nextafter(FemaleThreshold, 0.0)), "Н");
    EXPECT_EQ(AssessmentState::VerdictLetter(MaleThreshold), "М");
    EXPECT_EQ(AssessmentState::VerdictLetter(std::nextafter(MaleThreshold, 0.0)), "Н");
    EXPECT_EQ(AssessmentState::VerdictLetter(20.681), "Н");
    EXPECT_EQ(AssessmentState::VerdictLetter(-26.553), "Ж");
}

TEST(Assessment, StartsWithNothingCounted)
{
    const AssessmentState state;
    for (const auto option : state.FeatureOptions)
        EXPECT_EQ(option, OptionNotCounted);
    EXPECT_EQ(state.CountMen, 0);
    EXPECT_EQ(state.CountWom, 0);
    EXPECT_EQ(state.CountUnknown, 40);
    // With both counts zero there is no ratio to take a logarithm of, and the result must still be
    // 0.
    const double koef = state.ComputeKoef();
    EXPECT_EQ(AssessmentState::KoefText(koef, ","), "0");
    EXPECT_EQ(AssessmentState::VerdictLetter(koef), "Н");
}

TEST(Assessment, MovingOneFeatureMovesOneCount)
{
    AssessmentState state;
    state.SelectOption(tagOf(5, OptionMale));
    state.SelectOption(tagOf(6, OptionMale));
    EXPECT_EQ(state.CountMen, 2);

    // Only feature 6 stays marked, hence one male-type and 39 unknown.
    state.SelectOption(tagOf(5, OptionNotCounted));
    EXPECT_EQ(state.CountMen, 1);
    EXPECT_EQ(state.CountUnknown, 39);

    // Goes straight from one type to the other: one count falls, one rises, and the unknown ones
    // stay at 39.
    state.SelectOption(tagOf(6, OptionFemale));
    EXPECT_EQ(state.CountMen, 0);
    EXPECT_EQ(state.CountWom, 1);
    EXPECT_EQ(state.CountUnknown, 39);

    const auto before = state.FeatureOptions;
    // Choosing the option already set must not count the feature a second time.
    state.SelectOption(tagOf(6, OptionFemale));
    EXPECT_EQ(state.FeatureOptions, before);
    EXPECT_EQ(state.CountWom, 1);
    EXPECT_EQ(AssessmentState::KoefText(state.ComputeKoef(), ","), "-100");
}

// A tag is three times the feature plus the option, and 3 * 39 = 117, so these are the last three
// tags. Each choice replaces the one before it, which leaves 40 unknown at the end.
TEST(Assessment, Tags117To119MarkFeature39)
{
    AssessmentState state;
    state.SelectOption(117);
    EXPECT_EQ(state.FeatureOptions[39], OptionMale);
    state.SelectOption(118);
    EXPECT_EQ(state.FeatureOptions[39], OptionFemale);
    EXPECT_EQ(state.CountWom, 1);
    state.SelectOption(119);
    EXPECT_EQ(state.FeatureOptions[39], OptionNotCounted);
    EXPECT_EQ(state.CountUnknown, 40);
}

TEST(Assessment, AnyValueButZeroAndOneCountsAsNotCounted)
{
    AssessmentState state;
    state.FeatureOptions[0] = 0;
    state.FeatureOptions[1] = 1;
    state.FeatureOptions[2] = 3;
    state.FeatureOptions[3] = 255;
    // The values above were written straight into the array, past SelectOption, so the counts have
    // to be rebuilt. Of 40 features, one is 0 and one is 1, which leaves 38.
    state.Recount();
    EXPECT_EQ(state.CountMen, 1);
    EXPECT_EQ(state.CountWom, 1);
    EXPECT_EQ(state.CountUnknown, 38);
}

struct FormatCase {
    double value;
    const char *separator;
    const char *text;
};

class GeneralFormat : public testing::TestWithParam<FormatCase>
{
};

TEST_P(GeneralFormat, GivesFiveSignificantDigits)
{
    const auto c = GetParam();
    // The precision is fixed at five here; the rows vary the value and the separator.
    EXPECT_EQ(formatGeneral(c.value, 5, c.separator), c.text);
}

// Negative zero loses its sign, and trailing zeros go, so 27.300127 becomes 27,3. Five digits
// still hold 99999.4, but 99999.6 rounds up to a sixth digit and changes to the exponent form with
// four exponent digits. On the small side 0.000123456 stays plain while 0.0000012 does not. The
// last row has a separator of two bytes; its literal is split because the digits 609 would
// otherwise be read as part of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralFormat,
    testing::Values(
        FormatCase {0.0, ",", "0"}, FormatCase {-0.0, ",", "0"}, FormatCase {100.0, ",", "100"},
        FormatCase {100.0, ".", "100"}, FormatCase {30.10299956639812, ",", "30,103"},
        FormatCase {30.10299956639812, ".", "30.103"},
        FormatCase {-30.10299956639812, ".", "-30.103"},
        FormatCase {2.2276394711152, ",", "2,2276"}, FormatCase {27.300127206373, ",", "27,3"},
        FormatCase {159.10646070264991, ",", "159,11"},
        FormatCase {-159.10646070264991, ".", "-159.11"}, FormatCase {99999.4, ",", "99999"},
        FormatCase {99999.6, ",", "1E+0005"}, FormatCase {123456.0, ",", "1,2346E+0005"},
        FormatCase {0.5, ",", "0,5"}, FormatCase {0.000123456, ",", "0,00012346"},
        FormatCase {0.0000012, ",", "1,2E-0006"},
        // The window passes the user's separator, whatever it is.
        FormatCase {17.609125905568, "\xD9\xAB",
                    "17\xD9\xAB"
                    "609"}));

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/FeatureCatalogue.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace zorvel;

namespace {

// Checks the catalogue of features in three respects: the arithmetic of the button tags, the place
// of each feature on its panel, and the wording on screen and in print. The tests read shared
// tables through FeatureCatalogue, panelCatalogue and ReportTextOf and change nothing in them, so
// they can run in any order. The expected captions and positions are written out here, which means
// that a deliberate change to a checked text has to be made in this code too.
struct TagCase {
    int tag;
    int feature;
    OptionValue option;
};

class TagDecoding : public testing::TestWithParam<TagCase>
{
};

// Checks both directions, so tagOf is shown to undo the two decoding functions on these tags.
TEST_P(TagDecoding, GivesFeatureAndOption)
{
    const auto c = GetParam();
    EXPECT_EQ(FeatureOfTag(c.tag), c.feature);
    EXPECT_EQ(OptionOfTag(c.tag), c.option);
    EXPECT_EQ(tagOf(c.feature, c.option), c.tag);
}

// A tag is 3 * feature + option, with 0 male, 1 female and 2 not counted: 37 = 3 * 12 + 1 is the
// female-type button of feature 12. The rows include both ends, 0 and 119 = 3 * 39 + 2.
INSTANTIATE_TEST_SUITE_P(
    Tags, TagDecoding,
    testing::Values(TagCase {0, 0, OptionMale}, TagCase {2, 0, OptionNotCounted},
                    TagCase {3, 1, OptionMale}, TagCase {37, 12, OptionFemale},
                    TagCase {38, 12, OptionNotCounted}, TagCase {57, 19, OptionMale},
                    TagCase {115, 38, OptionFemale}, TagCase {117, 39, OptionMale},
                    TagCase {118, 39, OptionFemale}, TagCase {119, 39, OptionNotCounted}));

// Walks the panels in their listed order and compares that order with the panel and row stored in
// each feature, so the two descriptions of the layout cannot drift apart.
TEST(Catalogue, EveryFeatureStandsOnceInItsPanelRow)
{
    std::set<int> seen;
    for (const auto &panel : panelCatalogue()) {
        // Rows count from 1 and start again on each panel; the increment comes before the
        // comparison.
        int row = 0;
        for (const int k : panel.features) {
            ++row;
            // insert reports false in second when the index is already in the set.
            EXPECT_TRUE(seen.insert(k).second) << "feature " << k << " listed twice";
            const Feature &feature = FeatureCatalogue().at(k);
            EXPECT_EQ(feature.index, k);
            EXPECT_EQ(feature.panel, panel.panel) << "feature " << k;
            EXPECT_EQ(feature.row, row) << "feature " << k;
        }
    }
    // A duplicate does not enlarge the set, so a size equal to FeatureCount means that no feature
    // was left out.
    EXPECT_EQ(seen.size(), std::size_t(FeatureCount));
}

TEST(Catalogue, FrontalBoneHoldsFeature39AsFifthRowWithGroupSeven)
{
    const auto &lob = panelInfoOf(Panel::Lob);
    // Stops the test on a wrong size, since the lines below index up to element 6.
    ASSERT_EQ(lob.features.size(), 7u);
    EXPECT_EQ(lob.features[3], 3);
    EXPECT_EQ(lob.features[4], 39);
    EXPECT_EQ(lob.features[5], 4);
    // Groups follow index order on the frontal panel, not the rows.
    const int groups[] = {1, 2, 3, 4, 7, 5, 6};
    // Row 5 holds feature 39 with group 7, while row 6 holds feature 4 with group 5. Code that
    // took the row for the group would be wrong on this panel.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(FeatureCatalogue()[lob.features[i]].group, groups[i]) << "row " << i + 1;
    // Elsewhere the group is the row.
    for (const auto &feature : FeatureCatalogue()) {
        if (feature.panel != Panel::Lob) {
            EXPECT_EQ(feature.group, feature.row) << "feature " << feature.index;
        }
    }
}

TEST(Catalogue, PanelsAndSections)
{
    const auto &panels = panelCatalogue();
    const char *names[] = {"PanelLob", "PanelTem", "PanelZat",  "PanelOsn",
                           "PanelVis", "PanelLic", "PanelChel", "PanelShv"};
    const char *captions[]
        = {"Лобная кость",   "Теменная кость", "Затылочная кость", "Основная кость",
           "Височная кость", "Лицевой отдел",  "Нижняя челюсть",   "Швы"};
    for (int i = 0; i < PanelCount; ++i) {
        // The enumeration starts at 1 and the array at 0, so panels[0] holds the panel with value
        // 1.
        EXPECT_EQ(static_cast<int>(panels[i].panel), i + 1);
        EXPECT_EQ(panels[i].objectName, names[i]);
        EXPECT_EQ(panels[i].navigationCaption, captions[i]);
        // Since panel numbers are i + 1, this test takes in the panel numbered LastBonePanel
        // itself. Those after it use their own navigation caption as the section caption.
        EXPECT_EQ(panels[i].sectionCaption, i < LastBonePanel ? "Мозговой отдел" : captions[i]);
    }
}

// The places where screen and print word a feature differently.
TEST(Catalogue, ScreenAndReportWordingDiffersWhereTheMethodSaysSo)
{
    const auto &f = FeatureCatalogue();
    // The button texts belong to the window and ReportTextOf to the print; the pairs below hold
    // one against the other.
    EXPECT_EQ(f[3].maleButton, "Рельефные, длинные");
    EXPECT_EQ(ReportTextOf(3, OptionMale), "Рельефные, распространенные");

    // The gap is sixteen spaces on screen and one in print. Building it from a count keeps the
    // number visible.
    EXPECT_EQ(f[4].screenCaption, "Надглазничная" + std::string(16, ' ') + "выемка:");
    EXPECT_EQ(f[4].reportCaption, "Надглазничная выемка:");
    EXPECT_EQ(f[4].maleButton, "С шиповидными боковыми выростами");
    EXPECT_EQ(ReportTextOf(4, OptionMale), "Ограничена шиповидными боковыми выростами");

    // The two texts differ in the last word's ending alone, plural on the button and singular in
    // print.
    EXPECT_EQ(f[11].femaleButton, "Следы или отсутствуют");
    EXPECT_EQ(ReportTextOf(11, OptionFemale), "Следы или отсутствует");

    // Screen and print agree here; what differs is screenCaptionWhite, which has no colon. That is
    // why 12 is in the set below.
    EXPECT_EQ(f[12].screenCaption, "Яремные отростки:");
    EXPECT_EQ(f[12].screenCaptionWhite, "Яремные отростки");
    EXPECT_EQ(f[12].reportCaption, "Яремные отростки:");

    // In print the caption itself names the pronounced form, so the answers become present or
    // absent. Feature 30 follows the same pattern.
    EXPECT_EQ(f[19].maleButton, "С выраженной бугристостью");
    EXPECT_EQ(f[19].femaleButton, "Не рельефна");
    EXPECT_EQ(ReportTextOf(19, OptionMale), "Имеется");
    EXPECT_EQ(ReportTextOf(19, OptionFemale), "Отсутствует");
    EXPECT_EQ(f[19].reportCaption,
              "Выраженная бугристость наружной поверхности и ребер сосцевидного отростка:");

    EXPECT_EQ(f[25].screenCaption,
              "Развитая (длина превышает ширину основания) угловая передненосовая ость:");
    EXPECT_EQ(f[25].reportCaption, "Развитая угловая передненосовая ость:");

    EXPECT_EQ(f[30].maleButton, "Выражены");
    EXPECT_EQ(f[30].femaleButton, "Не рельефные");
    EXPECT_EQ(f[30].reportCaption, "Выраженные подбородочное возвышение и наружные бугорки:");
    EXPECT_EQ(ReportTextOf(30, OptionMale), "Имеются");
    EXPECT_EQ(ReportTextOf(30, OptionFemale), "Отсутствуют");

    // The screen caption has a space after the hyphen and the print caption has none.
    EXPECT_EQ(f[36].screenCaption, "Челюстно- подъязычная линия:");
    EXPECT_EQ(f[36].reportCaption, "Гребневидная челюстно-подъязычная линия:");
    EXPECT_EQ(f[36].maleButton, "Гребневидная");
    EXPECT_EQ(ReportTextOf(36, OptionMale), "Имеется");

    // Print has two spaces after the semicolon, the button one.
    EXPECT_EQ(f[38].femaleButton, "C = S >= L; L <= C > S");
    EXPECT_EQ(ReportTextOf(38, OptionFemale), "C = S >= L;  L <= C > S");

    // Everywhere else screen and print agree.
    const std::set<int> differing {3, 4, 11, 12, 19, 25, 30, 36, 38};
    for (const auto &feature : f) {
        // The features checked one by one above are left out. A new difference needs an entry in
        // the set and a check of its own, or this loop fails on it.
        if (differing.count(feature.index))
            continue;
        const int k = feature.index;
        EXPECT_EQ(feature.screenCaption, feature.reportCaption) << "feature " << k;
        EXPECT_EQ(feature.screenCaptionWhite, feature.screenCaption) << "feature " << k;
        EXPECT_EQ(feature.maleButton, ReportTextOf(k, OptionMale)) << "feature " << k;
        EXPECT_EQ(feature.femaleButton, ReportTextOf(k, OptionFemale)) << "feature " << k;
    }
}

// The Cyrillic Es looks like the Latin C, so a mix-up cannot be seen in the text and has to be
// tested by bytes.
TEST(Catalogue, SutureLettersAreLatinButTheEsOfFeature38)
{
    const auto &f = FeatureCatalogue();
    const std::string cyrillicEs = "\xD0\xA1"; // U+0421
    // Searched with its brackets, so that an Es inside a Russian word does not satisfy the check.
    EXPECT_NE(f[38].screenCaption.find("(" + cyrillicEs + ")"), std::string_view::npos);
    EXPECT_NE(f[38].reportCaption.find("(" + cyrillicEs + ")"), std::string_view::npos);
    EXPECT_NE(f[38].screenCaption.find("(S)"), std::string_view::npos);
    EXPECT_NE(f[38].screenCaption.find("(L)"), std::string_view::npos);
    EXPECT_NE(f[37].screenCaption.find("(C3)"), std::string_view::npos);
    EXPECT_NE(f[37].screenCaption.find("(S3)"), std::string_view::npos);
    for (const std::string_view text :
         {f[37].maleButton, f[37].femaleButton, f[38].maleButton, f[38].femaleButton,
          ReportTextOf(37, OptionMale), ReportTextOf(37, OptionFemale),
          ReportTextOf(38, OptionMale), ReportTextOf(38, OptionFemale)}) {
        // Bytes of a non-ASCII letter in UTF-8 have the top bit set and are negative as signed
        // char; 0xD0 becomes -48. The cast is needed because plain char is unsigned on some
        // platforms.
        for (const char c : text)
            EXPECT_GE(static_cast<signed char>(c), 0) << "non-ASCII letter in \"" << text << '"';
    }
}

TEST(Catalogue, MarksAreCyrillicCapitals)
{
    // Spelled as bytes, since the Cyrillic М and Н cannot be told by eye from the Latin M and H.
    EXPECT_EQ(MarkOf(OptionMale), "\xD0\x9C"); // М U+041C
    EXPECT_EQ(MarkOf(OptionFemale), "\xD0\x96"); // Ж U+0416
    EXPECT_EQ(MarkOf(OptionNotCounted), "\xD0\x9D"); // Н U+041D
    // A value outside the three options gets the mark for not counted.
    EXPECT_EQ(MarkOf(7), "\xD0\x9D");
}

TEST(Catalogue, NotCountedPrintsNoTextForEveryFeature)
{
    for (int k = 0; k < FeatureCount; ++k) {
        EXPECT_TRUE(ReportTextOf(k, OptionNotCounted).empty()) << "feature " << k;
        // 200 is no option value and must behave like not counted instead of reading past a table.
        EXPECT_TRUE(ReportTextOf(k, 200).empty()) << "feature " << k;
        // Both counted options must have a text, so a blank in print can be read as not counted.
        EXPECT_FALSE(ReportTextOf(k, OptionMale).empty()) << "feature " << k;
        EXPECT_FALSE(ReportTextOf(k, OptionFemale).empty()) << "feature " << k;
    }
}

} // namespace

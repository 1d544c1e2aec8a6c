// SPDX-License-Identifier: GPL-3.0-or-later
#include "FeatureCatalogue.h"

namespace zorvel {

namespace {

// Static tables hold the captions, button texts, panel places and printed answers of the features,
// and small functions hand them out by reference or view. One feature index ties it all together:
// it is the position in Features and in both report tables, the number listed in a panel's rows,
// and the quotient FeatureOfTag takes from a button's tag. A stored option then picks between the
// male and female table in ReportTextOf, or a letter in MarkOf. Moving an entry in one table
// therefore means moving it in the others.
constexpr std::string_view Present = "Имеется";
// Being the Absent text does not make an answer the female one: for features 6, 14, 27 and 35 it
// is the male answer and Present the female one.
constexpr std::string_view Absent = "Отсутствует";

// Rows of a panel, top to bottom. Feature 39 stands on the frontal-bone panel
// between features 3 and 4, on screen and on the page, so that panel alone is
// out of index order.
constexpr std::array<int, 7> LobFeatures {0, 1, 2, 3, 39, 4, 5};
// From here on the indices run on without a gap, 6 to 38 across seven panels. With the seven of
// the frontal bone that makes 40, so each feature stands on exactly one panel. PanelInfo keeps
// only a span over these arrays, which is why they live at namespace scope and not inside a
// function.
constexpr std::array<int, 4> TemFeatures {6, 7, 8, 9};
constexpr std::array<int, 3> ZatFeatures {10, 11, 12};
constexpr std::array<int, 1> OsnFeatures {13};
constexpr std::array<int, 7> VisFeatures {14, 15, 16, 17, 18, 19, 20};
constexpr std::array<int, 8> LicFeatures {21, 22, 23, 24, 25, 26, 27, 28};
constexpr std::array<int, 8> ChelFeatures {29, 30, 31, 32, 33, 34, 35, 36};
constexpr std::array<int, 2> ShvFeatures {37, 38};

// Shared by the first five panels, the ones up to LastBonePanel. The other three give their own
// navigation caption as the section.
constexpr std::string_view BrainSection = "Мозговой отдел";

// The order must follow the Panel enumerators from Lob on, because panelInfoOf finds an entry by
// position and does not look at its panel member.
const std::array<PanelInfo, PanelCount> Panels {{
    {Panel::Lob, "PanelLob", "Лобная кость", BrainSection, LobFeatures},
    {Panel::Tem, "PanelTem", "Теменная кость", BrainSection, TemFeatures},
    {Panel::Zat, "PanelZat", "Затылочная кость", BrainSection, ZatFeatures},
    {Panel::Osn, "PanelOsn", "Основная кость", BrainSection, OsnFeatures},
    {Panel::Vis, "PanelVis", "Височная кость", BrainSection, VisFeatures},
    {Panel::Lic, "PanelLic", "Лицевой отдел", "Лицевой отдел", LicFeatures},
    {Panel::Chel, "PanelChel", "Нижняя челюсть", "Нижняя челюсть", ChelFeatures},
    {Panel::Shv, "PanelShv", "Швы", "Швы", ShvFeatures},
}};

// A feature whose white caption copy equals the dark one.
constexpr Feature feature(int index, Panel panel, int row, int group, std::string_view screen,
                          std::string_view report, std::string_view male, std::string_view female)
{
    return {index, panel, row, group, screen, screen, report, male, female};
}

// Same wording on screen and in print.
constexpr Feature same(int index, Panel panel, int row, std::string_view caption,
                       std::string_view male, std::string_view female)
{
    // The row number also serves as the group number, so feature 20 gets row 7 and group 7. That
    // does not hold for the lower part of the frontal-bone panel, where feature 39 takes row 5
    // with group 7 and pushes features 4 and 5 to rows 6 and 7 with groups 5 and 6; those three
    // call feature() instead.
    return feature(index, panel, row, row, caption, caption, male, female);
}

const std::array<Feature, FeatureCount> Features {{
    same(0, Panel::Lob, 1, "Продольное уплощение чешуи:", "Лоб резко отклонен кзади", "Нет"),
    same(1, Panel::Lob, 2, "Лобные бугры:", "Не выражены", "Выражены"),
    same(2, Panel::Lob, 3, "Надпереносье:", "Дугообразно-выпуклое", "Уплощенное"),
    same(3, Panel::Lob, 4, "Надбровные дуги:", "Рельефные, длинные",
         "Поверхностное выпячивание или отсутствуют"),
    feature(4, Panel::Lob, 6, 5, "Надглазничная                выемка:", "Надглазничная выемка:",
            "С шиповидными боковыми выростами", "Следы или отсутствует"),
    feature(5, Panel::Lob, 7, 6, "Гребень на скуловом отростке и чешуе:",
            "Гребень на скуловом отростке и чешуе:", Present, Absent),
    same(6, Panel::Tem, 1, "Уплощение переднего отдела контура свода:", Absent, Present),
    same(7, Panel::Tem, 2, "Теменные бугры:", "Не выражены", "Выражены"),
    same(8, Panel::Tem, 3, "Височные линии:", "Выражены", "Не выражены"),
    same(9, Panel::Tem, 4, "Возвышение по ходу стреловидного шва:", Present, Absent),
    same(10, Panel::Zat, 1, "Наружный затылочный бугор:", "Клювовидный", "Следы или отсутствует"),
    same(11, Panel::Zat, 2, "Шероховатые линии:", "Распространенные валикообразные",
         "Следы или отсутствуют"),
    {12, Panel::Zat, 3, 3, "Яремные отростки:", "Яремные отростки", "Яремные отростки:", "Выражены",
     "Не выражены"},
    same(13, Panel::Osn, 1,
         "Широкий заостренный гребень на височной поверхности большого крыла:", Present, Absent),
    same(14, Panel::Vis, 1, "Округлая форма чешуи:", Absent, Present),
    same(15, Panel::Vis, 2, "Утолщенный задний край чешуи:", Present, Absent),
    same(16, Panel::Vis, 3,
         "Дугообразно-выпуклая скуловая дуга с широким корнем скулового отростка:", Present,
         Absent),
    same(17, Panel::Vis, 4, "Височная линия в виде сплошного заостренного гребня:", Present,
         Absent),
    same(18, Panel::Vis, 5, "Углубленная желобовидная, сосцевидная вырезка:", Present, Absent),
    feature(19, Panel::Vis, 6, 6, "Наружная поверхность и ребра сосцевидного отростка:",
            "Выраженная бугристость наружной поверхности и ребер сосцевидного отростка:",
            "С выраженной бугристостью", "Не рельефна"),
    same(20, Panel::Vis, 7,
         "Заостренная вершина и уплощенная внутренняя поверхность сосцевидного отростка:", Present,
         Absent),
    same(21, Panel::Lic, 1, "Глазницы:", "Четырехугольной формы", "Округлой формы"),
    same(22, Panel::Lic, 2, "Закругленные верхние и нижние края глазниц:", Present, Absent),
    same(23, Panel::Lic, 3, "Углубленный корень носовых костей:", Present, Absent),
    same(24, Panel::Lic, 4, "Острый нижний край грушевидного отростка:", Present, Absent),
    feature(25, Panel::Lic, 5, 5,
            "Развитая (длина превышает ширину основания) угловая передненосовая ость:",
            "Развитая угловая передненосовая ость:", Present, Absent),
    same(26, Panel::Lic, 6, "Бугор на лицевой поверхности скуловой кости:", Present, Absent),
    same(27, Panel::Lic, 7, "Острый нижний край скуловой кости:", Absent, Present),
    same(28, Panel::Lic, 8, "Форма альвеолярной дуги верхней челюсти:", "У-образная",
         "Параболоидная"),
    same(29, Panel::Chel, 1, "Квадратный контур подбородка:", Present, Absent),
    feature(30, Panel::Chel, 2, 2, "Подбородочное возвышение и наружные бугорки:",
            "Выраженные подбородочное возвышение и наружные бугорки:", "Выражены", "Не рельефные"),
    same(31, Panel::Chel, 3, "Выступание вершины углов за линию основания:", Present, Absent),
    same(32, Panel::Chel, 4, "Отклонение вершин углов кнаружи:", Present, Absent),
    same(33, Panel::Chel, 5, "Бугристость края углов:", "Выражена", Absent),
    same(34, Panel::Chel, 6, "Ямка двубрюшной мышцы:", Present, Absent),
    same(35, Panel::Chel, 7, "Подбородочная ость, следы или отсутствие:", Absent, Present),
    feature(36, Panel::Chel, 8, 8, "Челюстно- подъязычная линия:",
            "Гребневидная челюстно-подъязычная линия:", "Гребневидная", Absent),
    // C, S and L are Latin letters here.
    same(37, Panel::Shv, 1,
         "Степень закрытия височного (C3) и обелионного (S3) участков венечного и "
         "стреловидного швов:",
         "C3 < S3", "C3 > S3"),
    // ... except the "С" of "(С)" in this caption, a Cyrillic Es, which the
    // screen and the page show as it is; the buttons' C is Latin.
    same(38, Panel::Shv, 2,
         "Степень закрытия венечного (С), стреловидного (S) и затылочного (L) швов:", "C < S >= L",
         "C = S >= L; L <= C > S"),
    feature(39, Panel::Lob, 5, 7, "Возвышение по средней линии чешуи:",
            "Возвышение по средней линии чешуи:", Present, Absent),
}};

} // namespace

// Kept apart from maleButton because print and screen differ for some features: the button of
// feature 30 reads "Выражены" and the page "Имеются", and feature 36 prints Present for
// "Гребневидная". Entries are matched by position alone, and a list that is one short still
// compiles, leaving an empty text at the end.
const std::array<std::string_view, FeatureCount> MaleReportText {
    "Лоб резко отклонен кзади",
    "Не выражены",
    "Дугообразно-выпуклое",
    "Рельефные, распространенные",
    "Ограничена шиповидными боковыми выростами",
    Present,
    Absent,
    "Не выражены",
    "Выражены",
    Present,
    "Клювовидный", // 10
    "Распространенные валикообразные",
    "Выражены",
    Present,
    Absent,
    Present,
    Present,
    Present,
    Present,
    Present,
    Present, // 20
    "Четырехугольной формы",
    Present,
    Present,
    Present,
    Present,
    Present,
    Absent,
    "У-образная",
    Present,
    "Имеются", // 30
    Present,
    Present,
    "Выражена",
    Present,
    Absent,
    Present,
    "C3 < S3",
    "C < S >= L",
    Present,
};

// Runs parallel to MaleReportText, and also departs from the buttons in places: feature 19 prints
// Absent where the button says "Не рельефна".
const std::array<std::string_view, FeatureCount> FemaleReportText {
    "Нет",
    "Выражены",
    "Уплощенное",
    "Поверхностное выпячивание или отсутствуют",
    "Следы или отсутствует",
    Absent,
    Present,
    "Выражены",
    "Не выражены",
    Absent,
    "Следы или отсутствует", // 10
    "Следы или отсутствует",
    "Не выражены",
    Absent,
    Present,
    Absent,
    Absent,
    Absent,
    Absent,
    Absent,
    Absent, // 20
    "Округлой формы",
    Absent,
    Absent,
    Absent,
    Absent,
    Absent,
    Present,
    "Параболоидная",
    Absent,
    "Отсутствуют", // 30
    Absent,
    Absent,
    Absent,
    Absent,
    Present,
    Absent,
    "C3 > S3",
    "C = S >= L;  L <= C > S",
    Absent,
};

const std::array<Feature, FeatureCount> &FeatureCatalogue()
{
    return Features;
}

const std::array<PanelInfo, PanelCount> &panelCatalogue()
{
    return Panels;
}

const PanelInfo &panelInfoOf(Panel panel)
{
    // Panel numbers start at 1 and the array at 0, so Vis, number 5, reads element 4. Brain gives
    // -1, which becomes a huge unsigned index, and at() throws std::out_of_range; resolve it to a
    // bone before calling.
    return Panels.at(static_cast<int>(panel) - 1);
}

std::string_view MarkOf(OptionValue option)
{
    switch (option) {
    case OptionMale:
        return "М";
    case OptionFemale:
        return "Ж";
    default:
        // OptionValue is a plain byte, so values above 2 can reach this point too and get the same
        // letter as OptionNotCounted.
        return "Н";
    }
}

// The view refers to a string literal and stays valid for the whole run.
std::string_view ReportTextOf(int feature, OptionValue option)
{
    switch (option) {
    case OptionMale:
        // An index outside 0..39 throws here, and likewise in the female case. Only a counted
        // option gets this far, so a bad index paired with OptionNotCounted goes unnoticed.
        return MaleReportText.at(feature);
    case OptionFemale:
        return FemaleReportText.at(feature);
    default:
        // A default view has a null data() pointer, not a pointer to an empty string, so callers
        // should go by its size.
        return {};
    }
}

} // namespace zorvel

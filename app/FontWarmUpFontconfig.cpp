// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"

#include <QApplication>
#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

namespace zorvel {

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// The family Qt's generic theme gives the application's font.
constexpr char GenericFamily[] = "Sans Serif";

Pattern familyPattern(const QByteArray &family)
{
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    if (pattern)
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8 *>(family.constData()));
    return pattern;
}

bool someFontIsOf(const QByteArray &family)
{
    const Pattern pattern = familyPattern(family);
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
    if (!pattern || !objects)
        return true;
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
    return !fonts || fonts->nfont > 0;
}

// The installed family that stands in for `family` where no font file
// carries it; nothing where one does, or where nothing matches.
std::optional<QString> standInFor(const QByteArray &family)
{
    // Qt lists fontconfig's generic families ("Sans Serif", "Serif",
    // "Monospace") among its own, for Latin only; no font file carries them.
    if (family.isEmpty() || someFontIsOf(family))
        return std::nullopt;
    // The pattern Qt's fallback search sorts by: the family, upright, and the
    // defaults (the language of the locale among them); the best match is
    // the first family of that sort.
    const Pattern pattern = familyPattern(family);
    if (!pattern)
        return std::nullopt;
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
    FcChar8 *matched = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(matched));
}

// What the warm-up thread found for the generic family; not valid where no
// warm-up was started.
std::shared_future<std::optional<QString>> g_genericStandIn;

} // namespace

std::jthread warmUpFonts()
{
    std::promise<std::optional<QString>> standIn;
    g_genericStandIn = standIn.get_future().share();
    try {
        return std::jthread([standIn = std::move(standIn)]() mutable {
            FcInit();
            // Made here, the match is ready before the window thread asks for
            // it, whenever the application keeps the generic theme's font.
            standIn.set_value(standInFor(GenericFamily));
        });
    } catch (const std::system_error &) {
        g_genericStandIn = {};
        return {};
    }
}

void nameInstalledDefaultFamily()
{
    QFont font = QApplication::font();
    const QByteArray family = font.family().toUtf8();
    std::optional<QString> installed;
    // This is the window thread's first call into fontconfig, so it waits for
    // the warm-up to finish: fontconfig has every caller that comes before
    // the configuration is loaded load it again for itself, which would
    // double the wait.
    if (g_genericStandIn.valid() && family == GenericFamily) {
        installed = g_genericStandIn.get();
    } else {
        if (g_genericStandIn.valid())
            g_genericStandIn.wait();
        installed = standInFor(family);
    }
    if (!installed || !QFontDatabase::families().contains(*installed, Qt::CaseInsensitive))
        return;
    font.setFamilies({*installed});
    QApplication::setFont(font);
}

} // namespace zorvel

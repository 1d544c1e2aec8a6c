// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FontWarmUp.h"
#include "app/WarmUpThread.h"

#include <QApplication>
#include <QFontDatabase>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace zorvel {

std::jthread warmUpFonts()
{
    // FcInit loads the configuration once per process and is safe to race
    // with Qt's own call: whichever comes second finds it loaded.
    return startBeside([] { FcInit(); });
}

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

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

} // namespace

void nameInstalledDefaultFamily()
{
    QFont font = QApplication::font();
    const QByteArray family = font.family().toUtf8();
    // Qt lists fontconfig's generic families ("Sans Serif", "Serif",
    // "Monospace") among its own, for Latin only; no font file carries them.
    if (family.isEmpty() || someFontIsOf(family))
        return;
    // The pattern Qt's fallback search sorts by: the family, upright, and the
    // defaults (the language of the locale among them); the best match is
    // the first family of that sort.
    const Pattern pattern = familyPattern(family);
    if (!pattern)
        return;
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
    FcChar8 *matched = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch)
        return;
    const QString installed = QString::fromUtf8(reinterpret_cast<const char *>(matched));
    if (!QFontDatabase::families().contains(installed, Qt::CaseInsensitive))
        return;
    font.setFamilies({installed});
    QApplication::setFont(font);
}

} // namespace zorvel

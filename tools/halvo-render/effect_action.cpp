/*
 * Turns one effect's settings into a picture in two steps, first the shapes and then the bits
 * rendered from those same shapes, and stops at the first step that fails.
 */
#include "effect_action.h"

#include <utility>

#include "effect_options.h"
#include "halvo/patterns/effect_lines.h"

namespace halvo::render {

namespace {

Outcome<std::vector<FilledShape>> shapesOf(EffectKind effect, const RenderOptions& options,
                                           const EffectSheet& sheet, std::int64_t seed) {
    switch (effect) {
        case EffectKind::Focus:
            return focusShapes(options.focus, sheet, seed);
        case EffectKind::Speed:
            return speedShapes(options.speed, sheet, seed);
        case EffectKind::Flash:
            // Flash leaves the switch for the return below it, so no path runs off the end.
            break;
    }
    return flashShapes(options.flash, sheet, seed);
}

}  // namespace

std::variant<EffectPicture, QString> drawEffect(EffectKind effect, const RenderOptions& options,
                                                std::int64_t seed) {
    const EffectSheet sheet = effectSheetOf(options);
    Outcome<std::vector<FilledShape>> shapes = shapesOf(effect, options, sheet, seed);
    const QString name = effectName(effect);
    if (!shapes) {
        return QStringLiteral("%1: %2").arg(name, QString::fromStdString(shapes.error()));
    }
    Outcome<BitPicture> drawn = renderFilledShapes(shapes.value(), sheet.width, sheet.height);
    if (!drawn) {
        return QStringLiteral("%1: %2").arg(name, QString::fromStdString(drawn.error()));
    }
    // Both results are moved out only here, once rendering has read the shapes and neither step
    // can fail any more.
    return EffectPicture{std::move(shapes).value(), std::move(drawn).value()};
}

}  // namespace halvo::render

#pragma once

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/filled_shapes.h"
#include "render_options.h"

namespace halvo::render {

// Frame2 drawn as effect lines: their shapes, which the vector files hold, and the sheet they
// were drawn on at one bit a pixel, which the raster files hold.
struct EffectPicture {
    std::vector<FilledShape> shapes;
    BitPicture bits;
};

// The effect's lines over the run's sheet (effectSheetOf) from the options' settings, their
// random draws seeded with seed; the reason when they cannot be drawn (settings the engine
// refuses, a sheet too large for memory).
std::variant<EffectPicture, QString> drawEffect(EffectKind effect, const RenderOptions& options,
                                                std::int64_t seed);

}  // namespace halvo::render

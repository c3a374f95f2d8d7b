/*
 * Prepares what a screened action needs before it draws: the art loaded as shared darkness, a
 * sheet sized to that art when none was given, and the content for each kind of action. A null art
 * pointer means that no halftone runs, and sizedToArt then returns the options unchanged.
 */
#include "screened_action.h"

#include <algorithm>

#include "halvo/io/art_darkness.h"
#include "halvo/io/frame_export.h"
#include "screened_options.h"

namespace halvo::render {

namespace {

constexpr double kMmPerInch = 25.4;

}  // namespace

std::variant<std::shared_ptr<const ArtDarkness>, QString> loadArt(const RenderOptions& options) {
    // Without a halftone the art file is not even opened, so a bad --art cannot fail such a run.
    if (!holdsScreened(options, ScreenedKind::Halftone) || !options.art) {
        return std::shared_ptr<const ArtDarkness>();
    }
    auto loaded = io::loadArtDarkness(*options.art);
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        return QStringLiteral("--art: %1").arg(error->message);
    }
    return std::make_shared<const ArtDarkness>(std::get<ArtDarkness>(std::move(loaded)));
}

RenderOptions sizedToArt(const RenderOptions& options, const ArtDarkness* art) {
    RenderOptions sized = options;
    if (art != nullptr && !options.sheet) {
        // At 300 dpi a pixel is 25.4 / 300 = 0.0847 mm, so art 600 pixels wide gives a sheet of
        // 600 pixels and 50.8 mm.
        const double mmPerPixel = kMmPerInch / options.dpi.value_or(io::kDefaultDpi);
        sized.sheet =
            SheetSize{art->width, art->height, art->width * mmPerPixel, art->height * mmPerPixel};
    }
    return sized;
}

SheetContent contentOf(ScreenedKind kind, const RenderOptions& options,
                       std::shared_ptr<const ArtDarkness> art) {
    switch (kind) {
        case ScreenedKind::Tone:
            return std::monostate{};
        case ScreenedKind::Gradation:
            return options.gradation;
        case ScreenedKind::Halftone:
            return HalftoneArt{std::move(art), options.halftone};
    }
    return std::monostate{};
}

}  // namespace halvo::render

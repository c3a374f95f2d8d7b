// LayeredShapes against the same ellipses painted one after another by paintEllipse: nested
// rings of mixed colours, boxes cut by every edge of the picture or far larger than it, and
// batches with enough rows to be written in several groups, each with and without a
// background.

#include "raster/layered_shapes.h"
#include "picture_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "halvo/patterns/raster.h"

namespace halvo {
namespace {

constexpr Colour kGrey = opaque(0x808080U);

struct Shape {
    Rect box;
    Colour fill;
    Colour outline;
};

struct Scene {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::vector<Shape> shapes;
};

// Boxes (dx + d, dy + d, dx + w - d, dy + h - d) for d = 0, step, 2 step... while they are not
// empty, filled black, white and grey in turn with a black outline, every fourth one solid.
std::vector<Shape> rings(std::int32_t w, std::int32_t h, std::int32_t step, std::int32_t dx,
                         std::int32_t dy) {
    const std::array<Colour, 3> fills = {kBlack, kWhite, kGrey};
    std::vector<Shape> shapes;
    for (std::int32_t d = 0, i = 0; 2 * d < w && 2 * d < h; d += step, ++i) {
        const Colour fill = fills[static_cast<std::size_t>(i % 3)];
        shapes.push_back(
            {{dx + d, dy + d, dx + w - d, dy + h - d}, fill, i % 4 == 3 ? fill : kBlack});
    }
    return shapes;
}

// `count` boxes of up to `side` pixels a side, some partly or wholly off a w x h picture, in
// random colours.
std::vector<Shape> scattered(std::int32_t w, std::int32_t h, int count, std::int32_t side) {
    std::mt19937 rng(11);
    const auto pick = [&](std::int32_t lo, std::int32_t hi) {
        return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
    };
    const std::array<Colour, 3> colours = {kBlack, kWhite, kGrey};
    const auto colour = [&] { return colours[static_cast<std::size_t>(pick(0, 2))]; };
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        const std::int32_t left = pick(-side, w);
        const std::int32_t top = pick(-side, h);
        shapes.push_back(
            {{left, top, left + pick(1, side), top + pick(1, side)}, colour(), colour()});
    }
    return shapes;
}

// Rings each about one pixel inside the one before, their edges moved by up to `jitter`
// pixels at random, so that later rings poke out of the earlier ones' fill on either side.
std::vector<Shape> jittered(std::int32_t w, std::int32_t h, std::int32_t jitter) {
    std::mt19937 rng(5);
    const auto shift = [&] {
        return std::uniform_int_distribution<std::int32_t>(-jitter, jitter)(rng);
    };
    std::vector<Shape> shapes;
    for (std::int32_t i = 0; 2 * i < w && 2 * i < h; ++i) {
        shapes.push_back({normalized({i + shift(), i + shift(), w - i + shift(), h - i + shift()}),
                          i % 2 == 0 ? kGrey : kWhite, kBlack});
    }
    return shapes;
}

std::vector<Scene> scenes() {
    constexpr std::int32_t kHuge = 1 << 20;
    constexpr std::int32_t kVast = 1 << 27;
    std::vector<Scene> all = {
        {"concentric rings, odd sides", 61, 47, rings(61, 47, 1, 0, 0)},
        {"concentric rings, even sides", 64, 48, rings(64, 48, 1, 0, 0)},
        {"rings two pixels apart", 63, 50, rings(63, 50, 2, 0, 0)},
        {"rings cut by the top and left edges", 40, 30, rings(90, 71, 1, -37, -29)},
        {"rings cut by the bottom and right edges", 40, 30, rings(91, 70, 1, 12, 9)},
        {"rings whose middle rows lie above the picture", 40, 30, rings(60, 120, 3, -10, -90)},
        {"rings whose middle rows lie below the picture", 40, 30, rings(61, 121, 3, -10, 20)},
        {"a one-pixel column and row", 1, 14, rings(3, 13, 1, -1, -2)},
        {"boxes far larger than the picture",
         50,
         40,
         {{{-kHuge, -kHuge, kHuge, kHuge + 7}, kGrey, kBlack},
          {{-kVast, 10 - kVast, kVast + 3, kVast + 10}, kWhite, kBlack},
          {{25 - kHuge, -3, 25 + kHuge, 37}, kBlack, kWhite},
          {{-kVast, 20, kVast, 30}, kWhite, kGrey}}},
        {"boxes wholly off the picture",
         30,
         20,
         {{{-40, 0, -1, 20}, kBlack, kBlack},
          {{31, 0, 60, 20}, kBlack, kBlack},
          {{0, -30, 30, 0}, kBlack, kBlack},
          {{0, 20, 30, 40}, kBlack, kBlack},
          {{5, 5, 25, 15}, kGrey, kBlack}}},
        {"dots side by side bridged by a later ring",
         60,
         20,
         {{{2, 4, 12, 16}, kBlack, kBlack},
          {{24, 2, 36, 18}, kGrey, kBlack},
          {{46, 4, 58, 16}, kWhite, kBlack},
          {{0, 6, 60, 14}, kWhite, kBlack},
          {{27, 0, 33, 20}, kBlack, kWhite}}},
        {"a late cover over everything, dots in front", 40, 30,
         [] {
             std::vector<Shape> s = rings(40, 30, 1, 0, 0);
             s.push_back({{-500, -500, 540, 530}, kGrey, kBlack});
             s.push_back({{10, 10, 20, 17}, kBlack, kWhite});
             return s;
         }()},
        {"rings moved off the centre by a pixel", 33, 40, jittered(33, 40, 1)},
        {"rings moved off the centre by three pixels", 48, 40, jittered(48, 40, 3)},
        {"scattered boxes in many groups", 40, 30, scattered(40, 30, 600, 70)},
    };
    return all;
}

// Every pixel differs from its neighbours, so that a pixel written where it should be left
// as it was shows.
Picture patterned(std::int32_t w, std::int32_t h) {
    Picture p(w, h);
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            p.setPixel(x, y, opaque(static_cast<std::uint32_t>(x * 7919 + y * 104729)));
        }
    }
    return p;
}

Picture drawnOneByOne(const Scene& scene, std::optional<Colour> background) {
    Picture p = patterned(scene.width, scene.height);
    if (background) {
        fillRect(p, {0, 0, scene.width, scene.height}, *background);
    }
    EllipseShapeCache cache;
    for (const Shape& s : scene.shapes) {
        paintEllipse(p, s.box, s.fill, s.outline, cache);
    }
    return p;
}

Picture drawnLayered(const Scene& scene, std::optional<Colour> background) {
    Picture p = patterned(scene.width, scene.height);
    LayeredShapes layered;
    for (const Shape& s : scene.shapes) {
        const Rect box = normalized(s.box);
        if (!box.isEmpty()) {
            layered.add(box, s.fill, s.outline);
        }
    }
    layered.writeInto(p, background);
    EXPECT_TRUE(layered.empty());
    return p;
}

TEST(LayeredShapes, DrawsWhatPaintingTheEllipsesOneAfterAnotherDraws) {
    for (const Scene& scene : scenes()) {
        for (const std::optional<Colour> background :
             {std::optional<Colour>{kWhite}, std::optional<Colour>{}}) {
            SCOPED_TRACE(std::string(scene.name) +
                         (background ? ", white background" : ", no background"));
            const Picture expected = drawnOneByOne(scene, background);
            const Picture drawn = drawnLayered(scene, background);
            ASSERT_TRUE(testing::sameTwoColourPicture(drawn, expected));
        }
    }
}

// A batch written once leaves nothing behind for the next: the second write only fills.
TEST(LayeredShapes, WritingEmptiesTheBatch) {
    const Scene scene{"rings", 30, 20, rings(30, 20, 1, 0, 0)};
    Picture p = patterned(scene.width, scene.height);
    LayeredShapes layered;
    for (const Shape& s : scene.shapes) {
        layered.add(s.box, s.fill, s.outline);
    }
    layered.writeInto(p);
    EXPECT_EQ(p, drawnOneByOne(scene, std::nullopt));
    layered.writeInto(p, kGrey);
    EXPECT_EQ(p, Picture(scene.width, scene.height, kGrey));
}

}  // namespace
}  // namespace halvo

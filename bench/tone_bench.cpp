// A B4 sheet at 1200 dpi (12142 x 17197) of a 60 lpi, 30 %, 45 degree round-dot tone: the
// screen, the drawing, the evenness (with two other screens), each one-bit encoder, and ImageMagick
// making the same size of ordered dither for comparison. HALVO_THREADS limits the workers as in
// halvo-render.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "halvo/patterns/bit_picture.h"
#include "halvo/patterns/screen.h"
#include "screens/balanced_ranks.h"
#ifdef HALVO_TONE_BENCH_IO
#include <variant>

#include "halvo/io/bilevel_files.h"
#include "halvo/io/sheet_files.h"
#endif

namespace {

constexpr std::int32_t kB4Width = 12142;
constexpr std::int32_t kB4Height = 17197;
const halvo::ToneRequest kRequest{60, 1200, 45, 30, halvo::SpotShape::Round};

const halvo::BitPicture& b4Sheet() {
    static const halvo::BitPicture sheet =
        halvo::renderTone(halvo::ToneScreen::make(kRequest).value(), kB4Width, kB4Height).value();
    return sheet;
}

void BM_ToneScreen(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(halvo::ToneScreen::make(kRequest));
    }
}
BENCHMARK(BM_ToneScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The super-cell a screen orders its ranks on, as ToneScreen hands it to balancedRanks: the
// lattice's step (shift, rows) found among the shifts of the fundamental domain's width.
halvo::screens::SuperCell superCellOf(const halvo::ToneScreen& screen) {
    const auto [a, b] = screen.superCellSide();
    const std::int64_t n = screen.pixelCount();
    const std::int64_t repeat = screen.latticeRepeat();
    const std::int64_t rows = n / repeat;
    std::int64_t shift = 0;
    while ((a * shift + b * rows) % n != 0 || (a * rows - b * shift) % n != 0) {
        ++shift;
    }
    constexpr double kBlurMillimetres = 0.3;
    return {a,    b,     screen.cellsPerSide(),  repeat,
            rows, shift, screen.request().shape, kBlurMillimetres / 25.4 * screen.request().dpi};
}

// Ordering a super-cell's ranks alone, which a screen does once, the first time it draws: the
// default tone's screen, B4's at 1200 dpi, and a finer one at 15 degrees.
void BM_ToneOrdering(benchmark::State& state, halvo::ToneRequest request) {
    const auto cell = superCellOf(halvo::ToneScreen::make(request).value());
    for (auto _ : state) {
        benchmark::DoNotOptimize(halvo::screens::balancedRanks(cell).data());
    }
    state.counters["pixels"] = static_cast<double>(cell.repeat * cell.rows);
    state.counters["cells_per_side"] = static_cast<double>(cell.cellsPerSide);
}
BENCHMARK_CAPTURE(BM_ToneOrdering, default600, halvo::ToneRequest{})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ToneOrdering, b4At1200, kRequest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ToneOrdering, fine1200,
                  halvo::ToneRequest{85, 1200, 15, 30, halvo::SpotShape::Round})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ToneB4At1200(benchmark::State& state) {
    const auto screen = halvo::ToneScreen::make(kRequest).value();
    for (auto _ : state) {
        auto sheet = halvo::renderTone(screen, kB4Width, kB4Height);
        benchmark::DoNotOptimize(sheet.value().row(0).data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kB4Width} * kB4Height);
}
BENCHMARK(BM_ToneB4At1200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The black count behind the window's readout and halvo-render's --report.
void BM_BlackPercentB4(benchmark::State& state) {
    const auto& sheet = b4Sheet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(halvo::blackPercent(sheet));
    }
}
BENCHMARK(BM_BlackPercentB4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The evenness every report and every change of the window's panel measures: the default tone,
// B4's tone at 1200 dpi, and a large super-cell (10 lpi at 4800 dpi, 15 degrees).
void BM_ToneEvenness(benchmark::State& state, halvo::ToneRequest request) {
    const auto screen = halvo::ToneScreen::make(request).value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(halvo::toneEvenness(screen));
    }
}
BENCHMARK_CAPTURE(BM_ToneEvenness, default600, halvo::ToneRequest{})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ToneEvenness, b4At1200, kRequest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ToneEvenness, large4800,
                  halvo::ToneRequest{10, 4800, 15, 30, halvo::SpotShape::Round})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef HALVO_TONE_BENCH_IO
template <class Encode>
void encodeB4(benchmark::State& state, Encode encode) {
    const auto& sheet = b4Sheet();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto file = encode(sheet);
        bytes = file.value().size();
        benchmark::DoNotOptimize(file.value().data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_PngB4(benchmark::State& state) {
    encodeB4(state, [](const auto& sheet) { return halvo::io::encodeBilevelPng(sheet, 1200); });
}
void BM_BmpB4(benchmark::State& state) {
    encodeB4(state, [](const auto& sheet) { return halvo::io::encodeBilevelBmp(sheet, 1200); });
}
void BM_G4TiffB4(benchmark::State& state) {
    encodeB4(state, [](const auto& sheet) { return halvo::io::encodeG4Tiff(sheet, 1200); });
}
void BM_PdfB4(benchmark::State& state) {
    encodeB4(state, [](const auto& sheet) { return halvo::io::encodeBilevelPdf(sheet, 1200); });
}
BENCHMARK(BM_PngB4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpB4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_G4TiffB4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfB4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sheet through the encoder both front ends use: the tone's dots as PDF and SVG paths, and
// the sheet embedded as a transparent PDF's one-bit image mask (as a gradation is).
void BM_SheetB4(benchmark::State& state, halvo::io::FileKind kind, bool transparent, bool dots) {
    const auto& sheet = b4Sheet();
    const auto screen = halvo::ToneScreen::make(kRequest).value();
    const halvo::io::ExportOptions how{1200, transparent};
    qsizetype bytes = 0;
    for (auto _ : state) {
        auto file = halvo::io::encodeSheet(sheet, kind, how, dots ? &screen : nullptr);
        bytes = std::get<QByteArray>(file).size();
        benchmark::DoNotOptimize(std::get<QByteArray>(file).data());
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_SheetB4, dotsPdf, halvo::io::FileKind::Pdf, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SheetB4, dotsSvg, halvo::io::FileKind::Svg, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SheetB4, transparentMaskPdf, halvo::io::FileKind::Pdf, true, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The flat tone's PNG and TIFF, one band of its repeating rows compressed once.
BENCHMARK_CAPTURE(BM_SheetB4, flatTonePng, halvo::io::FileKind::Png, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SheetB4, flatToneTiff, halvo::io::FileKind::Tiff, false, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

// A resource policy for ImageMagick that lets it hold a B4 sheet at 1200 dpi (its stock
// policy stops at 16K pixels a side and 128 M pixels), in a folder of its own; the folder.
std::filesystem::path raisedImageMagickPolicy() {
    const auto folder = std::filesystem::temp_directory_path() / "halvo-tone-bench-policy";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "policy.xml") << R"(<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
)";
    return folder;
}

// ImageMagick's ordered dither of a 30 % grey canvas of the same size, to a 1-bit PNG, under
// the raised policy. Skipped where convert is not installed.
void BM_ImageMagickOrderedDitherB4(benchmark::State& state) {
    if (std::system("command -v convert > /dev/null 2>&1") != 0) {  // NOLINT(cert-env33-c)
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const std::string command = "MAGICK_CONFIGURE_PATH=" + raisedImageMagickPolicy().string() +
                                " convert -size " + std::to_string(kB4Width) + "x" +
                                std::to_string(kB4Height) +
                                " xc:gray70 -ordered-dither h8x8a -depth 1 -type bilevel"
                                " png:/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {  // NOLINT(cert-env33-c)
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickOrderedDitherB4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

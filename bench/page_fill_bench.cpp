// A B4 page at 1200 dpi (12142 x 17197) of line art with 50 point fills, with close gaps of 16
// and 0, beside the flat tone of the whole sheet, and what the window's fill tool costs the
// engine (the labelling of the areas, done once, and one fill over the page); the engine alone, the
// files left to scripts/bench-print.sh. With --write DIR it writes that page as DIR/lines.png and
// its recipes DIR/page-16.json and DIR/page-0.json for halvo-render, then stops. HALVO_THREADS
// limits the workers as in halvo-render.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <cstring>
#include <string>
#include <variant>

#include "halvo/io/sheet_files.h"
#include "halvo/patterns/page_fills.h"
#include "line_art_page.h"

namespace {

constexpr std::int32_t kB4Width = 12142;
constexpr std::int32_t kB4Height = 17197;

const halvo::bench::LineArtPage& b4Page() {
    static const halvo::bench::LineArtPage page = halvo::bench::lineArtPage(kB4Width, kB4Height);
    return page;
}

// The fills of the page: 60 lpi round dots from 5 to 54 %, at 45 degrees.
std::vector<halvo::PageFill> pageFills() {
    std::vector<halvo::PageFill> fills;
    double value = 5;
    for (const halvo::PagePoint& at : b4Page().areas) {
        const halvo::ToneRequest request{60, 1200, 45, value++, halvo::SpotShape::Round};
        fills.push_back({at, halvo::ToneScreen::make(request).value(), {}});
    }
    return fills;
}

void BM_FillPageB4(benchmark::State& state) {
    const auto closeGap = static_cast<std::int32_t>(state.range(0));
    const auto fills = pageFills();
    for (auto _ : state) {
        auto page = halvo::fillPage(b4Page().lines, closeGap, fills);
        benchmark::DoNotOptimize(page.value().picture.row(0).data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kB4Width} * kB4Height);
}
BENCHMARK(BM_FillPageB4)->Arg(16)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a click of the window's fill tool costs the engine: labelling the page's areas (done
// once, when the page opens or the close gap changes) and one fill drawn over the page.
void BM_LabelPageB4(benchmark::State& state) {
    const auto closeGap = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        auto areas = halvo::PageAreas::label(b4Page().lines, closeGap);
        benchmark::DoNotOptimize(areas.value().closeGap());
    }
}
BENCHMARK(BM_LabelPageB4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddFillB4(benchmark::State& state) {
    const auto areas = halvo::PageAreas::label(b4Page().lines, 16).value();
    const auto fills = pageFills();
    halvo::BitPicture page = b4Page().lines;
    std::size_t next = 0;
    for (auto _ : state) {
        auto count = halvo::addFill(areas, page, fills[next % fills.size()], next);
        benchmark::DoNotOptimize(count.value().blackPixels);
        ++next;
    }
}
BENCHMARK(BM_AddFillB4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlatToneB4(benchmark::State& state) {
    const auto screen =
        halvo::ToneScreen::make({60, 1200, 45, 30, halvo::SpotShape::Round}).value();
    for (auto _ : state) {
        auto sheet = halvo::renderTone(screen, kB4Width, kB4Height);
        benchmark::DoNotOptimize(sheet.value().row(0).data());
    }
}
BENCHMARK(BM_FlatToneB4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recipe of the page with the given close gap, its lines in lines.png beside it.
std::string recipeText(std::int32_t closeGap) {
    std::string text = R"({"lines": "lines.png", "dpi": 1200, "close_gap": )" +
                       std::to_string(closeGap) + R"(, "fills": [)";
    double value = 5;
    for (const halvo::PagePoint& at : b4Page().areas) {
        text += std::string(value > 5 ? ", " : "") + R"({"at": [)" + std::to_string(at.x) + ", " +
                std::to_string(at.y) + R"(], "lpi": 60, "value": )" +
                std::to_string(static_cast<int>(value)) + "}";
        ++value;
    }
    return text + "]}\n";
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes the page's files into folder; false when one cannot be written.
bool writePage(const QString& folder) {
    auto png = halvo::io::encodeSheet(b4Page().lines, halvo::io::FileKind::Png, {1200, false});
    const auto* bytes = std::get_if<QByteArray>(&png);
    return bytes != nullptr && writeFile(folder + "/lines.png", *bytes) &&
           writeFile(folder + "/page-16.json", QByteArray::fromStdString(recipeText(16))) &&
           writeFile(folder + "/page-0.json", QByteArray::fromStdString(recipeText(0)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        return writePage(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

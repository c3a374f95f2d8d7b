#include "render_run.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <variant>
#include <vector>

#include "effect_action.h"
#include "halvo/io/file_names.h"
#include "halvo/io/file_save.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/image_io.h"
#include "halvo/io/sheet_files.h"
#include "halvo/io/tone_sheet_label.h"
#include "halvo/patterns/bilevel_conversion.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/shape_log.h"
#include "halvo/patterns/transfers.h"
#include "pattern_report.h"
#include "pattern_tile.h"
#include "recipe_run.h"
#include "screened_action.h"
#include "screened_options.h"
#include "tone_action.h"

namespace halvo::render {
namespace {

// Keeps the last dot count a generator showed, as the window's label would.
class LastDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t n) override { shown_ = n; }
    std::int32_t shown() const { return shown_; }

  private:
    std::int32_t shown_ = 0;
};

// The random source's clock: the fixed second when one is given, otherwise the system clock.
SecondsClock clockFor(std::optional<std::int64_t> seed) {
    if (seed) {
        return [second = *seed] { return second; };
    }
    return &systemSeconds;
}

bool isVector(const std::optional<OutputFile>& output) {
    return output && io::isVectorKind(output->kind);
}

// The window's state for one run: both frames, the random source and the dot-count label, and
// Frame2's shapes when a vector file is to hold them (logging costs the generators their
// fastest path, so it is only done then).
struct Workbench {
    Workbench(std::optional<std::int64_t> seed, bool logFrame2, TileSize frame2Size)
        : size2(frame2Size), random(clockFor(seed)), logged(logFrame2) {}

    // The canvas the generators draw Frame2 on.
    Canvas& canvas2() { return logged ? static_cast<Canvas&>(logging2) : frame2; }
    const ShapeLog* log2() const { return logged ? &shapes2 : nullptr; }

    TileSize size2;  // Frame2's control: the sheet
    Frame frame1{kFrame1Side, kFrame1Side};
    Frame frame2{size2.width, size2.height};
    RandomSource random;
    LastDotCount dots;
    bool logged;
    ShapeLog shapes2{size2.width, size2.height};
    LoggingCanvas logging2{frame2, shapes2};
    ToneSheet tone2;                         // Frame2 while it shows a tone
    std::optional<EffectPicture> effect2;    // Frame2 while it shows effect lines
    std::shared_ptr<const ArtDarkness> art;  // what halftone follows
    std::optional<PatternRuling> ruling;     // of the last pattern run
};

TileSize frame2Size(const RenderOptions& options) {
    if (options.sheet) {
        return {options.sheet->width, options.sheet->height};
    }
    return {kFrame2Side, kFrame2Side};
}

std::optional<QString> probeOutput(const char* option, const std::optional<OutputFile>& output) {
    if (!output) {
        return std::nullopt;
    }
    if (auto reason = io::probeWritable(output->path)) {
        return QStringLiteral("--%1: %2").arg(QString::fromLatin1(option), *reason);
    }
    return std::nullopt;
}

io::ExportOptions exportOptions(const RenderOptions& options) {
    return {options.dpi.value_or(io::kDefaultDpi), options.transparent};
}

// Replaces Frame1's picture by the --load file; the reason when it cannot be loaded.
std::optional<QString> loadFrame1(const RenderOptions& options, Frame& frame1) {
    if (!options.load) {
        return std::nullopt;
    }
    auto loaded = io::loadPicture(*options.load);
    if (const auto* error = std::get_if<io::LoadError>(&loaded)) {
        return QStringLiteral("--load: %1").arg(error->message);
    }
    frame1.replacePicture(std::get<Picture>(std::move(loaded)));
    return std::nullopt;
}

// Tiles Frame1 over Frame2; Frame2 then shows a picture, which its log keeps in place of shapes.
void tileIntoFrame2(const RenderOptions& options, Workbench& bench) {
    tileAcross(bench.frame1, bench.frame2, options.tileRatio);
    if (bench.logged) {
        bench.shapes2.setPicture(bench.frame2.picture());
    }
}

void runAction(const Action& action, const RenderOptions& options, Workbench& bench) {
    if (const auto* pattern = std::get_if<const PatternEntry*>(&action)) {
        (*pattern)->draw(options.pattern, bench.canvas2(), bench.random, bench.dots);
        return;
    }
    switch (std::get<Transfer>(action)) {
        case Transfer::Frame1ToFrame2:
            return tileIntoFrame2(options, bench);
        case Transfer::Frame2ToFrame1:
            return copyCorner(bench.frame2, bench.frame1, options.cornerRatio);
    }
}

// Hands the effect lines Frame2 shows to its picture (and log) before an action reads Frame2.
void handEffectTo(Workbench& bench) {
    if (!bench.effect2) {
        return;
    }
    bench.frame2.replacePicture(pictureOf(bench.effect2->bits));
    bench.effect2.reset();
    if (bench.logged) {
        bench.shapes2.setPicture(bench.frame2.picture());
    }
}

// Effect lines drawn over all of Frame2, at one bit a pixel with their shapes.
std::optional<QString> drawEffectStep(EffectKind effect, const RenderOptions& options,
                                      Workbench& bench) {
    bench.tone2.drop();
    bench.effect2.reset();
    auto drawn = drawEffect(effect, options, options.seed.value_or(systemSeconds()));
    if (auto* problem = std::get_if<QString>(&drawn)) {
        return *problem;
    }
    bench.effect2 = std::get<EffectPicture>(std::move(drawn));
    return std::nullopt;
}

// One action: a tone and effect lines are drawn at one bit a pixel; transfers first take
// either into Frame2's picture, and patterns redraw all of Frame2 over it. The reason when the
// action fails.
std::optional<QString> runStep(const Action& action, const RenderOptions& options,
                               Workbench& bench) {
    if (const auto* effect = std::get_if<EffectAction>(&action)) {
        return drawEffectStep(effect->kind, options, bench);
    }
    if (const auto* screened = std::get_if<ToneAction>(&action)) {
        bench.effect2.reset();
        return bench.tone2.draw(*options.tone, bench.size2.width, bench.size2.height,
                                contentOf(screened->kind, options, bench.art));
    }
    if (const auto* pattern = std::get_if<const PatternEntry*>(&action)) {
        bench.tone2.drop();
        bench.effect2.reset();
        bench.ruling = (*pattern)->ruling(options.pattern);
    } else {
        bench.tone2.handTo(bench.frame2, bench.logged ? &bench.shapes2 : nullptr);
        handEffectTo(bench);
    }
    runAction(action, options, bench);
    return std::nullopt;
}

// Everything that can refuse the run before any work: both outputs, then the --load file.
std::optional<QString> prepare(const RenderOptions& options, Frame& frame1) {
    if (auto problem = probeOutput("frame1", options.frame1)) {
        return problem;
    }
    if (auto problem = probeOutput("frame2", options.frame2)) {
        return problem;
    }
    return loadFrame1(options, frame1);
}

// Frame2's file: its tone, or with --tile one period of its pattern (tile), or its picture
// and shapes.
io::EncodedFile frame2File(const RenderOptions& options, Workbench& bench,
                           std::optional<TileSize> tile) {
    const OutputFile& output = *options.frame2;
    const io::ExportOptions how = exportOptions(options);
    if (bench.tone2.bits() != nullptr) {
        return {output.path, encodeTone(*options.tone, bench.tone2, tile, output.kind, how)};
    }
    if (bench.effect2) {
        return {output.path,
                io::encodeShapeSheet(bench.effect2->bits, bench.effect2->shapes, output.kind, how)};
    }
    if (tile) {
        return {output.path,
                io::encodeFrame(topLeft(bench.frame2.picture(), *tile), nullptr, output.kind, how)};
    }
    return {output.path, io::encodeFrame(bench.frame2, bench.log2(), output.kind, how)};
}

// Both frames written together: neither file is replaced unless both could be written whole.
std::optional<QString> writeOutputs(const RenderOptions& options, Workbench& bench,
                                    std::optional<TileSize> tile) {
    std::vector<io::EncodedFile> files;
    if (options.frame1) {
        files.push_back(
            {options.frame1->path,
             io::encodeFrame(bench.frame1, nullptr, options.frame1->kind, exportOptions(options))});
    }
    if (options.frame2) {
        files.push_back(frame2File(options, bench, tile));
    }
    return io::saveFiles(files);
}

// With --tile, Frame2's repeat: planned from the actions before any work (planned), then
// checked on the drawn picture; a tone's repeats by construction. The reason when there is none.
Outcome<TileSize> frame2Tile(const TileSize& planned, Workbench& bench) {
    if (const BitPicture* bits = bench.tone2.bits()) {
        if (!repeatsEvery(*bits, planned.width, planned.height)) {
            return Outcome<TileSize>::failure("the tone does not repeat with its tile");
        }
        return planned;
    }
    return verifiedTile(bench.frame2.picture(), planned);
}

// The report of the screened sheet Frame2 shows: a dot screen's or sand's, its asked value the
// content's mean unless it is flat.
QString screenedLabel(const RenderOptions& options, const ToneSheet& sheet,
                      const BitPicture& bits) {
    const std::optional<double> asked =
        sheet.flat() ? std::nullopt : std::optional(sheet.askedPercent());
    if (sheet.diffused()) {
        return QStringLiteral("%1 measured, %2 % asked, by error diffusion, %3 dpi")
            .arg(toneLabel(bits), io::oneDecimal(sheet.askedPercent()))
            .arg(*options.dpi);
    }
    if (const auto* sand = std::get_if<SandScreen>(&*options.tone)) {
        return io::sandSheetLabel(*sand, bits, *options.dpi, asked);
    }
    return io::toneSheetLabel(std::get<ToneScreen>(*options.tone), bits, sheet.askedPercent());
}

// Prints the dot count and the tone label; false when standard output did not take them all
// (a full disk, a closed pipe).
bool printResults(const RenderOptions& options, Workbench& bench, QTextStream& out) {
    out << "dot count: " << bench.dots.shown() << '\n';
    if (options.report) {
        if (const BitPicture* bits = bench.tone2.bits()) {
            out << screenedLabel(options, bench.tone2, *bits) << '\n';
        } else if (bench.effect2) {
            out << toneLabel(bench.effect2->bits) << '\n';
        } else {
            out << toneLabel(bench.frame2.picture(), options.dpi, bench.ruling) << '\n';
        }
    }
    out.flush();
    return out.status() == QTextStream::Ok;
}

// Why standard output took nothing more, from the failed call's errno.
QString standardOutputFailure(int error) {
    return QStringLiteral("cannot write the results to standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

// A vector Frame2 whose log overflowed, or whose tone has too many dots, holds the picture,
// not the shapes: say so.
void noteOverflow(const RenderOptions& options, const Workbench& bench,
                  std::optional<TileSize> tile, QTextStream& err) {
    if (const BitPicture* bits = bench.tone2.bits();
        bits != nullptr && bench.tone2.flat() && options.frame2) {
        const TileSize written = tile.value_or(TileSize{bits->width(), bits->height()});
        if (auto note = toneEmbedNote(*options.tone, written, options.frame2->kind)) {
            report(err, QStringLiteral("note: --frame2: '%1': %2")
                            .arg(io::shownName(options.frame2->path), *note));
        }
    }
    if (bench.log2() != nullptr && bench.log2()->overflowed()) {
        report(err, QStringLiteral("note: --frame2: more than %1 shapes were drawn, so '%2' "
                                   "embeds Frame2's picture in their place")
                        .arg(ShapeLog::kDefaultCapacity)
                        .arg(io::shownName(options.frame2->path)));
    }
}

}  // namespace

int runRender(const RenderOptions& given, QTextStream& out, QTextStream& err) {
    auto art = loadArt(given);
    if (const auto* problem = std::get_if<QString>(&art)) {
        report(err, *problem);
        return kExitBadInput;
    }
    const auto& artDarkness = std::get<std::shared_ptr<const ArtDarkness>>(art);
    const RenderOptions options = sizedToArt(given, artDarkness.get());
    std::optional<TileSize> tile;
    if (options.tile) {
        const Outcome<TileSize> planned = plannedTile(options);
        if (!planned) {
            report(err, QStringLiteral("--tile: %1").arg(QString::fromStdString(planned.error())));
            return kExitBadInput;
        }
        tile = planned.value();
    }
    Workbench bench(options.seed, isVector(options.frame2) && !tile, frame2Size(options));
    bench.art = artDarkness;
    if (auto problem = prepare(options, bench.frame1)) {
        report(err, *problem);
        return kExitBadInput;
    }
    if (options.tone && drawsScreen(options)) {
        if (auto warning = fewLevelsWarning(*options.tone)) {
            report(err, *warning);
        }
    }
    for (const Action& action : options.actions) {
        if (auto problem = runStep(action, options, bench)) {
            report(err, *problem);
            return kExitBadInput;
        }
    }
    if (tile) {
        const Outcome<TileSize> checked = frame2Tile(*tile, bench);
        if (!checked) {
            report(err, QStringLiteral("--tile: %1").arg(QString::fromStdString(checked.error())));
            return kExitBadInput;
        }
        tile = checked.value();
    }
    if (auto problem = writeOutputs(options, bench, tile)) {
        report(err, *problem);
        return kExitWriteFailed;
    }
    noteOverflow(options, bench, tile, err);
    errno = 0;
    if (!printResults(options, bench, out)) {
        report(err, standardOutputFailure(errno));
        return kExitWriteFailed;
    }
    return kExitOk;
}

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (const std::optional<int> status = runRecipeCommandLine(arguments, out, err)) {
        return *status;
    }
    const ParseOutcome outcome = parseCommandLine(arguments);
    if (const auto* help = std::get_if<HelpRequest>(&outcome)) {
        out << help->text;
        out.flush();
        return out.status() == QTextStream::Ok ? kExitOk : kExitWriteFailed;
    }
    if (const auto* error = std::get_if<UsageError>(&outcome)) {
        report(err, error->message);
        return kExitBadInput;
    }
    const auto& options = std::get<RenderOptions>(outcome);
    for (const QString& warning : options.warnings) {
        report(err, warning);
    }
    try {
        return runRender(options, out, err);
    } catch (const std::bad_alloc&) {
        const TileSize sheet = frame2Size(options);
        report(err, QStringLiteral("out of memory for Frame2's %1 x %2 px sheet")
                        .arg(sheet.width)
                        .arg(sheet.height));
        return kExitWriteFailed;
    }
}

void report(QTextStream& err, QString message) {
    static std::mutex lock;
    message.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    const std::scoped_lock held(lock);
    err << "halvo-render: " << message << '\n';
    err.flush();
}

}  // namespace halvo::render

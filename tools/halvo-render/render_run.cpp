#include "render_run.h"

#include <cerrno>
#include <cstring>
#include <variant>
#include <vector>

#include "halvo/io/file_names.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/image_io.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/shape_log.h"
#include "halvo/patterns/transfers.h"
#include "tone_report.h"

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
    return output && (output->kind == io::FileKind::Svg || output->kind == io::FileKind::Pdf);
}

// The window's state for one run: both frames, the random source and the dot-count label, and
// Frame2's shapes when a vector file is to hold them (logging costs the generators their
// fastest path, so it is only done then).
struct Workbench {
    Workbench(std::optional<std::int64_t> seed, bool logFrame2)
        : random(clockFor(seed)), logged(logFrame2) {}

    // The canvas the generators draw Frame2 on.
    Canvas& canvas2() { return logged ? static_cast<Canvas&>(logging2) : frame2; }
    const ShapeLog* log2() const { return logged ? &shapes2 : nullptr; }

    Frame frame1{kFrame1Side, kFrame1Side};
    Frame frame2{kFrame2Side, kFrame2Side};
    RandomSource random;
    LastDotCount dots;
    bool logged;
    ShapeLog shapes2{kFrame2Side, kFrame2Side};
    LoggingCanvas logging2{frame2, shapes2};
    std::optional<std::int32_t> lastSpacing;  // of the last pattern run
};

// One line on err: names come escaped already; any other line break is escaped here.
void report(QTextStream& err, QString message) {
    message.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    err << "halvo-render: " << message << '\n';
    err.flush();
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
        bench.lastSpacing = options.pattern.spacing;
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

// Both frames written together: neither file is replaced unless both could be written whole.
std::optional<QString> writeOutputs(const RenderOptions& options, Workbench& bench) {
    std::vector<io::FrameFile> frames;
    if (options.frame1) {
        frames.push_back(
            {bench.frame1.picture(), nullptr, options.frame1->path, options.frame1->kind});
    }
    if (options.frame2) {
        frames.push_back(
            {bench.frame2.picture(), bench.log2(), options.frame2->path, options.frame2->kind});
    }
    const io::ExportOptions how{options.dpi.value_or(io::kDefaultDpi), options.transparent};
    return io::saveFrames(frames, how);
}

// Prints the dot count and the tone label; false when standard output did not take them all
// (a full disk, a closed pipe).
bool printResults(const RenderOptions& options, Workbench& bench, QTextStream& out) {
    out << "dot count: " << bench.dots.shown() << '\n';
    if (options.report) {
        out << toneLabel(bench.frame2.picture(), options.dpi, bench.lastSpacing) << '\n';
    }
    out.flush();
    return out.status() == QTextStream::Ok;
}

// Why standard output took nothing more, from the failed call's errno.
QString standardOutputFailure(int error) {
    return QStringLiteral("cannot write the results to standard output: %1")
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

// A vector Frame2 whose log overflowed holds the picture, not the shapes: say so.
void noteOverflow(const RenderOptions& options, const Workbench& bench, QTextStream& err) {
    if (bench.log2() != nullptr && bench.log2()->overflowed()) {
        report(err, QStringLiteral("note: --frame2: more than %1 shapes were drawn, so '%2' "
                                   "embeds Frame2's picture in their place")
                        .arg(ShapeLog::kDefaultCapacity)
                        .arg(io::shownName(options.frame2->path)));
    }
}

}  // namespace

int runRender(const RenderOptions& options, QTextStream& out, QTextStream& err) {
    Workbench bench(options.seed, isVector(options.frame2));
    if (auto problem = prepare(options, bench.frame1)) {
        report(err, *problem);
        return kExitBadInput;
    }
    for (const Action& action : options.actions) {
        runAction(action, options, bench);
    }
    if (auto problem = writeOutputs(options, bench)) {
        report(err, *problem);
        return kExitWriteFailed;
    }
    noteOverflow(options, bench, err);
    errno = 0;
    if (!printResults(options, bench, out)) {
        report(err, standardOutputFailure(errno));
        return kExitWriteFailed;
    }
    return kExitOk;
}

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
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
    return runRender(std::get<RenderOptions>(outcome), out, err);
}

}  // namespace halvo::render

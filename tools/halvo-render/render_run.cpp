#include "render_run.h"

#include <variant>

#include "halvo/io/image_io.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/transfers.h"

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

// The window's state for one run: both frames, the random source and the dot-count label.
struct Workbench {
    explicit Workbench(std::optional<std::int64_t> seed) : random(clockFor(seed)) {}

    Frame frame1{kFrame1Side, kFrame1Side};
    Frame frame2{kFrame2Side, kFrame2Side};
    RandomSource random;
    LastDotCount dots;
};

void report(QTextStream& err, const QString& message) {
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

std::optional<QString> writeOutput(const char* option, const std::optional<OutputFile>& output,
                                   Frame& frame) {
    if (!output) {
        return std::nullopt;
    }
    if (auto reason = io::savePicture(frame.picture(), output->path, output->format)) {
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

void runAction(Action action, const RenderOptions& options, Workbench& bench) {
    switch (action) {
        case Action::Simple:
            return drawSimple(options.pattern, bench.frame2, bench.random, bench.dots);
        case Action::Hex:
            return drawHex(options.pattern, bench.frame2, bench.dots);
        case Action::Square:
            return drawSquare(options.pattern, bench.frame2, bench.random, bench.dots);
        case Action::Slit:
            return drawSlit(options.pattern, bench.frame2, bench.random, bench.dots);
        case Action::Circle:
            return drawCircle(options.pattern, bench.frame2, bench.random, bench.dots);
        case Action::Frame1ToFrame2:
            return tileAcross(bench.frame1, bench.frame2, options.tileRatio);
        case Action::Frame2ToFrame1:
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

std::optional<QString> writeOutputs(const RenderOptions& options, Workbench& bench) {
    if (auto problem = writeOutput("frame1", options.frame1, bench.frame1)) {
        return problem;
    }
    return writeOutput("frame2", options.frame2, bench.frame2);
}

}  // namespace

int runRender(const RenderOptions& options, QTextStream& out, QTextStream& err) {
    Workbench bench(options.seed);
    if (auto problem = prepare(options, bench.frame1)) {
        report(err, *problem);
        return kExitBadInput;
    }
    for (const Action action : options.actions) {
        runAction(action, options, bench);
    }
    if (auto problem = writeOutputs(options, bench)) {
        report(err, *problem);
        return kExitWriteFailed;
    }
    out << "dot count: " << bench.dots.shown() << '\n';
    out.flush();
    return kExitOk;
}

int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const ParseOutcome outcome = parseCommandLine(arguments);
    if (const auto* help = std::get_if<HelpRequest>(&outcome)) {
        out << help->text;
        out.flush();
        return kExitOk;
    }
    if (const auto* error = std::get_if<UsageError>(&outcome)) {
        report(err, error->message);
        return kExitBadInput;
    }
    return runRender(std::get<RenderOptions>(outcome), out, err);
}

}  // namespace halvo::render

/*
 * Runs halvo-render with pattern, transfer and output options and compares its files and printed
 * dot count with the same generators called in this process. Window is the engine's side: its two
 * frames, random source and last dot count are shared by the calls made on it, so a test applies
 * the actions to it in the order, and with the seed, that the command line has, and then compares
 * its frames with the files. Other tests cover the help and version text and the refusals, which
 * must give status 2, one line on stderr and no new or changed file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "halvo/io/image_io.h"
#include "halvo/patterns/frame.h"
#include "halvo/patterns/generators.h"
#include "halvo/patterns/random.h"
#include "halvo/patterns/transfers.h"
#include "halvo/version.h"
#include "picture_comparison.h"
#include "render_process.h"
#include "temp_folder.h"

namespace halvo {
namespace {

using halvo::testing::colourfulPicture;
using halvo::testing::Finished;
using halvo::testing::loaded;
using halvo::testing::readFile;
using halvo::testing::runRender;
using halvo::testing::samePicture;
using halvo::testing::writeFile;

// Receives the counts that the generators show. It keeps just the last one, which is what the
// printed line is compared with, and stays 0 until something is shown.
class LastDotCount final : public DotCountDisplay {
  public:
    void ShowDotCount(std::int32_t n) override { shown = n; }
    std::int32_t shown = 0;
};

// The window's frames and state, driven in-process: what halvo-render must reproduce.
struct Window {
    // The random source asks a function for the clock's second. This one gives the same number at
    // each call, so a Window made with the number passed to --seed draws the same random offsets
    // as the run.
    explicit Window(std::int64_t second) : random([second] { return second; }) {}

    // The sides a run uses when neither --load nor --sheet is given.
    Frame frame1{kFrame1Side, kFrame1Side};
    Frame frame2{kFrame2Side, kFrame2Side};
    RandomSource random;
    LastDotCount dots;
};

using HalvoRenderTest = halvo::testing::TempFolderTest;

TEST_F(HalvoRenderTest, DefaultSimpleRunWritesBothFramesAndPrintsTheDotCount) {
    const Finished run = runRender({QStringLiteral("simple"), QStringLiteral("--frame1"),
                                    path(QStringLiteral("f1.png")), QStringLiteral("--frame2"),
                                    path(QStringLiteral("f2.bmp"))});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("dot count: 41\n"));
    EXPECT_EQ(run.err, QString());

    // Random 0 draws nothing, so the clock's second does not matter here.
    Window window(0);
    // An empty PatternParameters has to match the tool's defaults, since the run was given no
    // pattern options. The .bmp name also takes Frame2 through a second file format.
    drawSimple(PatternParameters{}, window.frame2, window.random, window.dots);
    EXPECT_TRUE(samePicture(window.frame2.picture(), loaded(path(QStringLiteral("f2.bmp")))));
    // simple draws on Frame2 alone, so the file for Frame1 must be plain white at its usual size.
    EXPECT_TRUE(samePicture(Picture(kFrame1Side, kFrame1Side, kWhite),
                            loaded(path(QStringLiteral("f1.png")))));
}

// Each action reaches its own generator with each option in its own parameter: distinct
// values everywhere, compared with the engine run directly.
TEST_F(HalvoRenderTest, EveryPatternActionDrawsWhatTheWindowDraws) {
    // With four different values, two options swapped on their way to the parameters would change
    // the picture; equal values would hide it.
    const PatternParameters p{.size1 = 3, .size2 = 7, .spacing = 30, .random = 5};
    using Draw = std::function<void(Window&)>;
    const std::vector<std::pair<QString, Draw>> actions = {
        {QStringLiteral("simple"), [&](Window& w) { drawSimple(p, w.frame2, w.random, w.dots); }},
        {QStringLiteral("hex"), [&](Window& w) { drawHex(p, w.frame2, w.random, w.dots); }},
        {QStringLiteral("square"), [&](Window& w) { drawSquare(p, w.frame2, w.random, w.dots); }},
        {QStringLiteral("slit"), [&](Window& w) { drawSlit(p, w.frame2, w.random, w.dots); }},
        {QStringLiteral("circle"), [&](Window& w) { drawCircle(p, w.frame2, w.random, w.dots); }},
    };
    for (const auto& [action, draw] : actions) {
        SCOPED_TRACE(action.toStdString());
        const QString out = path(action + QStringLiteral(".png"));
        // The action stands in the middle of the options, so those after it must count as much as
        // those before it.
        const Finished run = runRender(
            {QStringLiteral("--random"), QStringLiteral("5"), QStringLiteral("--size2"),
             QStringLiteral("7"), action, QStringLiteral("--seed"), QStringLiteral("1700000000"),
             QStringLiteral("--spacing"), QStringLiteral("30"), QStringLiteral("--frame2"), out,
             QStringLiteral("--size1"), QStringLiteral("3")});
        // A new Window for each action, because each run is a new process: a random source that
        // had already drawn for the previous action would give other offsets.
        Window window(1700000000);
        draw(window);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QStringLiteral("dot count: %1\n").arg(window.dots.shown));
        EXPECT_TRUE(samePicture(window.frame2.picture(), loaded(out)));
    }
}

TEST_F(HalvoRenderTest, TheSameSeedGivesTheSameFileAndAnotherSeedAnotherPicture) {
    // Runs one job and returns the bytes of its file. --random 12 matters: at 0 nothing is drawn
    // from the random source, and the files for two seeds would be alike.
    const auto render = [&](const QString& seed, const QString& name) {
        const Finished run =
            runRender({QStringLiteral("--random"), QStringLiteral("12"), QStringLiteral("--seed"),
                       seed, QStringLiteral("square"), QStringLiteral("--frame2"), path(name)});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return readFile(path(name));
    };
    const QByteArray first = render(QStringLiteral("1234"), QStringLiteral("a.png"));
    // Two empty results would pass the next comparison, so the first must hold bytes.
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, render(QStringLiteral("1234"), QStringLiteral("b.png")));
    EXPECT_NE(first, render(QStringLiteral("1235"), QStringLiteral("c.png")));
}

// Actions run in the order given, the transfers with their own ratios, and neither transfer
// changes the dot count.
TEST_F(HalvoRenderTest, TransfersRunInTheOrderGiven) {
    // Pairs a command line's actions with the same steps on a Window. The function must repeat the
    // transfers in the order of the words, with 7 for --f2f1-ratio and 3 for --f1f2-ratio.
    struct Order {
        QStringList actions;
        std::function<void(Window&)> transfers;
    };
    // In the first order Frame1 takes a corner of the hex pattern before it is tiled. In the
    // second it is still blank when tiled across Frame2, and the corner copied back comes from
    // that result.
    const std::vector<Order> orders = {
        {{"hex", "f2-to-f1", "f1-to-f2"},
         [](Window& w) {
             copyCorner(w.frame2, w.frame1, 7);
             tileAcross(w.frame1, w.frame2, 3);
         }},
        {{"hex", "f1-to-f2", "f2-to-f1"},
         [](Window& w) {
             tileAcross(w.frame1, w.frame2, 3);
             copyCorner(w.frame2, w.frame1, 7);
         }},
    };
    std::vector<Picture> frame1s;
    for (const Order& order : orders) {
        SCOPED_TRACE(order.actions.join(QLatin1Char(' ')).toStdString());
        // The ratios follow the actions on the command line and must still apply to them, so the
        // options have to be read before the first action runs.
        const Finished run = runRender(
            order.actions + QStringList{"--f1f2-ratio", "3", "--f2f1-ratio", "7", "--frame1",
                                        path("f1.png"), "--frame2", path("f2.png")});
        Window window(0);
        drawHex(PatternParameters{}, window.frame2, window.random, window.dots);
        order.transfers(window);
        EXPECT_EQ(run.out, QStringLiteral("dot count: 41\n"));
        EXPECT_TRUE(samePicture(window.frame1.picture(), loaded(path("f1.png"))));
        EXPECT_TRUE(samePicture(window.frame2.picture(), loaded(path("f2.png"))));
        frame1s.push_back(window.frame1.picture());
    }
    // If both orders gave the same Frame1, the Frame1 checks above would pass even for a tool that
    // ignored the order.
    EXPECT_FALSE(frame1s[0] == frame1s[1]);

    // A transfer alone draws no pattern, yet the count line is still printed and reads 0.
    EXPECT_EQ(runRender({"f1-to-f2", "--frame2", path("tiled.png")}).out,
              QStringLiteral("dot count: 0\n"));
}

TEST_F(HalvoRenderTest, ALoadedPictureKeepsItsSizeAndFeedsTheTiling) {
    // 640 x 480 is not square, unlike Frame1's own size, so a load that kept the frame's size or
    // swapped the sides would fail.
    const Picture source = colourfulPicture(640, 480);
    // savePicture returns the error if there is one, so nullopt means success. Fatal, as the run
    // needs this file.
    ASSERT_EQ(io::savePicture(source, path(QStringLiteral("in.bmp")), "bmp"), std::nullopt);
    const Finished run = runRender({QStringLiteral("--load"), path(QStringLiteral("in.bmp")),
                                    QStringLiteral("f1-to-f2"), QStringLiteral("--frame1"),
                                    path(QStringLiteral("f1.png")), QStringLiteral("--frame2"),
                                    path(QStringLiteral("f2.png"))});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    Window window(0);
    window.frame1.replacePicture(source);
    // The run gives no --f1f2-ratio, so 4 has to be the tool's default. The picture must be in
    // Frame1 before this call, which tiles from it.
    tileAcross(window.frame1, window.frame2, 4);
    EXPECT_TRUE(samePicture(source, loaded(path(QStringLiteral("f1.png")))));
    EXPECT_TRUE(samePicture(window.frame2.picture(), loaded(path(QStringLiteral("f2.png")))));
}

TEST_F(HalvoRenderTest, HelpPrintsTheUsage) {
    const Finished run = runRender({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: halvo-render [OPTIONS] ACTION...\n")))
        << run.out.toStdString();
    // The names are looked for anywhere in the text, so the layout and wording of the help may
    // change while the names must stay.
    for (const char* word :
         {"--size1",  "--size2", "--spacing", "--random", "--f1f2-ratio", "--f2f1-ratio",
          "--seed",   "--load",  "--frame1",  "--frame2", "--dpi",        "--transparent",
          "--report", ".svg",    ".pdf",      "simple",   "hex",          "square",
          "slit",     "circle",  "f1-to-f2",  "f2-to-f1"}) {
        EXPECT_TRUE(run.out.contains(QLatin1String(word))) << word;
    }
    EXPECT_EQ(run.err, QString());
}

// The version line comes from the build's one version; with actions and outputs beside it,
// nothing is drawn or written.
TEST_F(HalvoRenderTest, VersionPrintsTheBuildsVersionAndDoesNoWork) {
    const QString frame2 = path(QStringLiteral("f2.png"));
    const Finished run = runRender({QStringLiteral("--version"), QStringLiteral("simple"),
                                    QStringLiteral("--frame2"), frame2});
    EXPECT_EQ(run.exitCode, 0);
    // The expected number comes from kVersion and not from a literal, so a new version needs no
    // edit here.
    EXPECT_EQ(run.out, QStringLiteral("halvo-render %1\n").arg(QLatin1String(kVersion)));
    EXPECT_FALSE(QFile::exists(frame2));
    EXPECT_EQ(run.err, QString());
    EXPECT_TRUE(runRender({QStringLiteral("--help")}).out.contains(QStringLiteral("--version")));
}

// 1e308 spelt out in full.
const QString kTenTo308 = QLatin1Char('1') + QString(308, QLatin1Char('0'));

// The folder's path is known only when the test runs, so the table writes @ and the loop fills it
// in. named is matched as a fragment, which lets a long message be checked by its telling part.
struct BadInput {
    QStringList arguments;  // "@" stands for the test's folder
    const char* named;      // what the error line must name
};

// Every refused command line exits 2 with one line on stderr, prints nothing else and leaves the
// folder as it was: the good --frame1 output beside each case is not written either.
TEST_F(HalvoRenderTest, BadInputIsRefusedWithOneLineAndNothingWritten) {
    // One file that is no picture and one folder with a picture's ending, both for the cases
    // below. They must exist before the entries are listed, or the folder would differ from that
    // list in the first round.
    writeFile(path(QStringLiteral("notes.txt")), "not a picture");
    ASSERT_TRUE(QDir().mkdir(path(QStringLiteral("folder.png"))));
    const QStringList before = entries();

    // Many values lie just past a limit. The default 600 dpi at 400 lpi gives cells of 600 / 400 =
    // 1.5 pixels and 100 / 51 gives 1.96, both under 2. 40000 x 40000 is 1600000000 pixels against
    // 1200000000 allowed. A 50-pixel sheet cannot hold a 30-pixel repeat twice, which takes 60.
    // The --frame2 named frame1.png clashes with the --frame1 that the loop adds, and the --size1
    // without a value is followed by that option, not by the end of the line.
    const std::vector<BadInput> cases = {
        {{"dots"}, "unknown action 'dots'"},
        {{"Simple"}, "unknown action 'Simple'"},
        {{}, "no action"},
        {{"--colour", "red", "simple"}, "colour"},
        {{"-x", "simple"}, "'x'"},
        {{"simple", "--size1"}, "--size1"},
        {{"--size1", "abc", "simple"}, "--size1: 'abc' is not a whole number"},
        {{"--spacing", "2.5", "simple"}, "--spacing: '2.5' is not a whole number"},
        {{"--random", " 3", "simple"}, "--random: ' 3' is not a whole number"},
        {{"--seed", "soon", "simple"}, "--seed: 'soon' is not a whole number"},
        {{"--size2", "21", "simple"}, "--size2: 21 is out of range (0 to 20)"},
        {{"--size1", "-1", "simple"}, "--size1: -1 is out of range (0 to 20)"},
        {{"--spacing", "0", "simple"}, "--spacing: 0 is out of range (1 to 50)"},
        {{"--random", "41", "simple"}, "--random: 41 is out of range (0 to 40)"},
        {{"--f1f2-ratio", "6", "f1-to-f2"}, "--f1f2-ratio: 6 is out of range (1 to 5)"},
        {{"--f2f1-ratio", "0", "f2-to-f1"}, "--f2f1-ratio: 0 is out of range (1 to 20)"},
        {{"--size1", "99999999999999999999", "simple"}, "--size1: 99999999999999999999 is out"},
        {{"--seed", "99999999999999999999", "simple"}, "--seed"},
        {{"--load", "@/missing.bmp", "simple"}, "missing.bmp"},
        {{"--load", "@/notes.txt", "simple"}, "notes.txt"},
        {{"--load", "@/folder.png", "simple"}, "folder.png"},
        {{"--frame2", "@/out.jpg", "simple"}, "out.jpg"},
        {{"--frame2", "@/out", "simple"}, "--frame2"},
        {{"--frame2", "@/no/such/folder/out.png", "simple"}, "no/such/folder/out.png"},
        {{"--frame2", "@/folder.png", "simple"}, "folder.png"},
        {{"--frame2", "@/frame1.png", "simple"}, "frame1.png"},
        {{"--frame2", "@/out.gif", "simple"}, ".png, .bmp, .svg, .pdf, .tif or .tiff"},
        {{"--frame2", "@/clear.tif", "tone", "--transparent"}, "cannot hold transparency"},
        {{"--sheet", "a9", "simple"}, "--sheet: sheet size 'a9': unknown"},
        {{"--sheet", "20x30ft", "tone"}, "--sheet: sheet size '20x30ft'"},
        {{"--sheet", "0x100mm", "simple"}, "above 0"},
        {{"--sheet", "1e30x1mm", "simple"},
         "--sheet: sheet size '1e30x1mm': over the limit of 1200000000 pixels"},
        {{"--sheet", "a3", "--dpi", "4800", "tone"}, "over the limit"},
        {{"--sheet", "40000x40000px", "simple"}, "over the limit"},
        {{"tone", "--lpi", "0.5"}, "--lpi: 0.5 is out of range (1 to 600)"},
        {{"tone", "--lpi", "601"}, "--lpi: 601 is out of range (1 to 600)"},
        {{"tone", "--lpi", "sixty"}, "--lpi: 'sixty' is not a number"},
        {{"tone", "--lpcm", "300"}, "--lpcm: 300 is out of range"},
        {{"tone", "--lpi", "60", "--lpcm", "24"}, "give one"},
        {{"tone", "--value", "100.5"}, "--value: 100.5 is out of range (0 to 100)"},
        {{"tone", "--value", "-1"}, "--value: -1 is out of range (0 to 100)"},
        {{"tone", "--value", "30%"}, "--value: '30%': give a number without %"},
        {{"tone", "--angle", "north"}, "--angle: 'north' is not a number"},
        {{"tone", "--angle", "1e308"}, "--angle: 1e308 is out of range (-360 to 360)"},
        {{"tone", "--angle", kTenTo308}, "--angle: 10000000000"},
        {{"tone", "--angle", "-1e400"}, "--angle: -1e400 is out of range (-360 to 360)"},
        {{"tone", "--angle", "360.5"}, "--angle: 360.5 is out of range (-360 to 360)"},
        {{"tone", "--angle", "inf"}, "--angle: 'inf' is not a number"},
        {{"gradation", "--direction", "-3.61e2"}, "--direction: -3.61e2 is out of range"},
        {{"tone", "--shape", "oval"}, "--shape: unknown shape 'oval' (choose from round,"},
        {{"gradation", "--snap", "tight"},
         "--snap: unknown snap 'tight' (choose from exact, identical)"},
        {{"tone", "--lpi", "400"}, "cells under 2 pixels"},
        {{"tone", "--dpi", "100", "--lpi", "51"}, "cells under 2 pixels"},
        {{"--tile", "circle", "--frame2", "@/t.png"}, "--tile: circle draws concentric rings"},
        {{"--tile", "simple", "--random", "8", "--frame2", "@/t.png"}, "--tile: Random 8"},
        {{"--tile", "f2-to-f1", "--frame2", "@/t.png"},
         "--tile: no action drew Frame2 (give one that does, such as tone or simple)"},
        {{"--tile", "square", "--spacing", "7", "--frame2", "@/t.png"},
         "--tile: the sheet's edges"},
        {{"--tile", "tone", "--angle", "30.1", "--frame2", "@/t.png"},
         "--tile: the tone repeats only every 39929 x 39929 px, over the 8192-pixel limit of a "
         "tile side (--snap identical tiles at 106 x 106 px)"},
        {{"--tile", "gradation", "--frame2", "@/t.png"}, "(tone on the same screen tiles)"},
        {{"--tile", "--sheet", "50x50px", "--spacing", "30", "simple", "--frame2", "@/t.png"},
         "so it cannot be checked (a --sheet of 60x60px or more can be)"},
        // Hex's repeat is 80 x 277 px: the sheet is wide enough for it twice, not tall enough.
        {{"--sheet", "3200x300px", "--tile", "hex", "--frame2", "@/t.png"},
         "--tile: the repeat of 80 x 277 px does not fit twice"},
        {{"--dpi", "71", "simple"}, "--dpi: 71 is out of range (72 to 4800)"},
        {{"--dpi", "4801", "simple"}, "--dpi: 4801 is out of range (72 to 4800)"},
        {{"--dpi", "high", "simple"}, "--dpi: 'high' is not a whole number"},
        {{"--transparent", "--frame2", "@/clear.bmp", "simple"}, "--transparent: '"},
        {{"--frame2", "@/clear.BMP", "simple", "--transparent"}, "cannot hold transparency"},
    };
    for (const BadInput& c : cases) {
        QStringList arguments;
        for (const QString& a : c.arguments) {
            // replace changes the string it is called on, so it works on a copy and leaves the
            // table as it is.
            arguments << QString(a).replace(QLatin1Char('@'), folder());
        }
        arguments << QStringLiteral("--frame1") << path(QStringLiteral("frame1.png"));
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("halvo-render: ")));
        // One newline in total, which the next check finds at the end, so stderr is a single
        // complete line.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1);
        EXPECT_TRUE(run.err.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(run.err.contains(QLatin1String(c.named))) << run.err.toStdString();
        // The list was taken once, before the loop, so something left behind by an earlier case
        // fails here as well.
        EXPECT_EQ(entries(), before);
    }
}

// A HALVO_CPU that cannot be honoured is refused as every other fault is: one line after the
// program's name, whatever the value holds, and exit status 2.
TEST_F(HalvoRenderTest, AnUnknownCpuLevelIsRefusedOnOneLine) {
    QProcessEnvironment level;
    // Two known level names joined by a newline: unknown as a whole, and able to break the message
    // in two if printed as it stands. The expected line has a backslash and an n in its place.
    level.insert(QStringLiteral("HALVO_CPU"), QStringLiteral("avx2\nplain"));
    const Finished run = runRender(
        {QStringLiteral("simple"), QStringLiteral("--frame2"), path(QStringLiteral("f2.png"))},
        level);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QStringLiteral("halvo-render: HALVO_CPU=avx2\\nplain: unknown level (choose "
                                      "from plain, sse2, avx2, avx512)\n"));
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(HalvoRenderTest, ARefusedRunLeavesAnExistingOutputAlone) {
    writeFile(path(QStringLiteral("f1.png")), "earlier picture");
    // Frame1 has a good path and Frame2 one in a folder that does not exist. The old file survives
    // only if the fault in the second output is found before the first is written.
    const Finished run = runRender({QStringLiteral("simple"), QStringLiteral("--frame1"),
                                    path(QStringLiteral("f1.png")), QStringLiteral("--frame2"),
                                    path(QStringLiteral("missing/f2.png"))});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(readFile(path(QStringLiteral("f1.png"))), QByteArray("earlier picture"));
}

TEST_F(HalvoRenderTest, AReadOnlyFolderIsRefusedBeforeTheWork) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Reading and entering stay allowed, so the folder can be looked into and it is creating a
    // file there that fails.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const Finished run = runRender({QStringLiteral("simple"), QStringLiteral("--frame1"),
                                    path(QStringLiteral("f1.png")), QStringLiteral("--frame2"),
                                    locked + QStringLiteral("/f2.png")});
    // Write permission comes back before the checks, so the folder can be cleared away whether or
    // not they pass.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.exitCode, 2);
    // f1.png has a writable folder and could have been saved; its absence shows that the run
    // stopped before writing either frame.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("locked")});
}

}  // namespace
}  // namespace halvo

/*
 * Checks how halvo-render turns argument lists into settings, refusals, warnings and completion
 * words. The accepted lists run through parseCommandLine, and the result is compared with a
 * RenderOptions built by hand: both are written out by settingsText and the two texts must match,
 * so a setting counts only if that function prints it. Refused lists must give an exact message.
 * One test goes further and calls runCommandLine, which adds the program's name, the exit code and
 * the written file. In the hand-built options order matters: the resolution and tone request come
 * first, then the helpers that derive screens and effect defaults from them, then single effect
 * settings.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <span>
#include <variant>
#include <vector>

#include "halvo/patterns/transfers.h"
#include "render_options.h"
#include "render_run.h"

// halvo-render's command line parsed in-process: what each good argument list sets, and the one
// line each bad one is refused with.
namespace halvo::render {
namespace {

// Names an action for the settings text by trying the variant's alternatives in turn. Patterns and
// transfers give their command-line words, while effects and screened actions give the number of
// their kind, so a failure there has to be read against the enum.
QString actionText(const Action& action) {
    // The alternative held is itself a pointer, so get_if gives a pointer to a pointer, and the
    // entry is reached by dereferencing twice.
    if (const auto* pattern = std::get_if<const PatternEntry*>(&action)) {
        return QString::fromLatin1((*pattern)->action.data(),
                                   static_cast<qsizetype>((*pattern)->action.size()));
    }
    if (const auto* transfer = std::get_if<Transfer>(&action)) {
        return *transfer == Transfer::Frame1ToFrame2 ? QStringLiteral("f1-to-f2")
                                                     : QStringLiteral("f2-to-f1");
    }
    if (const auto* effect = std::get_if<EffectAction>(&action)) {
        return QStringLiteral("effect %1").arg(static_cast<int>(effect->kind));
    }
    // Reached only when the three alternatives above do not match. std::get throws on any other
    // alternative, so a new kind of action needs its own branch before this line.
    return QStringLiteral("screened %1").arg(static_cast<int>(std::get<ToneAction>(action).kind));
}

// Puts the path and the file kind side by side, so a path kept as typed but given the wrong kind
// by its extension still shows as a difference. An output that was not asked for reads "none".
QString outputText(const std::optional<OutputFile>& output) {
    return output ? QStringLiteral("%1 (kind %2)")
                        .arg(output->path)
                        .arg(static_cast<int>(output->kind))
                  : QStringLiteral("none");
}

// An effect's numeric settings on one line, in its table's order.
template <class Settings>
void appendSettings(QTextStream& s, const char* effect,
                    std::span<const EffectSetting<Settings>> table, const Settings& settings) {
    s << effect;
    // Each row carries the option's name and a pointer to the member it sets, so a setting added
    // to the table appears here without a change to this code.
    for (const EffectSetting<Settings>& row : table) {
        s << ' '
          << QString::fromLatin1(row.option.data(), static_cast<qsizetype>(row.option.size()))
          << ' ' << settings.*row.field;
    }
    s << '\n';
}

// Every setting a run takes from its command line, one per line, so that a difference shows
// which setting it is.
QString settingsText(const RenderOptions& o) {
    QString text;
    QTextStream s(&text);
    // QTextStream writes real numbers with six significant digits by default. A ruling worked out
    // as 10 x 2.54 therefore reads 25.4 on both sides even if the last bits of the two doubles
    // differ.
    s << "size1 " << o.pattern.size1 << " size2 " << o.pattern.size2 << " spacing "
      << o.pattern.spacing << " random " << o.pattern.random << '\n'
      << "ratios " << o.tileRatio << ' ' << o.cornerRatio << '\n'
      << "seed " << (o.seed ? QString::number(*o.seed) : QStringLiteral("clock")) << '\n'
      << "load " << o.load.value_or(QStringLiteral("none")) << '\n'
      << "frame1 " << outputText(o.frame1) << "\nframe2 " << outputText(o.frame2) << '\n'
      << "dpi " << (o.dpi ? QString::number(*o.dpi) : QStringLiteral("none")) << '\n'
      << "transparent " << o.transparent << " report " << o.report << " tile " << o.tile << '\n';
    s << "actions";
    for (const Action& action : o.actions) {
        s << ' ' << actionText(action);
    }
    s << '\n';
    // Without a sheet the line is left out altogether, so a sheet on one side only shows as an
    // added or missing line.
    if (o.sheet) {
        s << "sheet " << o.sheet->width << " x " << o.sheet->height << '\n';
    }
    // The request is printed whether or not a screen was made from it, because options such as
    // --lpi are recorded even on runs that draw no tone.
    const ToneRequest& t = o.toneRequest;
    s << "tone asked " << t.lpi << " lpi " << t.dpi << " dpi " << t.angleDegrees << " deg "
      << t.valuePercent << " % shape " << static_cast<int>(t.shape) << " snap "
      << static_cast<int>(t.snap) << '\n';
    // The tone is an optional holding a variant, so it is dereferenced only once it is known to be
    // set. The numbers come from the request kept by the screen itself, not from toneRequest,
    // which exposes a screen made before the request was complete.
    if (const auto* dots = o.tone ? std::get_if<ToneScreen>(&*o.tone) : nullptr) {
        s << "screen made at " << dots->request().lpi << " lpi " << dots->request().dpi << " dpi\n";
    }
    if (const auto* sand = o.tone ? std::get_if<SandScreen>(&*o.tone) : nullptr) {
        s << "sand made of seed " << sand->request().seed << " grain " << sand->grain() << " at "
          << sand->request().valuePercent << " %\n";
    }
    s << "gradation " << o.gradation.fromPercent << ' ' << o.gradation.toPercent << ' '
      << o.gradation.directionDegrees << " radial " << o.gradation.radial << '\n'
      << "halftone " << o.halftone.dotGainPoints << ' ' << o.halftone.keepSolidPercent << " method "
      << static_cast<int>(o.halftone.method) << " art " << o.art.value_or(QStringLiteral("none"))
      << '\n';
    // One effect action is enough to print the tables of all three effects. A case that runs only
    // speed must therefore have the right focus and flash settings too, while a case without
    // effects need not fill them in.
    if (usesOf(o.actions).meets(kEffectUse)) {
        appendSettings(s, "focus", focusSettingTable(), o.focus);
        appendSettings(s, "speed", speedSettingTable(), o.speed);
        appendSettings(s, "flash", flashSettingTable(), o.flash);
        // These two are not numeric settings and so are not rows of the tables above.
        s << "taper " << static_cast<int>(o.speed.taper) << " fill outside " << o.flash.fillOutside
          << '\n';
    }
    for (const QString& warning : o.warnings) {
        s << warning << '\n';
    }
    s.flush();
    return text;
}

// One accepted argument list. The function is applied to a default RenderOptions, so whatever it
// leaves alone is expected to stay at its default.
struct Good {
    QStringList arguments;
    // What the arguments change from the defaults.
    std::function<void(RenderOptions&)> sets;
};

// Finds a pattern's registry entry by its command-line word. An unknown word gives null, which
// actionText would dereference, so the cases may use only registered words.
const PatternEntry* pattern(std::string_view action) {
    for (const PatternEntry& entry : patternRegistry()) {
        if (entry.action == action) {
            return &entry;
        }
    }
    return nullptr;
}

// The effects' settings at their defaults on the run's sheet, as parsing leaves them.
void effectDefaults(RenderOptions& o) {
    // The resolution must be set before this is called, since reading an empty optional is
    // undefined. Both sides are kFrame2Side, which suits the cases that give no --sheet. All three
    // effects are overwritten whole, so a case changes single settings only afterwards.
    const EffectSheet sheet{kFrame2Side, kFrame2Side, static_cast<double>(*o.dpi)};
    o.focus = focusDefaults(sheet);
    o.speed = speedDefaults(sheet);
    o.flash = flashDefaults(sheet);
}

// The screen halvo-render makes for the tone asked in expected.
void madeScreen(RenderOptions& expected) {
    // Uses toneRequest as it stands at the call, so a case sets its ruling, resolution and angle
    // first; a later change would leave the screen with the old numbers.
    expected.tone = ToneScreen::make(expected.toneRequest).value();
}

// The cases also cover spelling: shape, snap, paper and file extension are accepted in any mixture
// of upper and lower case, and a value such as -12 or -15 is taken as a number although it starts
// with a dash.
TEST(RenderOptions, GoodArgumentsGiveTheirSettings) {
    const std::vector<Good> cases = {
        {{"simple", "--frame2", "f.png"},
         [](RenderOptions& o) {
             o.actions = {pattern("simple")};
             o.frame2 = OutputFile{"f.png", io::FileKind::Png};
         }},
        {{"--size1", "3", "--size2", "7", "--spacing", "30", "--random", "5", "--seed", "-12",
          "hex", "f2-to-f1", "--f2f1-ratio", "9", "--frame1", "a.BMP"},
         [](RenderOptions& o) {
             // In the order of the fields: size1 3, size2 7, spacing 30, random 5.
             o.pattern = {3, 7, 30, 5};
             o.cornerRatio = 9;
             o.seed = -12;
             o.actions = {pattern("hex"), Transfer::Frame2ToFrame1};
             o.frame1 = OutputFile{"a.BMP", io::FileKind::Bmp};
         }},
        {{"tone", "--lpi", "85", "--value", "1.5e1", "--angle", "-15", "--shape", "Diamond",
          "--snap", "IDENTICAL", "--frame2", "t.tiff"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Tone}};
             o.frame2 = OutputFile{"t.tiff", io::FileKind::Tiff};
             o.dpi = kToneDefaultDpi;
             // The last value is --value 1.5e1, read as 15, so exponent notation is accepted; the
             // -15 before it is the angle.
             o.toneRequest = {85, kToneDefaultDpi,    -15,
                              15, SpotShape::Diamond, ToneSnap::Identical};
             madeScreen(o);
         }},
        {{"--report", "--lpcm", "10", "--dpi", "1200", "--sheet", "B4", "tone"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Tone}};
             o.report = true;
             o.dpi = 1200;
             // Pixels first, then millimetres. B4 is 257 x 364 mm, and at 1200 dpi 257 / 25.4 x
             // 1200 = 12141.7, rounded to 12142, and 364 / 25.4 x 1200 = 17196.9, rounded to
             // 17197.
             o.sheet = SheetSize{12142, 17197, 257, 364};
             // --lpcm counts lines per centimetre, so 10 becomes 10 x 2.54 = 25.4 lines per inch.
             o.toneRequest.lpi = 25.4;
             // For a run with a screen, --dpi goes both to the run and to the tone request, so
             // both are set before the screen is made.
             o.toneRequest.dpi = 1200;
             madeScreen(o);
         }},
        {{"gradation", "--from", "10", "--to", "90.5", "--direction", "0", "--frame2", "g.svg"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Gradation}};
             o.frame2 = OutputFile{"g.svg", io::FileKind::Svg};
             o.dpi = kToneDefaultDpi;
             o.gradation = {10, 90.5, 0, false};
             madeScreen(o);
         }},
        {{"gradation", "--radial", "--sheet", "a4-LANDSCAPE", "--frame2", "g.pdf", "--transparent"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Gradation}};
             o.frame2 = OutputFile{"g.pdf", io::FileKind::Pdf};
             o.dpi = kToneDefaultDpi;
             // Landscape swaps the sides of A4 to 297 x 210 mm. At the default of 600 dpi that is
             // 297 / 25.4 x 600 = 7015.7, rounded to 7016, by 4960.6, rounded to 4961.
             o.sheet = SheetSize{7016, 4961, 297, 210};
             o.transparent = true;
             o.gradation.radial = true;
             madeScreen(o);
         }},
        {{"halftone", "--art", "a.png", "--dot-gain", "12", "--keep-solid", "25", "--frame2",
          "h.png", "--tile"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Halftone}};
             o.frame2 = OutputFile{"h.png", io::FileKind::Png};
             o.dpi = kToneDefaultDpi;
             o.tile = true;
             o.halftone.dotGainPoints = 12;
             o.halftone.keepSolidPercent = 25;
             o.art = QStringLiteral("a.png");
             madeScreen(o);
         }},
        {{"gradation", "--shape", "SAND", "--grain", "3", "--seed", "7", "--report"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Gradation}};
             o.report = true;
             o.dpi = kToneDefaultDpi;
             o.toneRequest.dpi = kToneDefaultDpi;
             o.seed = 7;
             o.sandGrain = 3;
             // Sand is made from the seed and the grain in place of a ruling and an angle, so
             // madeScreen does not serve here. --value was not given, hence the setting's start
             // value.
             o.tone = SandScreen::make({7, 3, kValueSetting.start}).value();
         }},
        {{"halftone", "--art", "a.png", "--screen", "Diffusion", "--keep-solid", "5", "--report"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Halftone}};
             o.report = true;
             o.dpi = kToneDefaultDpi;
             o.halftone = {0, 5, HalftoneMethod::Diffusion, {}, {}};
             o.art = QStringLiteral("a.png");
             // A dot screen is still expected at the default request, even though diffusion
             // refuses the options that would change it.
             madeScreen(o);
         }},
        // Options that no action of the run uses are taken, and warned about, in the order
        // --help gives them.
        {{"--value", "30", "--f1f2-ratio", "2", "--lpi", "80", "--art", "x.png", "simple",
          "--frame2", "s.png"},
         [](RenderOptions& o) {
             // Neither a resolution nor a screen is expected, because a plain pattern run has no
             // use for them. The unused values are still stored, and the warnings do not follow
             // the typed order: --value came first but is warned about third.
             o.actions = {pattern("simple")};
             o.frame2 = OutputFile{"s.png", io::FileKind::Png};
             o.tileRatio = 2;
             o.toneRequest.lpi = 80;
             o.toneRequest.valuePercent = 30;
             o.art = QStringLiteral("x.png");
             o.warnings = {
                 "warning: --f1f2-ratio has no effect on this run: it is for f1-to-f2",
                 "warning: --lpi has no effect on this run: it is for tone, gradation, halftone",
                 "warning: --value has no effect on this run: it is for tone",
                 "warning: --art has no effect on this run: it is for halftone",
             };
         }},
        {{"--spacing", "20", "--seed", "5", "--from", "5", "f1-to-f2", "--frame2", "t.png"},
         [](RenderOptions& o) {
             o.actions = {Transfer::Frame1ToFrame2};
             o.frame2 = OutputFile{"t.png", io::FileKind::Png};
             o.pattern.spacing = 20;
             o.seed = 5;
             o.gradation.fromPercent = 5;
             o.warnings = {
                 "warning: --spacing has no effect on this run: it is for simple, hex, square, "
                 "slit, circle",
                 "warning: --from has no effect on this run: it is for gradation",
                 "warning: --seed has no effect on this run: it is for simple, hex, square, "
                 "slit, circle, tone, gradation, halftone, focus, speed, flash",
             };
         }},
        {{"speed", "--speed-angle", "30", "--count", "12", "--taper", "start", "--length", "40",
          "--frame2", "s.svg"},
         [](RenderOptions& o) {
             o.actions = {EffectAction{EffectKind::Speed}};
             o.frame2 = OutputFile{"s.svg", io::FileKind::Svg};
             o.dpi = kToneDefaultDpi;
             // Has to come after the resolution, which it reads, and before the lines below, which
             // it would otherwise overwrite.
             effectDefaults(o);
             o.speed.angle = 30;
             o.focus.count = o.speed.count = o.flash.count = 12;  // one option for all three
             o.speed.taper = Taper::Start;
             o.speed.length = 40;
         }},
        {{"tone", "speed", "--angle", "20", "--speed-angle", "-30", "--report"},
         [](RenderOptions& o) {
             o.actions = {ToneAction{ScreenedKind::Tone}, EffectAction{EffectKind::Speed}};
             o.report = true;
             o.dpi = kToneDefaultDpi;
             // --angle belongs to the tone and --speed-angle to the effect, so 20 and -30 must
             // land in different places when both actions share a run.
             o.toneRequest.angleDegrees = 20;
             madeScreen(o);
             effectDefaults(o);
             o.speed.angle = -30;
         }},
        {{"flash", "focus", "--dpi", "254", "--centre", "100,300px", "--inner", "20x10mm",
          "--fill-outside", "--angle", "10", "--report"},
         [](RenderOptions& o) {
             o.actions = {EffectAction{EffectKind::Flash}, EffectAction{EffectKind::Focus}};
             o.report = true;
             o.dpi = 254;
             effectDefaults(o);
             // The unit written once at the end covers both numbers. At 254 dpi there are 10
             // pixels to a millimetre, so 100,300px becomes 10 and 30 mm. The options shared by
             // both effects are set in each of them.
             o.focus.centreX = o.flash.centreX = 10;
             o.focus.centreY = o.flash.centreY = 30;
             o.focus.innerWidth = o.flash.innerWidth = 20;
             o.focus.innerHeight = o.flash.innerHeight = 10;
             o.flash.fillOutside = true;
             // The angle is stored although no action draws a screen, so madeScreen is not called
             // and the tone stays empty.
             o.toneRequest.angleDegrees = 10;
             o.warnings = {
                 "warning: --angle has no effect on this run: it is for tone, gradation, "
                 "halftone"};
         }},
    };
    for (const Good& c : cases) {
        // Adds the argument list to any failure inside this pass of the loop, which is how a
        // failing case is told from the others.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ParseOutcome outcome = parseCommandLine(QStringList{"halvo-render"} + c.arguments);
        if (const auto* error = std::get_if<UsageError>(&outcome)) {
            ADD_FAILURE() << error->message.toStdString();
            // A refused list is reported with its message and the loop goes on, so one broken case
            // does not hide the rest.
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<RenderOptions>(outcome));
        // A fresh object for each case, so nothing set by one case leaks into the next.
        RenderOptions expected;
        c.sets(expected);
        // Comparing one text rather than the fields one by one lets the failure output show the
        // lines that differ.
        EXPECT_EQ(settingsText(std::get<RenderOptions>(outcome)).toStdString(),
                  settingsText(expected).toStdString());
    }
}

struct Bad {
    QStringList arguments;
    const char* message;  // the whole line
};

// Values are checked even when no action uses them: --value 200 is refused for simple just as for
// tone, whereas a value in range would only bring a warning.
TEST(RenderOptions, BadArgumentsAreRefusedWithTheirLine) {
    // The limit on rulings is two pixels to a cell: 600 / 301 is about 1.99 and 100 / 51 about
    // 1.96, so both are refused, and 300 and 50 lpi are the highest allowed. A number followed by
    // one % gets its own hint; a lone % or a doubled one is simply not a number.
    const std::vector<Bad> cases = {
        {{"tone"},
         "no output given: the run would write no file (add --frame2 FILE, --frame1 FILE or "
         "--report)"},
        {{"simple", "--tile", "--dpi", "300"},
         "no output given: the run would write no file (add --frame2 FILE, --frame1 FILE or "
         "--report)"},
        {{"--spacng", "10", "simple"},
         "unknown option 'spacng': did you mean --spacing? (see --help)"},
        {{"--lpl", "60", "tone"}, "unknown option 'lpl': did you mean --lpi? (see --help)"},
        {{"--shapes", "round", "tone"},
         "unknown option 'shapes': did you mean --shape? (see --help)"},
        {{"-x", "simple"}, "unknown option 'x': did you mean --to? (see --help)"},
        {{"tone", "--value", "30%", "--report"}, "--value: '30%': give a number without %"},
        {{"gradation", "--to", "1e2%", "--report"}, "--to: '1e2%': give a number without %"},
        {{"tone", "--value", "%", "--report"}, "--value: '%' is not a number"},
        {{"tone", "--value", "30%%", "--report"}, "--value: '30%%' is not a number"},
        {{"tone", "--value", "200", "--report"}, "--value: 200 is out of range (0 to 100)"},
        {{"simple", "--value", "200", "--report"}, "--value: 200 is out of range (0 to 100)"},
        {{"tone", "--lpi", "301", "--report"},
         "tone: a screen of 301 lpi at 600 dpi has cells under 2 pixels wide (the highest "
         "ruling at 600 dpi is 300 lpi)"},
        {{"halftone", "--art", "a.png", "--dpi", "100", "--lpi", "51", "--report"},
         "tone: a screen of 51 lpi at 100 dpi has cells under 2 pixels wide (the highest ruling "
         "at 100 dpi is 50 lpi)"},
        {{"tone", "--shape", "oval", "--report"},
         "--shape: unknown shape 'oval' (choose from round, euclidean, square, diamond, line, "
         "cross, wave, sand)"},
        {{"tone", "--shape", "sand", "--grain", "0", "--report"},
         "--grain: 0 is out of range (1 to 4)"},
        {{"gradation", "--shape", "sand", "--grain", "5", "--report"},
         "--grain: 5 is out of range (1 to 4)"},
        {{"tone", "--shape", "sand", "--grain", "1.5", "--report"},
         "--grain: '1.5' is not a whole number"},
        {{"tone", "--grain", "2", "--report"}, "--grain: only --shape sand has a grain"},
        {{"tone", "--shape", "Sand", "--lpi", "80", "--report"},
         "--lpi: --shape sand has no ruling, angle or snap"},
        {{"gradation", "--shape", "sand", "--angle", "15", "--report"},
         "--angle: --shape sand has no ruling, angle or snap"},
        {{"tone", "--shape", "sand", "--snap", "identical", "--report"},
         "--snap: --shape sand has no ruling, angle or snap"},
        {{"halftone", "--art", "a.png", "--screen", "dots", "--report"},
         "--screen: unknown screen 'dots' (choose from threshold, diffusion)"},
        {{"halftone", "--art", "a.png", "--screen", "diffusion", "--shape", "sand", "--report"},
         "--shape: halftone --screen diffusion draws no screen to set"},
        {{"halftone", "--art", "a.png", "--screen", "diffusion", "--lpi", "80", "--report"},
         "--lpi: halftone --screen diffusion draws no screen to set"},
        {{"tone", "--shape", "wave", "--wave-length", "0.4", "--report"},
         "--wave-length: 0.4 is out of range (0.5 to 50)"},
        {{"tone", "--shape", "wave", "--wave-height", "-1", "--report"},
         "--wave-height: -1 is out of range (0 to 10)"},
        {{"tone", "--shape", "wave", "--wave-height", "1mm", "--report"},
         "--wave-height: '1mm' is not a number"},
        {{"tone", "--snap", "tight", "--report"},
         "--snap: unknown snap 'tight' (choose from exact, identical)"},
        {{"--sheet", "a9", "simple", "--report"},
         "--sheet: sheet size 'a9': unknown size: give a paper name (a3, a4, a5, b4, b5, letter, "
         "legal, tabloid, -landscape appended for landscape) or WxH in mm, in or px"},
        {{"halftone", "--art", "a.png", "--keep-solid", "26", "--report"},
         "--keep-solid: 26 is out of range (0 to 25)"},
        {{"halftone", "--art", "a.png", "--dot-gain", "-0.5", "--report"},
         "--dot-gain: -0.5 is out of range (0 to 30)"},
        {{"gradation", "--from", "-1", "--report"}, "--from: -1 is out of range (0 to 100)"},
        {{"gradation", "--direction", "361", "--report"},
         "--direction: 361 is out of range (-360 to 360)"},
        {{"tone", "--angle", "-360.5", "--report"},
         "--angle: -360.5 is out of range (-360 to 360)"},
        {{"gradation", "--direction", "10", "--radial", "--report"},
         "--direction and --radial both set the gradation's course: give one"},
        {{"halftone", "--report"}, "halftone: no --art picture given to follow"},
        {{"tone", "--lpi", "60", "--lpcm", "24", "--report"},
         "--lpi and --lpcm both give the ruling: give one"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const ParseOutcome outcome = parseCommandLine(QStringList{"halvo-render"} + c.arguments);
        const auto* error = std::get_if<UsageError>(&outcome);
        // Stops the test if the list was accepted, because the next line reads through the
        // pointer.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message.toStdString(), c.message);
    }
}

// The whole program in-process: each warning is one line on stderr before a run that goes on
// and writes its file; a refusal is the one line after the program's name.
TEST(RenderOptions, WarningsAndRefusalsReachStandardError) {
    // The folder and the picture in it are removed when this object goes out of scope.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString written = folder.filePath(QStringLiteral("s.png"));
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    EXPECT_EQ(runCommandLine(
                  {"halvo-render", "--value", "30", "--from", "5", "simple", "--frame2", written},
                  outStream, errStream),
              kExitOk);
    // The message stored by the parser has no program name; runCommandLine puts it in front of
    // each line.
    EXPECT_EQ(err.toStdString(),
              "halvo-render: warning: --value has no effect on this run: it is for tone\n"
              "halvo-render: warning: --from has no effect on this run: it is for gradation\n");
    // The run's own report goes to the other stream, so warnings do not mix with output that a
    // script may read.
    EXPECT_EQ(out, QStringLiteral("dot count: 41\n"));
    EXPECT_TRUE(QFileInfo::exists(written));

    // The same streams go on writing to these strings, so they are emptied to let the checks below
    // see the second run alone.
    out.clear();
    err.clear();
    // Here --value does belong to the action, so no warning comes before the refusal.
    EXPECT_EQ(runCommandLine({"halvo-render", "--value", "30", "tone"}, outStream, errStream),
              kExitBadInput);
    EXPECT_EQ(err.toStdString(),
              "halvo-render: no output given: the run would write no file (add --frame2 FILE, "
              "--frame1 FILE or --report)\n");
    EXPECT_EQ(out, QString());
}

// --completion lists the words of every table: each action, the shapes, papers and snaps of the
// engine and the extensions io writes.
TEST(RenderOptions, CompletionListsEveryWordOfThePrograms) {
    // The word lists come back as the text of a HelpRequest, the same outcome type as help, and
    // not as options for a run.
    const ParseOutcome outcome = parseCommandLine({"halvo-render", "--completion"});
    const auto* lists = std::get_if<HelpRequest>(&outcome);
    ASSERT_NE(lists, nullptr);
    const QStringList lines = lists->text.split(QLatin1Char('\n'));
    // The lists are told apart by line number as well as by label, so their order is fixed too.
    // value() gives an empty string past the end, so a text that is too short fails the comparison
    // instead of reading out of bounds.
    EXPECT_EQ(lines.value(0),
              "actions: simple hex square slit circle f1-to-f2 f2-to-f1 tone gradation halftone "
              "focus speed flash");
    EXPECT_TRUE(lines.value(1).startsWith("options: --help --version --size1 "));
    // --completion works but is not offered among the options it lists.
    EXPECT_FALSE(lines.value(1).contains("--completion"));
    EXPECT_TRUE(lines.value(2).startsWith("value-options: --size1 "));
    // --tile takes no value, so it belongs with the options but not with those that expect a word
    // after them.
    EXPECT_FALSE(lines.value(2).contains("--tile"));
    EXPECT_EQ(lines.value(3), "shapes: round euclidean square diamond line cross wave sand");
    EXPECT_EQ(lines.value(4),
              "sheets: a3 a4 a5 b4 b5 letter legal tabloid a3-landscape a4-landscape "
              "a5-landscape b4-landscape b5-landscape letter-landscape legal-landscape "
              "tabloid-landscape");
    EXPECT_EQ(lines.value(5), "snaps: exact identical");
    EXPECT_EQ(lines.value(6), "outputs: png bmp svg pdf tif tiff");
    EXPECT_EQ(lines.value(7), "tapers: both start end");
    EXPECT_EQ(lines.value(8), "screens: threshold diffusion");
    // The spaces at both ends make these whole words, and the run of names also pins their order.
    EXPECT_TRUE(lines.value(1).contains(" --centre --inner --count --length-jitter "));
    EXPECT_TRUE(lines.value(2).contains(" --speed-angle --speed-spacing --length "));
}

}  // namespace
}  // namespace halvo::render

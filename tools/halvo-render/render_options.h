#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "halvo/io/frame_export.h"
#include "halvo/patterns/effect_lines.h"
#include "halvo/patterns/parameters.h"
#include "halvo/patterns/pattern_registry.h"
#include "halvo/patterns/screen.h"
#include "halvo/patterns/screened_sheet.h"
#include "halvo/patterns/sheet.h"
#include "halvo/patterns/sheet_screen.h"

namespace halvo::render {

// Exit statuses: bad input is refused before any work and writes nothing; a write that fails
// after the work (the disk filled up, say) keeps any file that was there. Both exit 2.
inline constexpr int kExitOk = 0;
inline constexpr int kExitWriteFailed = 2;
inline constexpr int kExitBadInput = 2;

// The two transfer buttons.
enum class Transfer { Frame1ToFrame2, Frame2ToFrame1 };

// What a screened action shows on the tone's screen: a flat tone (`tone`), a ramp
// (`gradation`) or the --art's darkness (`halftone`).
enum class ScreenedKind { Tone, Gradation, Halftone };

// `tone`, `gradation` or `halftone`: Frame2 redrawn as a print screen from the tone options.
struct ToneAction {
    ScreenedKind kind = ScreenedKind::Tone;
    friend bool operator==(ToneAction, ToneAction) = default;
};

// The effect lines: focus lines, speed lines and the flash burst.
enum class EffectKind { Focus, Speed, Flash };

// `focus`, `speed` or `flash`: Frame2 redrawn as effect lines from the effect options.
struct EffectAction {
    EffectKind kind = EffectKind::Focus;
    friend bool operator==(EffectAction, EffectAction) = default;
};

// One step of the command line, in the order given: a pattern of the registry (a window
// button), a transfer, a tone or effect lines.
using Action = std::variant<const PatternEntry*, Transfer, ToneAction, EffectAction>;

// A set of actions, as an option names those that use it: an option that none of the run's
// actions uses is warned about.
struct ActionUses {
    std::uint16_t bits = 0;

    constexpr ActionUses operator|(ActionUses other) const {
        return {static_cast<std::uint16_t>(bits | other.bits)};
    }
    // Whether the two sets share an action.
    constexpr bool meets(ActionUses other) const { return (bits & other.bits) != 0; }
};

inline constexpr ActionUses kPatternUse{1};  // every pattern of the registry
inline constexpr ActionUses kTileAcrossUse{2};
inline constexpr ActionUses kCornerCopyUse{4};
inline constexpr ActionUses kToneUse{8};
inline constexpr ActionUses kGradationUse{16};
inline constexpr ActionUses kHalftoneUse{32};
inline constexpr ActionUses kScreenUse = kToneUse | kGradationUse | kHalftoneUse;
inline constexpr ActionUses kFocusUse{64};
inline constexpr ActionUses kSpeedUse{128};
inline constexpr ActionUses kFlashUse{256};
inline constexpr ActionUses kEffectUse = kFocusUse | kSpeedUse | kFlashUse;

// The one-action set of an action, and the set of the actions given.
ActionUses usesOf(const Action& action);
ActionUses usesOf(const std::vector<Action>& actions);

// The action names of a set, in the order --help lists the actions: "tone, gradation".
QString actionNamesOf(ActionUses uses);

// A frame to write after the actions, and the file kind its extension chose.
struct OutputFile {
    QString path;
    io::FileKind kind;
};

// Everything one run needs, already checked: values lie inside their ranges, output
// extensions are ones Halvo can write and hold transparency when asked to. File system checks
// are left to the run.
struct RenderOptions {
    PatternParameters pattern;
    std::int32_t tileRatio = kTileRatioRange.start;
    std::int32_t cornerRatio = kCornerRatioRange.start;
    std::optional<std::int64_t> seed;  // the clock's second when absent
    std::optional<QString> load;
    std::optional<OutputFile> frame1;
    std::optional<OutputFile> frame2;
    // Written into the outputs; io::kDefaultDpi when absent. A run with a screened action or effect
    // lines and no --dpi works at kToneDefaultDpi.
    std::optional<std::int32_t> dpi;
    ToneRequest toneRequest;          // the screen asked for; `tone` is it made
    bool transparent = false;         // white written transparent; no output is BMP
    bool report = false;              // print the tone label after the dot count
    std::vector<Action> actions;      // at least one
    std::optional<SheetSize> sheet;   // Frame2's size; kFrame2Side x kFrame2Side when absent
    std::optional<SheetScreen> tone;  // the screen `tone` draws; set when the actions hold one
    std::int32_t sandGrain = kSandGrainRange.start;  // --grain, for --shape sand
    bool tile = false;           // write one period of Frame2's pattern, not the whole
    GradationRequest gradation;  // the ramp `gradation` draws
    HalftoneRequest halftone;    // how `halftone` turns the art into dots
    std::optional<QString> art;  // --art: the picture `halftone` follows
    // The effect lines' settings on the run's sheet, each at its defaults unless given, and
    // checked by the engine for the effects among the actions.
    FocusSettings focus;
    SpeedSettings speed;
    FlashSettings flash;
    // One line each, without a newline, for the options given that no action of the run uses.
    QStringList warnings;
};

// --help or --version was given: the usage text or the version line to print.
struct HelpRequest {
    QString text;
};

// The command line was refused: one line naming what was wrong, without a newline.
struct UsageError {
    QString message;
};

using ParseOutcome = std::variant<RenderOptions, HelpRequest, UsageError>;

// Parses the program's arguments (arguments[0] is the program and is skipped). A bad option
// (an unknown one is answered with the nearest known one), value, action or output extension
// gives UsageError, as does a run without --frame1, --frame2 or --report, which would leave
// nothing behind; --help (or else --version) on an otherwise valid command line gives
// HelpRequest, and --completion the lists bash completion offers, one "kind: words" line each.
ParseOutcome parseCommandLine(const QStringList& arguments);

}  // namespace halvo::render

/*
 * Runs the command lines that fill pages from JSON recipes, apart from the ordinary action runs.
 * runRecipeCommandLine recognises such a line, checks it with a small parser of its own and hands
 * it to runOne or runBatch. Both go through guardedFill and fillRecipe, which read the recipe,
 * draw the page, encode it and save it, returning a reason on failure. A single run stops with
 * that reason; a batch reports it and carries on with the other pages, which are filled in
 * parallel.
 */
#include "recipe_run.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <new>
#include <variant>
#include <vector>

#include "halvo/io/file_names.h"
#include "halvo/io/file_save.h"
#include "halvo/io/frame_export.h"
#include "halvo/io/image_io.h"
#include "halvo/io/sheet_files.h"
#include "halvo/io/tone_sheet_label.h"
#include "halvo/patterns/parallel_bands.h"
#include "page_recipe.h"
#include "render_options.h"
#include "render_run.h"
#include "tone_action.h"

namespace halvo::render {
namespace {

const QString kRecipe = QStringLiteral("recipe");
const QString kRecipeBatch = QStringLiteral("recipe-batch");
const QString kFrame2 = QStringLiteral("frame2");
const QString kReport = QStringLiteral("report");
const QString kHelp = QStringLiteral("help");

// Scans the raw words before any parser sees them, starting at 1 to skip the program's name. A
// bare "--" ends the options, so a --recipe after it is an ordinary word. --recipe takes a value
// and so may be joined to it, as in --recipe=a.json; --recipe-batch takes none.
bool asksForRecipe(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--")) {
            return false;
        }
        if (a == QLatin1String("--recipe") || a.startsWith(QLatin1String("--recipe=")) ||
            a == QLatin1String("--recipe-batch")) {
            return true;
        }
    }
    return false;
}

// A flat sheet's recipe drawn as a page without fills.
Outcome<FilledPage> sheetPage(const ScreenedSheet& sheet) {
    Outcome<BitPicture> drawn = sheet.render();
    if (!drawn) {
        return Outcome<FilledPage>::failure(drawn.error());
    }
    // The empty counts mean that --report prints no fill lines for such a page.
    return FilledPage{std::move(drawn).value(), {}};
}

// Fills the recipe's page and writes it to output; with counts, the fills' counts. The reason
// when the recipe is refused or the page cannot be written.
std::optional<QString> fillRecipe(const QString& recipePath, const OutputFile& output,
                                  std::vector<FillCount>* counts) {
    // Tried before the recipe is read, so an output that cannot be written is refused without
    // spending time on drawing the page.
    if (auto reason = io::probeWritable(output.path)) {
        return reason;
    }
    auto read = readPageRecipe(recipePath);
    if (const auto* problem = std::get_if<QString>(&read)) {
        return *problem;
    }
    const auto& recipe = std::get<PageRecipe>(read);
    // The pictures are inputs that the user may have no copy of, so the output is compared with
    // each of them before anything is saved.
    for (const QString& picture : recipe.pictures) {
        if (io::sameFile(picture, output.path)) {
            return QStringLiteral("%1: writing '%2' would replace the picture it reads")
                .arg(io::shownName(recipePath), io::shownName(output.path));
        }
    }
    // A recipe is either a flat sheet or line art with fills; both give a FilledPage, so the steps
    // below are shared.
    Outcome<FilledPage> page = recipe.sheet ? sheetPage(*recipe.sheet)
                                            : fillPage(recipe.lines, recipe.closeGap, recipe.fills);
    if (!page) {
        return QStringLiteral("%1: %2").arg(io::shownName(recipePath),
                                            QString::fromStdString(page.error()));
    }
    // The page is encoded in memory before saveFiles runs, so running out of memory while encoding
    // ends the work before saving starts.
    const std::vector<io::EncodedFile> files{
        {output.path, io::encodeSheet(page.value().picture, output.kind, {recipe.dpi, false})}};
    if (auto problem = io::saveFiles(files)) {
        return problem;
    }
    // The counts are handed over only once the page is saved, so a failed run leaves the caller's
    // vector alone.
    if (counts != nullptr) {
        *counts = page.value().counts;
    }
    return std::nullopt;
}

// Turns running out of memory into an ordinary reason that names the recipe. In a batch this keeps
// one huge page from ending the others through an exception. Other exceptions pass through.
std::optional<QString> guardedFill(const QString& recipePath, const OutputFile& output,
                                   std::vector<FillCount>* counts) {
    try {
        return fillRecipe(recipePath, output, counts);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("%1: out of memory for the page").arg(io::shownName(recipePath));
    }
}

// Writes one page to --frame2. The output's kind comes from its extension and is settled before
// the recipe is opened.
int runOne(const QCommandLineParser& parser, QTextStream& out, QTextStream& err) {
    if (!parser.isSet(kFrame2)) {
        report(err, QStringLiteral("--recipe: no --frame2 file given to write the page to"));
        return kExitBadInput;
    }
    const QString path = parser.value(kFrame2);
    const std::optional<io::FileKind> kind = io::fileKindForPath(path);
    if (!kind) {
        report(err, QStringLiteral("--frame2: cannot write '%1': the extension must be .png, "
                                   ".bmp, .svg, .pdf, .tif or .tiff")
                        .arg(io::shownName(path)));
        return kExitBadInput;
    }
    std::vector<FillCount> counts;
    if (auto problem = guardedFill(parser.value(kRecipe), {path, *kind}, &counts)) {
        report(err, *problem);
        return kExitBadInput;
    }
    if (parser.isSet(kReport)) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // The share of black pixels in the fill's own area, not in the page: 2500 black of
            // 10000 gives 25 %.
            const double measured = 100.0 * static_cast<double>(counts[i].blackPixels) /
                                    static_cast<double>(counts[i].areaPixels);
            out << "fills[" << i << "]: " << counts[i].areaPixels << " px, "
                << io::oneDecimal(measured) << " % measured\n";
        }
    }
    // The stream buffers its text, so a failed write may show in status() only after the flush.
    // The page file is already saved by then; the exit status tells of the report.
    out.flush();
    return out.status() == QTextStream::Ok ? kExitOk : kExitWriteFailed;
}

// The recipes the batch names: files as given, folders' *.json files in name order.
QStringList batchRecipes(const QStringList& given) {
    // Folders are not searched below their first level. A name that is not a folder goes in as it
    // stands, whatever its extension, and duplicates are kept.
    QStringList recipes;
    for (const QString& name : given) {
        if (QFileInfo(name).isDir()) {
            const QDir folder(name);
            for (const QString& file :
                 folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
                recipes << folder.filePath(file);
            }
        } else {
            recipes << name;
        }
    }
    return recipes;
}

int runBatch(const QCommandLineParser& parser, QTextStream& err) {
    const QStringList recipes = batchRecipes(parser.positionalArguments());
    if (recipes.isEmpty()) {
        report(err, QStringLiteral("--recipe-batch: no recipes (*.json) given"));
        return kExitBadInput;
    }
    // A char for each page, not a bool: vector<bool> packs its elements into shared bits, and
    // threads writing neighbouring ones would race.
    std::vector<char> written(static_cast<std::size_t>(recipes.size()), 0);
    std::mutex counting;
    qsizetype ended = 0;
    forEachBand(recipes.size(), 1, [&](std::int64_t begin, std::int64_t end) {
        for (std::int64_t i = begin; i < end; ++i) {
            const QString& recipe = recipes[i];
            const QFileInfo info(recipe);
            // completeBaseName drops only the last extension, so page.v2.json gives page.v2.tif in
            // the same folder.
            const QString output = info.dir().filePath(info.completeBaseName() + ".tif");
            const auto problem = guardedFill(recipe, {output, io::FileKind::Tiff}, nullptr);
            written[static_cast<std::size_t>(i)] = problem ? 0 : 1;
            qsizetype place = 0;
            {
                // The lock covers just the counter, so pages are filled without waiting for one
                // another. The number is the order of finishing, not the place in the list: the
                // third page to end shows [3/5].
                const std::scoped_lock held(counting);
                place = ++ended;
            }
            const QString count = QStringLiteral("[%1/%2] ").arg(place).arg(recipes.size());
            report(err, count + (problem ? *problem
                                         : QStringLiteral("%1: %2 written")
                                               .arg(io::shownName(recipe), io::shownName(output))));
        }
    });
    // Read after forEachBand returns, when the pages have their results. One refused page is
    // enough for kExitBadInput, though the others remain written.
    return std::all_of(written.begin(), written.end(), [](char w) { return w != 0; })
               ? kExitOk
               : kExitBadInput;
}

}  // namespace

// Shared by the parser below and by the main one in render_options.cpp, so that --help,
// --completion and spelling suggestions know these options too.
void addRecipeOptions(QList<QCommandLineOption>& options) {
    options.append(
        {kRecipe,
         QStringLiteral("Fill the page of line art that the JSON recipe FILE names, its closed "
                        "areas toned as its fills say, and write it to --frame2 (one bit a "
                        "pixel); no ACTION. With --report, one line a fill: its area and tone."),
         QStringLiteral("FILE")});
    options.append(
        {kRecipeBatch, QStringLiteral("Fill every recipe FILE or folder of them (its *.json files) "
                                      "named in place of the ACTIONs, pages in parallel, each "
                                      "written beside its recipe as NAME.tif.")});
}

std::optional<int> runRecipeCommandLine(const QStringList& arguments, QTextStream& out,
                                        QTextStream& err) {
    // A request for help goes back to the caller even beside --recipe, since the full help is
    // built from the main parser.
    if (!asksForRecipe(arguments) || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h"))) {
        return std::nullopt;
    }
    QCommandLineParser parser;
    QList<QCommandLineOption> recipeOptions;
    addRecipeOptions(recipeOptions);
    parser.addOptions(recipeOptions);
    // These have empty descriptions because this parser's help is not printed; they are declared
    // so that parse() accepts them.
    parser.addOption({kFrame2, QString(), QStringLiteral("FILE")});
    parser.addOption({kReport, QString()});
    parser.addOption({{QStringLiteral("h"), kHelp}, QString()});
    if (!parser.parse(arguments)) {
        report(err, parser.errorText() + QStringLiteral(" (with --recipe or --recipe-batch)"));
        return kExitBadInput;
    }
    const bool batch = parser.isSet(kRecipeBatch);
    // Equal values mean both or neither. Neither can happen although asksForRecipe said yes: in
    // --frame2 --recipe the second word is taken as the first one's value.
    if (batch == parser.isSet(kRecipe)) {
        report(err, QStringLiteral("give one of --recipe FILE and --recipe-batch"));
        return kExitBadInput;
    }
    if (!batch && !parser.positionalArguments().isEmpty()) {
        report(err, QStringLiteral("--recipe takes no ACTION: '%1'")
                        .arg(parser.positionalArguments().first()));
        return kExitBadInput;
    }
    // A batch derives each output's name from its recipe, so one --frame2 could not serve several
    // pages.
    if (batch && (parser.isSet(kFrame2) || parser.isSet(kReport))) {
        report(err, QStringLiteral("--recipe-batch writes each page beside its recipe: no "
                                   "--frame2 or --report"));
        return kExitBadInput;
    }
    return batch ? runBatch(parser, err) : runOne(parser, out, err);
}

}  // namespace halvo::render

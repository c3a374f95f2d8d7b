#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace halvo::render {

// The options of page recipes: --recipe FILE (with --frame2) and --recipe-batch.
void addRecipeOptions(QList<QCommandLineOption>& options);

// When the arguments ask for a page recipe (--recipe or --recipe-batch), runs it and returns
// the exit status; nullopt for any other command line.
//
// --recipe FILE --frame2 OUT [--report] fills the recipe's page and writes it to OUT (any
// one-bit kind by its extension: PNG, BMP, TIFF with CCITT Group 4, PDF, SVG embedding the
// page), with --report one line a fill on out: "fills[i]: N px, M % measured". A bad recipe
// is one line on err, exit kExitBadInput, nothing written.
//
// --recipe-batch DIR|FILE... fills every recipe given (a folder gives its *.json files, in
// name order), pages in parallel, writing each beside its recipe as NAME.tif; a line on err
// for each page as it ends ("[2/5] a.json: a.tif written", or its refusal), the others
// written whatever one's fate; kExitOk only when every page was written.
std::optional<int> runRecipeCommandLine(const QStringList& arguments, QTextStream& out,
                                        QTextStream& err);

}  // namespace halvo::render

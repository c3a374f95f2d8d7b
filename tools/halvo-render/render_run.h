#pragma once

#include <QStringList>
#include <QTextStream>

#include "render_options.h"

namespace halvo::render {

// Runs checked options: makes sure every output can be written, loads --load into Frame1, runs
// the actions in order, writes the outputs and then prints "dot count: N" (0 when no pattern
// ran) to out, followed with --report by Frame2's tone label. A failure is one line on err, as
// is the note that a vector Frame2 embeds its picture for want of room for its shapes. Returns
// kExitOk, kExitBadInput (nothing written) or kExitWriteFailed.
int runRender(const RenderOptions& given, QTextStream& out, QTextStream& err);

// The whole program on its arguments (arguments[0] is the program): the usage on --help, an
// error line and kExitBadInput on a refused command line, otherwise a line on err for each
// warning and runRender's result.
int runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

// Writes "halvo-render: message" as one line on err, any line break in message escaped, and
// flushes it; safe to call from several threads sharing err (the pages of a batch).
void report(QTextStream& err, QString message);

}  // namespace halvo::render

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "render_run.h"

int main(int argc, char* argv[]) {
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return halvo::render::runCommandLine(QCoreApplication::arguments(), out, err);
}

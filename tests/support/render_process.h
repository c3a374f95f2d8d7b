#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <variant>

#include "halvo/io/image_io.h"
#include "halvo/patterns/picture.h"

// halvo-render run as a separate process, as scripts run it.
namespace halvo::testing {

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// halvo-render with the arguments, in this process's environment with `extra` added over it.
inline Finished runRender(const QStringList& arguments,
                          const QProcessEnvironment& extra = QProcessEnvironment()) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : extra.keys()) {
        environment.insert(name, extra.value(name));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HALVO_RENDER_PATH), arguments);
    const bool done = process.waitForFinished(120'000);
    EXPECT_TRUE(done && process.exitStatus() == QProcess::NormalExit) << "halvo-render crashed";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The picture in the file; an empty picture, with a failure added, when it cannot be loaded.
inline Picture loaded(const QString& path) {
    auto result = io::loadPicture(path);
    if (const auto* error = std::get_if<io::LoadError>(&result)) {
        ADD_FAILURE() << error->message.toStdString();
        return {};
    }
    return std::get<Picture>(std::move(result));
}

}  // namespace halvo::testing

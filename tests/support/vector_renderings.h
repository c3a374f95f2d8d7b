#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

#include "halvo/patterns/picture.h"

// Vector files rendered back to pixels by real renderers (rsvg-convert for SVG, pdftoppm and
// pdftocairo for PDF) and compared with the frame's own pixels.
namespace halvo::testing {

inline bool hasProgram(const QString& name) {
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Skips the calling test when a renderer is not installed.
#define HALVO_REQUIRE_PROGRAM(name)                                                    \
    do {                                                                               \
        if (!::halvo::testing::hasProgram(QStringLiteral(name))) {                     \
            GTEST_SKIP() << name << " is not installed (librsvg2-bin, poppler-utils)"; \
        }                                                                              \
    } while (false)

// Runs program to its end and reads the PNG it wrote; a null image, with a failure added, when
// it fails.
inline QImage renderedPng(const QString& program, const QStringList& arguments,
                          const QString& png) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QImage(png);
}

// The SVG rendered at dpi, alpha kept: one pixel a unit when the file was written at that dpi.
inline QImage renderSvg(const QString& svg, std::int32_t dpi) {
    const QString png = svg + QStringLiteral(".rendered.png");
    const QString d = QString::number(dpi);
    return renderedPng(QStringLiteral("rsvg-convert"),
                       {QStringLiteral("--dpi-x"), d, QStringLiteral("--dpi-y"), d,
                        QStringLiteral("-o"), png, svg},
                       png);
}

// The PDF rendered at dpi: on white paper by pdftoppm, or with alpha kept by pdftocairo.
inline QImage renderPdf(const QString& pdf, std::int32_t dpi, bool keepAlpha) {
    const QString base = pdf + QStringLiteral(".rendered");
    const QString d = QString::number(dpi);
    if (keepAlpha) {
        return renderedPng(QStringLiteral("pdftocairo"),
                           {QStringLiteral("-png"), QStringLiteral("-transp"),
                            QStringLiteral("-singlefile"), QStringLiteral("-r"), d, pdf, base},
                           base + QStringLiteral(".png"));
    }
    return renderedPng(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"), d, pdf, base},
        base + QStringLiteral(".png"));
}

// Which pixels of a rendering hold ink, black where they do and white elsewhere: those darker
// than mid-grey, or with alpha, those more than half opaque.
inline Picture inkOfRendering(const QImage& rendered, bool byAlpha) {
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    Picture ink(image.width(), image.height(), kWhite);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto row = ink.row(y);
        std::transform(line, line + image.width(), row.begin(), [&](QRgb p) {
            return (byAlpha ? qAlpha(p) >= 128 : qGray(p) < 128) ? kBlack : kWhite;
        });
    }
    return ink;
}

// The frame's ink: black where a pixel is not white.
inline Picture inkOfPicture(const Picture& picture) {
    Picture ink(picture.width(), picture.height(), kWhite);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        const auto from = picture.row(y);
        std::transform(from.begin(), from.end(), ink.row(y).begin(),
                       [](Colour c) { return c == kWhite ? kWhite : kBlack; });
    }
    return ink;
}

// True when the pixels around (x, y), itself included and cut to the picture, are not all alike.
inline bool onAnEdge(const Picture& p, std::int32_t x, std::int32_t y) {
    const Colour* pixels = p.pixels().data();
    const std::int64_t w = p.width();
    const Colour here = pixels[y * w + x];
    for (std::int64_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, p.height() - 1); ++ny) {
        for (std::int64_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, p.width() - 1); ++nx) {
            if (pixels[ny * w + nx] != here) {
                return true;
            }
        }
    }
    return false;
}

// The rendered ink equals the frame's ink at every pixel off its edges (those whose 3 x 3
// neighbourhood in the frame's ink is uniform). On failure names the count and the first.
inline ::testing::AssertionResult sameInkOffEdges(const Picture& frameInk,
                                                  const Picture& renderedInk) {
    if (frameInk.width() != renderedInk.width() || frameInk.height() != renderedInk.height()) {
        return ::testing::AssertionFailure()
               << "rendered " << renderedInk.width() << " x " << renderedInk.height()
               << ", expected " << frameInk.width() << " x " << frameInk.height();
    }
    std::int64_t wrong = 0;
    std::int64_t edge = 0;
    std::int32_t firstX = -1;
    std::int32_t firstY = -1;
    const Colour* expected = frameInk.pixels().data();
    const Colour* actual = renderedInk.pixels().data();
    for (std::int32_t y = 0; y < frameInk.height(); ++y) {
        for (std::int32_t x = 0; x < frameInk.width(); ++x) {
            const std::int64_t i = std::int64_t{y} * frameInk.width() + x;
            if (expected[i] == actual[i]) {
                continue;
            }
            if (onAnEdge(frameInk, x, y)) {
                ++edge;
            } else if (wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (wrong != 0) {
        return ::testing::AssertionFailure()
               << wrong << " pixels off the edges differ (and " << edge
               << " on edges), the first at (" << firstX << ", " << firstY << "), where the frame "
               << (expected[std::int64_t{firstY} * frameInk.width() + firstX] == kBlack
                       ? "has ink"
                       : "has none");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace halvo::testing

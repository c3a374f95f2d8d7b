/*
 * Runs a whole GIF held in memory through giflib to find out whether it decodes, and throws the
 * pixels away. gifProblem opens the file over a GifInput, tests the screen size, then has gifError
 * walk the records up to the terminator. giflib's error codes come back as plain numbers, which
 * gifReason words for the user.
 */
#include <gif_lib.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "read/checks/format_checks.h"

namespace halvo::io::checks {
namespace {

struct GifInput {
    const QByteArray* file;
    // The next byte to hand out; it never passes the file's size.
    qsizetype at;
};

int readGif(GifFileType* gif, GifByteType* into, int count) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    // Near the end this returns fewer bytes than asked, which giflib takes as a failed read.
    const qsizetype n = std::min<qsizetype>(count, input->file->size() - input->at);
    std::memcpy(into, input->file->constData() + input->at, static_cast<std::size_t>(n));
    input->at += n;
    return static_cast<int>(n);
}

QString gifReason(int error) {
    if (error == D_GIF_ERR_READ_FAILED) {
        return QCoreApplication::translate("halvo::io::Load", "the file is cut short");
    }
    if (error == D_GIF_ERR_EOF_TOO_SOON || error == D_GIF_ERR_IMAGE_DEFECT) {
        return QCoreApplication::translate("halvo::io::Load",
                                           "its image data ends before the image is complete");
    }
    const char* text = GifErrorString(error);
    return text != nullptr ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(error);
}

// Decodes every image line by line with giflib, which says when data ends early.
int gifError(GifFileType* gif) {
    std::vector<GifPixelType> line;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return gif->Error;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return 0;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                return gif->Error;
            }
            // All sub-blocks have to be read up to the null block, or the next record type would
            // be taken from the middle of the extension.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    return gif->Error;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) {
            return D_GIF_ERR_WRONG_RECORD;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            return gif->Error;
        }
        const GifImageDesc& image = gif->Image;
        if (image.Width <= 0 || image.Height <= 0) {
            return D_GIF_ERR_IMAGE_DEFECT;
        }
        // One row buffer serves every image and is overwritten line by line. Interlaced images
        // need no special care, since only the number of rows read matters.
        line.resize(static_cast<std::size_t>(image.Width));
        for (int y = 0; y < image.Height; ++y) {
            if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) {
                return gif->Error;
            }
        }
    }
}

}  // namespace

std::optional<QString> gifProblem(const QByteArray& file) {
    // giflib keeps a pointer to this, so it has to live until DGifCloseFile.
    GifInput input{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, &readGif, &error);
    if (gif == nullptr) {
        return gifReason(error);
    }
    if (auto problem = sideProblem(gif->SWidth, gif->SHeight)) {
        DGifCloseFile(gif, &error);
        return problem;
    }
    // Kept apart from error, which the close below may overwrite.
    const int failure = gifError(gif);
    DGifCloseFile(gif, &error);
    return failure == 0 ? std::nullopt : std::optional<QString>(gifReason(failure));
}

}  // namespace halvo::io::checks

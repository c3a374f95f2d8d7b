/*
 * Saves a batch of already encoded files: the first entry holding a problem instead of bytes ends
 * the save before writeFiles is called for any.
 */
#include <vector>

#include "halvo/io/bilevel_save.h"
#include "safe_save.h"

namespace halvo::io {

std::optional<QString> saveEncoded(std::span<const EncodedFile> files) {
    std::vector<FileBytes> whole;
    whole.reserve(files.size());
    for (const EncodedFile& file : files) {
        if (const auto* problem = std::get_if<QString>(&file.bytes)) {
            return cannotWrite(file.path, *problem);
        }
        whole.push_back({file.path, std::get<QByteArray>(file.bytes)});
    }
    return writeFiles(whole);
}

}  // namespace halvo::io

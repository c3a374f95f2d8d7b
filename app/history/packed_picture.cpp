#include "packed_picture.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "halvo/patterns/parallel_bands.h"

namespace halvo::app {
namespace {

// zlib's fastest level: a photograph packs to about half its size at several times the speed of
// the default level, and a picture of few colours still to a few per cent.
constexpr int kLevel = Z_BEST_SPEED;
constexpr std::int64_t kChunkBytes = std::int64_t{4} << 20;
// The part of a chunk unpacked at a time when comparing it.
constexpr std::size_t kComparedBytes = std::size_t{64} << 10;
constexpr int kWorkerThreads = 2;

using Bytes = std::vector<Bytef>;

}  // namespace

PackingWorkers::PackingWorkers() {
    pool_.setMaxThreadCount(kWorkerThreads);
    // Packing runs only where the engine and the window leave a core idle.
    pool_.setThreadPriority(QThread::IdlePriority);
}

PackingWorkers::~PackingWorkers() {
    pool_.waitForDone();
}

void PackingWorkers::beginPicture() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return packing_ < kPictures; });
    ++packing_;
}

void PackingWorkers::endPicture() {
    {
        const std::lock_guard lock(mutex_);
        --packing_;
    }
    room_.notify_all();
}

// What the workers and the picture share: the chunks, and the whole picture until they are
// packed. Chunk k holds rows [k * rowsPerChunk, (k + 1) * rowsPerChunk) one after another.
struct PackedPicture::Work {
    Work(const FrameSnapshot& whole, std::int32_t rows)
        : width(whole.picture()->width()),
          height(whole.picture()->height()),
          rowsPerChunk(rows),
          chunks(static_cast<std::size_t>((height + rows - 1) / rows)),
          held(whole),
          unpackedChunks(static_cast<std::int32_t>(chunks.size())) {}

    std::int32_t top(std::size_t chunk) const {
        return static_cast<std::int32_t>(chunk) * rowsPerChunk;
    }
    std::int32_t bottom(std::size_t chunk) const {
        return std::min(height, top(chunk) + rowsPerChunk);
    }
    std::size_t chunkBytes(std::size_t chunk) const {
        return static_cast<std::size_t>(bottom(chunk) - top(chunk)) *
               static_cast<std::size_t>(width) * sizeof(Colour);
    }
    // The bytes of chunk's rows in picture, which lie one after another.
    const Bytef* rowsOf(const Picture& picture, std::size_t chunk) const {
        return reinterpret_cast<const Bytef*>(picture.row(top(chunk)).data());
    }

    void pack(std::size_t chunk, PackingWorkers& workers);
    Picture unpacked() const;
    bool samePixels(const Picture& picture) const;

    const std::int32_t width;
    const std::int32_t height;
    const std::int32_t rowsPerChunk;
    // Each written once, by its worker, before the count of unpacked chunks goes down.
    std::vector<Bytes> chunks;
    std::mutex mutex;
    std::condition_variable packed;
    // Guarded by mutex: the whole picture, kept until every chunk is packed, and kept for good
    // when one could not be (memory ran out).
    FrameSnapshot held;
    std::int32_t unpackedChunks;
    bool failed = false;
    std::atomic<bool> abandoned{false};
};

// Packs one chunk (none once the picture is let go); the last chunk lets the whole picture go.
void PackedPicture::Work::pack(std::size_t chunk, PackingWorkers& workers) {
    FrameSnapshot whole;
    {
        const std::lock_guard lock(mutex);
        whole = held;
    }
    Bytes bytes;
    bool packedWell = true;
    if (!abandoned.load(std::memory_order_relaxed)) {
        try {
            const std::size_t raw = chunkBytes(chunk);
            bytes.resize(compressBound(static_cast<uLong>(raw)));
            auto length = static_cast<uLongf>(bytes.size());
            packedWell = compress2(bytes.data(), &length, rowsOf(*whole.picture(), chunk),
                                   static_cast<uLong>(raw), kLevel) == Z_OK;
            bytes.resize(length);
            bytes.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            packedWell = false;
        }
    }
    whole = FrameSnapshot();
    bool last = false;
    {
        const std::lock_guard lock(mutex);
        chunks[chunk] = std::move(bytes);
        failed = failed || !packedWell;
        last = --unpackedChunks == 0;
        if (last && !failed) {
            held = FrameSnapshot();
        }
    }
    if (last) {
        packed.notify_all();
        workers.endPicture();
    }
}

Picture PackedPicture::Work::unpacked() const {
    Picture picture(width, height);
    forEachBand(
        static_cast<std::int64_t>(chunks.size()), 1, [&](std::int64_t begin, std::int64_t end) {
            for (auto k = static_cast<std::size_t>(begin); k < static_cast<std::size_t>(end); ++k) {
                auto length = static_cast<uLongf>(chunkBytes(k));
                auto* rows = reinterpret_cast<Bytef*>(picture.row(top(k)).data());
                const int status = uncompress(rows, &length, chunks[k].data(),
                                              static_cast<uLong>(chunks[k].size()));
                if (status == Z_MEM_ERROR) {
                    throw std::bad_alloc();
                }
                if (status != Z_OK || length != chunkBytes(k)) {
                    throw std::runtime_error("a packed picture of the undo history is damaged");
                }
            }
        });
    return picture;
}

bool PackedPicture::Work::samePixels(const Picture& picture) const {
    Bytes part(kComparedBytes);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) {
            throw std::bad_alloc();
        }
        stream.next_in = const_cast<Bytef*>(chunks[k].data());
        stream.avail_in = static_cast<uInt>(chunks[k].size());
        const Bytef* expected = rowsOf(picture, k);
        std::size_t left = chunkBytes(k);
        bool same = true;
        while (same && left > 0) {
            stream.next_out = part.data();
            stream.avail_out = static_cast<uInt>(std::min(left, part.size()));
            const int status = inflate(&stream, Z_NO_FLUSH);
            const std::size_t made = std::min(left, part.size()) - stream.avail_out;
            same = (status == Z_OK || status == Z_STREAM_END) && made > 0 &&
                   std::memcmp(part.data(), expected, made) == 0;
            expected += made;
            left -= made;
        }
        inflateEnd(&stream);
        if (!same) {
            return false;
        }
    }
    return true;
}

PackedPicture::PackedPicture(const FrameSnapshot& picture, PackingWorkers& workers) {
    const std::int64_t rowBytes =
        std::int64_t{picture.picture()->width()} * std::int64_t{sizeof(Colour)};
    const auto rows = static_cast<std::int32_t>(std::max<std::int64_t>(
        1, std::min<std::int64_t>(kChunkBytes / std::max<std::int64_t>(rowBytes, 1),
                                  picture.picture()->height())));
    work_ = std::make_shared<Work>(picture, rows);
    // An empty picture has no chunks: it is kept as it is.
    if (work_->chunks.empty()) {
        return;
    }
    workers.beginPicture();
    for (std::size_t k = 0; k < work_->chunks.size(); ++k) {
        workers.pool_.start([work = work_, k, &workers] { work->pack(k, workers); });
    }
}

PackedPicture::~PackedPicture() {
    work_->abandoned.store(true, std::memory_order_relaxed);
}

void PackedPicture::restoreInto(Frame& frame) const {
    FrameSnapshot whole;
    {
        const std::lock_guard lock(work_->mutex);
        whole = work_->held;
    }
    if (whole.hasPicture()) {
        frame.restore(whole);
        return;
    }
    frame.replacePicture(work_->unpacked());
}

bool PackedPicture::samePixels(const Picture& picture) const {
    if (picture.width() != work_->width || picture.height() != work_->height) {
        return false;
    }
    FrameSnapshot whole;
    {
        const std::lock_guard lock(work_->mutex);
        whole = work_->held;
    }
    if (whole.hasPicture()) {
        return whole.picture() == &picture || *whole.picture() == picture;
    }
    return work_->samePixels(picture);
}

std::size_t PackedPicture::bytes() const {
    std::unique_lock lock(work_->mutex);
    work_->packed.wait(lock, [this] { return work_->unpackedChunks == 0; });
    std::size_t total = 0;
    for (const Bytes& chunk : work_->chunks) {
        total += chunk.size();
    }
    if (work_->held.hasPicture()) {
        total += static_cast<std::size_t>(work_->width) * static_cast<std::size_t>(work_->height) *
                 sizeof(Colour);
    }
    return total;
}

}  // namespace halvo::app

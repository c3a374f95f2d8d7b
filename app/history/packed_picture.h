#pragma once

#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "halvo/patterns/frame.h"

namespace halvo::app {

// The worker threads that pack pictures: two, at the idle priority, so that packing takes no
// time from the engine or the window, with at most kPictures pictures being packed at a time;
// the next one waits for room, so that few pictures are held whole while they wait.
class PackingWorkers {
  public:
    static constexpr int kPictures = 2;

    PackingWorkers();
    // Waits for the chunks already begun; those not begun are not packed.
    ~PackingWorkers();
    PackingWorkers(const PackingWorkers&) = delete;
    PackingWorkers& operator=(const PackingWorkers&) = delete;

  private:
    friend class PackedPicture;

    // Waits until fewer than kPictures are being packed, then counts one more.
    void beginPicture();
    void endPicture();

    std::mutex mutex_;
    std::condition_variable room_;
    int packing_ = 0;
    // Last, so that it ends first: its destructor waits for its chunks.
    QThreadPool pool_;
};

// A 32-bit picture held small: its rows compressed with zlib in chunks of about 4 MiB, on the
// workers. Until the last chunk is packed it also holds the picture itself, shared with the
// frame it came from (never copied), so that nothing waits for the packing; then it lets the
// picture go, and that frame changes its picture without a copy.
class PackedPicture {
  public:
    // Packs the 32-bit picture of `picture`, which must hold one; waits while the workers have
    // no room.
    PackedPicture(const FrameSnapshot& picture, PackingWorkers& workers);
    // Chunks not begun are left unpacked.
    ~PackedPicture();
    PackedPicture(const PackedPicture&) = delete;
    PackedPicture& operator=(const PackedPicture&) = delete;

    // Puts the picture into frame: the one held, shared, while packing goes on, else a fresh
    // one unpacked from the chunks (on every core).
    void restoreInto(Frame& frame) const;
    // Whether picture has the same size and pixels; unpacks no further than the first part
    // that differs.
    bool samePixels(const Picture& picture) const;
    // The bytes the packed chunks take; waits for the packing to end.
    std::size_t bytes() const;

  private:
    struct Work;

    std::shared_ptr<Work> work_;
};

}  // namespace halvo::app

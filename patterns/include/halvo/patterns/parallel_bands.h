#pragma once

#include <cstdint>
#include <functional>

namespace halvo {

// Runs work(begin, end) over [0, count) cut into bands of bandSize items (the last may be
// shorter), the bands spread over the process's workers: every core, or the number that the
// environment variable HALVO_THREADS gives (a whole number from 1). The result is the same for
// any number of workers as long as each call writes only what belongs to its own band.
// count <= 0 runs nothing; bandSize below 1 is taken as 1.
void forEachBand(std::int64_t count, std::int64_t bandSize,
                 const std::function<void(std::int64_t begin, std::int64_t end)>& work);

}  // namespace halvo

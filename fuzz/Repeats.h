// Long arrays made of a few decoded entries repeated, for the corners where
// a count nears the largest the record holds.
#pragma once

#include "host/HostRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace fuzz {

// Fills `items` past its first `decoded` entries with copies of them, in
// doubling blocks: a long array costs a few copies, not an instrumented loop.
template <class Items>
void repeatToFill(Items& items, std::size_t decoded) {
    using T = std::remove_reference_t<decltype(*items.data())>;
    for (std::size_t done = decoded; done < items.size();) {
        const std::size_t n = std::min(done, items.size() - done);
        std::memcpy(items.data() + done, items.data(), n * sizeof(T));
        done += n;
    }
}

// `pattern` (not empty) repeated to `n` segments, built without the fuzzer's
// coverage: an instrumented loop over 32,767 entries costs more than the call
// that takes them.
std::vector<PathSegment> repeatedSegments(const std::vector<PathSegment>& pattern, std::size_t n);

}  // namespace fuzz

// What the harness holds that a long run of calls must give back: live host
// blocks, arts, art sets and suites in use, counted before and after.
#pragma once

#include "Host.h"

#include <cstddef>
#include <cstdio>

struct HarnessCounts {
    std::size_t blocks;
    std::size_t arts;
    std::size_t artSets;
    int heldSuites;

    bool operator==(const HarnessCounts& o) const {
        return blocks == o.blocks && arts == o.arts && artSets == o.artSets && heldSuites == o.heldSuites;
    }
};

inline HarnessCounts harnessCountsOf(const harness::Host& host) {
    return {host.liveBlockCount(), host.document().artCount(), host.liveArtSetCount(), host.heldTotal()};
}

// Prints both counts; false, saying so, when they differ.
inline bool countsHeld(const HarnessCounts& before, const HarnessCounts& after) {
    std::printf("live blocks %zu -> %zu, arts %zu -> %zu, art sets %zu -> %zu, suites held %d -> %d\n",
                before.blocks, after.blocks, before.arts, after.arts, before.artSets, after.artSets,
                before.heldSuites, after.heldSuites);
    if (after == before) return true;
    std::printf("FAILED: the harness's counts changed\n");
    return false;
}

// WebAssembly has no 256- or 512-bit lanes: sweepIsaSupported never offers
// avx2 or avx512 there, so the entries the dispatch names for them are never
// reached. Each refuses as a broken invariant does, should that ever change.
#include "base/Failure.h"
#include "solver/RelaxationBands.h"

void relaxSweepAvx2(ValueGrid&, int32_t, bool) { require(false); }
void relaxSweepAvx512(ValueGrid&, int32_t, bool) { require(false); }
const BandKit& bandKitAvx2() {
    require(false);
    static constexpr BandKit none{};
    return none;
}
const BandKit& bandKitAvx512() { return bandKitAvx2(); }

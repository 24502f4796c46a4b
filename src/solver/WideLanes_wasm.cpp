// WebAssembly has no 256- or 512-bit lanes: sweepIsaSupported never offers
// avx2 or avx512 there, so the entries the dispatch names for them are never
// reached. Each refuses as a broken invariant does, should that ever change.
#include "base/Failure.h"
#include "solver/RelaxationBands.h"
#include "solver/ShapingCells.h"

void relaxSweepAvx2(ValueGrid&, int32_t, bool) { require(false); }
void relaxSweepAvx512(ValueGrid&, int32_t, bool) { require(false); }
const BandKit& bandKitAvx2() {
    require(false);
    static constexpr BandKit none{};
    return none;
}
const BandKit& bandKitAvx512() { return bandKitAvx2(); }
void falloffBiasCellsAvx2(int32_t*, int32_t, float, float) { require(false); }
void easeCellsAvx2(int32_t*, int32_t) { require(false); }
void easedPixelsAvx2(const int32_t*, uint8_t*, int32_t) { require(false); }
void productCellsAvx2(int32_t*, const int32_t*, int32_t) { require(false); }
void falloffBiasCellsAvx512(int32_t*, int32_t, float, float) { require(false); }
void easeCellsAvx512(int32_t*, int32_t) { require(false); }
void easedPixelsAvx512(const int32_t*, uint8_t*, int32_t) { require(false); }
void productCellsAvx512(int32_t*, const int32_t*, int32_t) { require(false); }

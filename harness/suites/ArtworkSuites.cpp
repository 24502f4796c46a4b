// "ZT Art Suite" and "ZT Path Suite": art objects and paths of the document.
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode createArt(int16_t kind, int16_t placement, ArtHandle reference, ArtHandle* art) {
    return hostCall(
        Operation::createArt,
        [&](Host& host) { return host.document().createArt(kind, placement, reference, art); }, art);
}

ResultCode removeArt(ArtHandle art) {
    return hostCall(Operation::removeArt, [&](Host& host) { return host.document().removeArt(art); });
}

ResultCode readArtBounds(ArtHandle art, GridBounds* bounds) {
    return hostCall(Operation::readArtBounds,
                    [&](Host& host) { return host.document().readArtBounds(art, bounds); });
}

ResultCode readSegmentCount(ArtHandle path, int16_t* count) {
    return hostCall(Operation::readSegmentCount,
                    [&](Host& host) { return host.document().readSegmentCount(path, count); });
}

ResultCode readSegments(ArtHandle path, int16_t first, int16_t count, PathSegment* segments) {
    return hostCall(Operation::readSegments,
                    [&](Host& host) { return host.document().readSegments(path, first, count, segments); });
}

ResultCode readClosed(ArtHandle path, int32_t* closed) {
    return hostCall(Operation::readClosed,
                    [&](Host& host) { return host.document().readClosed(path, closed); });
}

}  // namespace

const ZTArtSuite artSuiteTable = [] {
    ZTArtSuite table{};
    table.createArt = &createArt;
    table.removeArt = &removeArt;
    reserve(table.reserved3To13);
    table.readArtBounds = &readArtBounds;
    return table;
}();

const ZTPathSuite pathSuiteTable = [] {
    ZTPathSuite table{};
    table.readSegmentCount = &readSegmentCount;
    reserve(table.reserved2);
    table.readSegments = &readSegments;
    reserve(table.reserved4To6);
    table.readClosed = &readClosed;
    return table;
}();

}  // namespace harness

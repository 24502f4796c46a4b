// The artwork, path, raster and geometry suites at the versions the module
// asks for. Their operations are not served yet: the tables are offered so
// that the module can hold them, and every place is empty.
#include "Host.h"
#include "suites/Suites.h"

namespace harness {

namespace {

template <class Suite>
void provideEmpty(Host& host) {
    static const Suite table{};
    host.provideSuite(Suite::name, Suite::version, &table);
}

}  // namespace

void provideArtworkSuites(Host& host) {
    provideEmpty<ZTArtSuite>(host);
    provideEmpty<ZTArtSetSuite>(host);
    provideEmpty<ZTArtStyleSuite>(host);
    provideEmpty<ZTPathSuite>(host);
    provideEmpty<ZTPathStyleSuite>(host);
    provideEmpty<ZTRasterSuite>(host);
    provideEmpty<ZTRasterizeSuite>(host);
    provideEmpty<ZTRealMathSuite>(host);
}

}  // namespace harness

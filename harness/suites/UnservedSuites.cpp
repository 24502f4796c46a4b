// Tables the module holds but never calls: "ZT Art Style Suite" and "ZT Path
// Style Suite" have only reserved places.
#include "suites/Suites.h"

namespace harness {

const ZTArtStyleSuite artStyleSuiteTable{&reservedPlace};

const ZTPathStyleSuite pathStyleSuiteTable{&reservedPlace};

}  // namespace harness

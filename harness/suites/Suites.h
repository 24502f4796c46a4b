// The harness's tables of the host suites, one function per family.
#pragma once

#include "host/ArtSuites.h"
#include "host/BasicSuite.h"
#include "host/FrameworkSuites.h"

namespace harness {

const BasicSuite& basicSuiteTable();
const WBBlocksSuite& blocksSuiteTable();
const ZTUserSuite& userSuiteTable();

}  // namespace harness

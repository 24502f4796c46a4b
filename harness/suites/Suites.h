// The harness's tables of the host suites, one function per family.
#pragma once

#include "host/ArtSuites.h"
#include "host/BasicSuite.h"
#include "host/FrameworkSuites.h"

namespace harness {

const BasicSuite& basicSuiteTable();
const WBBlocksSuite& blocksSuiteTable();
const ZTUserSuite& userSuiteTable();
const WBSuitesSuite& suitesSuiteTable();
const WBAccessSuite& accessSuiteTable();
const WBPluginsSuite& pluginsSuiteTable();
const WBInterfaceSuite& interfaceSuiteTable();
const ZTNotifierSuite& notifierSuiteTable();
const ZTContextSuite& contextSuiteTable();
const ZTUnicodeStringSuite& unicodeStringSuiteTable();
const TUIBasicSuite& dialogSuiteTable();
const LexonHostInitSuite& hostInitSuiteTable();

class Host;
// The artwork, path, raster and geometry suites, offered at their versions.
void provideArtworkSuites(Host& host);

}  // namespace harness

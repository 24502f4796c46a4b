#include "base/HostSuites.h"

const BasicSuite* basicServices = nullptr;

const WBAccessSuite* accessSuite = nullptr;
const WBPluginsSuite* pluginsSuite = nullptr;
const ZTNotifierSuite* notifierSuite = nullptr;
const ZTContextSuite* contextSuite = nullptr;
const TUIBasicSuite* dialogSuite = nullptr;

const WBBlocksSuite* blocksSuite = nullptr;
const ZTArtSuite* artSuite = nullptr;
const ZTArtSetSuite* artSetSuite = nullptr;
const ZTArtStyleSuite* artStyleSuite = nullptr;
const ZTPathSuite* pathSuite = nullptr;
const ZTPathStyleSuite* pathStyleSuite = nullptr;
const ZTRasterSuite* rasterSuite = nullptr;
const ZTRasterizeSuite* rasterizeSuite = nullptr;
const ZTRealMathSuite* realMathSuite = nullptr;
const ZTUserSuite* userSuite = nullptr;
const ZTUnicodeStringSuite* unicodeStringSuite = nullptr;
const WBSuitesSuite* suitesSuite = nullptr;
const WBInterfaceSuite* interfaceSuite = nullptr;

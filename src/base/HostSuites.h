// Module-wide pointers to the host's suites. Every host service is called
// through one of these; each is null while its suite is not held. Only the
// shell writes them (at start-up, reload and unload).
#pragma once

#include "host/ArtSuites.h"
#include "host/BasicSuite.h"
#include "host/FrameworkSuites.h"

// Copied from every incoming message before anything else is done.
extern const BasicSuite* basicServices;

// Framework suites.
extern const WBAccessSuite* accessSuite;
extern const WBPluginsSuite* pluginsSuite;
extern const ZTNotifierSuite* notifierSuite;
extern const ZTContextSuite* contextSuite;
extern const TUIBasicSuite* dialogSuite;

// Plug-in suites.
extern const WBBlocksSuite* blocksSuite;
extern const ZTArtSuite* artSuite;
extern const ZTArtSetSuite* artSetSuite;
extern const ZTArtStyleSuite* artStyleSuite;
extern const ZTPathSuite* pathSuite;
extern const ZTPathStyleSuite* pathStyleSuite;
extern const ZTRasterSuite* rasterSuite;
extern const ZTRasterizeSuite* rasterizeSuite;
extern const ZTRealMathSuite* realMathSuite;
extern const ZTUserSuite* userSuite;
extern const ZTUnicodeStringSuite* unicodeStringSuite;
extern const WBSuitesSuite* suitesSuite;
extern const WBInterfaceSuite* interfaceSuite;

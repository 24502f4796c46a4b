// Flag lists (--flags, a scene's art.flags): a plain list replaces the default set's flags, signed
// names edit them; names with or without kSorvel, in any letter case.
#include "Flags.h"
#include "Requests.h"

#include <sorvel/SorvelSuite.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(FlagEditTest, EachFormEditsOrReplacesTheSetsFlags) {
    // The feather set's flags, as the module fills them.
    const uint16_t feather = 0x54A8;
    // The expected values are int expressions placed in a uint16_t inside braces, which C++
    // accepts only for constants that fit, so feather has to stay const with a constant
    // initialiser.
    struct Case {
        const char* list;
        uint16_t expected;
        const char* why;
    } cases[] = {
        {"kSorvelPadBounds", kSorvelPadBounds, "a plain name replaces the set's flags"},
        {"padBounds,ThreePlanes", kSorvelPadBounds | kSorvelThreePlanes, "short names, any case"},
        {"KSORVELINVERTMASK", kSorvelInvertMask, "the full name in capitals"},
        {"", 0, "an empty list leaves no flag"},
        {"-padBounds", feather & ~kSorvelPadBounds, "minus takes one away, the rest stays"},
        {"+invertOutput, -featherLow", (feather | kSorvelInvertOutput) & ~kSorvelFeatherLow,
         "signed names with spaces"},
        {"+padBounds", feather, "adding a flag the set has changes nothing"},
        {"-threePlanes", feather, "removing one it lacks changes nothing"},
        {"+padBounds,-padBounds", feather & ~kSorvelPadBounds, "the last word on a flag wins"},
        {"-padBounds,+padBounds", feather, "either way round"},
    };
    for (const Case& c : cases) {
        // The parser sees the list alone; the set comes in with appliedTo, so a signed list has to
        // be kept as a change and not as finished flags.
        EXPECT_EQ(sorvel::parseFlagEdit(c.list).appliedTo(feather), c.expected) << c.list << ": " << c.why;
    }
}

TEST(FlagEditTest, UnknownNamesAndMixedListsAreRefusedWithTheNamesKnown) {
    // In order: a misspelt name, a sign before the bare prefix, a plain name mixed with a signed
    // one, and the prefix without its k.
    for (const char* list : {"padBoundz", "+kSorvel", "padBounds,+featherLow", "sorvelPadBounds"}) {
        EXPECT_THROW(sorvel::parseFlagEdit(list), sorvel::FlagError) << list;
    }
    try {
        sorvel::parseFlagEdit("+nope");
        // Reached only when nothing was thrown; FAIL leaves the test, so the namesOfFlags check
        // below is then skipped.
        FAIL();
    } catch (const sorvel::FlagError& e) {
        // The name is quoted without its sign. The search covers just the start of the list of
        // known names, so those after the second are not checked.
        EXPECT_NE(std::string(e.what()).find("unknown flag 'nope'; expected one of kSorvelInvertMask, "
                                             "kSorvelSwapRenderOptions"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(sorvel::namesOfFlags(kSorvelPadBounds | kSorvelInvertMask), "invertMask,padBounds");
}

// The art request's flags: --flags over the scene's list, an empty --flags
// leaving no flag at all, whatever the scene says.
TEST(FlagEditTest, TheRequestTakesTheOptionOverTheScenesListAndAnEmptyOptionLeavesNone) {
    const uint16_t feather = 0x54A8;
    sorvel::Scene scene;
    scene.art.flags = std::vector<std::string>{"threePlanes"};
    // An absent option and an empty one must stay distinct: the first lets the scene's list
    // through, the second clears it.
    struct Case {
        std::optional<std::string> option;
        uint16_t expected;
        const char* why;
    } const cases[] = {
        {std::nullopt, kSorvelThreePlanes, "the scene's list replaces the set's flags"},
        {std::string(""), 0, "an empty option leaves none"},
        {std::string("-featherLow"), feather & ~kSorvelFeatherLow,
         "a signed option edits the set's, not the scene's"},
    };
    for (const Case& c : cases) {
        sorvel::CommandLineSettings settings;
        settings.flags = c.option;
        // If the signed option edited the scene's list instead, the last row would give
        // kSorvelThreePlanes, which feather lacks.
        EXPECT_EQ(sorvel::artRequest(settings, scene).flags.appliedTo(feather), c.expected) << c.why;
    }
}

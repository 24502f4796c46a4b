/*
 * Translates between flag names and a 16-bit flag word, in both directions, from one table. The
 * list parser looks every item up through the same function that serves single names, so both
 * accept the same spellings. It returns an edit, either a full replacement or bits to add and
 * remove, which the caller applies to a default set's flags later. No state is kept between calls.
 * A name the table lacks is an empty optional from the lookup and a FlagError from the parser.
 */
#include "Flags.h"

#include <sorvel/SorvelSuite.h>

#include <cctype>
#include <sstream>
#include <utility>

namespace sorvel {

namespace {

// The flag names of the public header, in bit order.
const std::pair<const char*, uint16_t> kFlags[] = {
    {"kSorvelInvertMask", kSorvelInvertMask},         {"kSorvelSwapRenderOptions", kSorvelSwapRenderOptions},
    {"kSorvelSeedFromPixels", kSorvelSeedFromPixels}, {"kSorvelPositiveWeight", kSorvelPositiveWeight},
    {"kSorvelInvertOutput", kSorvelInvertOutput},     {"kSorvelFeatherLow", kSorvelFeatherLow},
    {"kSorvelFeatherHigh", kSorvelFeatherHigh},       {"kSorvelPadBounds", kSorvelPadBounds},
    {"kSorvelThreePlanes", kSorvelThreePlanes},
};
// Has to match the length of the prefix on every name in kFlags, since names are cut at this
// offset without a look at what is there.
constexpr std::size_t kPrefixLength = 7;  // "kSorvel"

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // For blank text, substr would be given npos as its start and throw std::out_of_range.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<uint16_t> flagNamed(const std::string& name) {
    const std::string wanted = lowered(name);
    for (const auto& [header, bit] : kFlags) {
        const std::string full = lowered(header);
        // "PADBOUNDS" is lowered to "padbounds" and equals "ksorvelpadbounds" less its first 7
        // characters.
        if (wanted == full || wanted == full.substr(kPrefixLength)) return bit;
    }
    return std::nullopt;
}

std::string flagNames() {
    std::string names;
    for (const auto& flag : kFlags) names += (names.empty() ? "" : ", ") + std::string(flag.first);
    return names;
}

std::string namesOfFlags(uint16_t bits) {
    std::string names;
    for (const auto& [header, bit] : kFlags) {
        // Bits that no table entry has are passed over, so a value made only of such bits gives
        // "none".
        if (!(bits & bit)) continue;
        std::string name = std::string(header).substr(kPrefixLength);
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        names += (names.empty() ? "" : ",") + name;
    }
    return names.empty() ? "none" : names;
}

FlagEdit parseFlagEdit(const std::string& list) {
    FlagEdit edit;
    std::stringstream items(list);
    std::string item;
    int signedItems = 0, plainItems = 0;
    uint16_t plain = 0;
    while (std::getline(items, item, ',')) {
        item = trimmed(item);
        // Empty items count as neither signed nor plain, so "a,,b" reads like "a,b".
        if (item.empty()) continue;
        const char sign = item[0];
        const bool isSigned = sign == '+' || sign == '-';
        // The second trim lets "+ padBounds" through. A lone "+" leaves an empty name, which is
        // reported as unknown.
        const std::string name = trimmed(isSigned ? item.substr(1) : item);
        const auto bit = flagNamed(name);
        if (!bit) {
            throw FlagError("unknown flag '" + name + "'; expected one of " + flagNames() +
                            " (without kSorvel too, in any letter case)");
        }
        if (!isSigned) {
            ++plainItems;
            plain |= *bit;
        } else if (sign == '+') {
            ++signedItems;
            edit.added |= *bit;
            // The last sign for a flag wins. appliedTo removes after it adds, so without this line
            // "-padBounds,+padBounds" would end with the flag off.
            edit.removed &= static_cast<uint16_t>(~*bit);
        } else {
            ++signedItems;
            edit.removed |= *bit;
            edit.added &= static_cast<uint16_t>(~*bit);
        }
    }
    if (signedItems > 0 && plainItems > 0) {
        throw FlagError("'" + list +
                        "' mixes names with and without a sign; give +name and -name "
                        "to change the set's flags, or names alone to replace them");
    }
    // An empty list arrives with plain at 0 and so clears all flags. A signed list leaves the
    // replacement unset, which keeps the preset's flags as the base.
    if (signedItems == 0) edit.replacement = plain;
    return edit;
}

}  // namespace sorvel

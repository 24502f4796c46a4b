// The art pipeline's flags on the command line: a list of names that replaces
// the default set's flags, or signed names (+name, -name) that add to and
// take from them. A name is the public header's (kSorvelPadBounds) or the
// same without its prefix (padBounds), in any letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace sorvel {

// A list the tool cannot read: the message names the item and the names known.
class FlagError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FlagEdit {
    std::optional<uint16_t> replacement;  // an unsigned list: these flags alone
    uint16_t added = 0;
    uint16_t removed = 0;

    // The flags a default set's `preset` become.
    uint16_t appliedTo(uint16_t preset) const {
        return static_cast<uint16_t>(((replacement ? *replacement : preset) | added) & ~removed);
    }
};

// A flag's bit from its name; nullopt for an unknown name.
std::optional<uint16_t> flagNamed(const std::string& name);
// Comma-separated items, all signed or none signed; an empty list replaces
// the flags with none. Throws FlagError.
FlagEdit parseFlagEdit(const std::string& list);
// "kSorvelInvertMask, kSorvelSwapRenderOptions, ..." in bit order.
std::string flagNames();
// The names of the bits set, "padBounds,featherLow", for messages.
std::string namesOfFlags(uint16_t bits);

}  // namespace sorvel

// "ZT Unicode String Suite": host strings made from bytes, kept as text so
// that an alert can be captured as what it says.
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode makeUnicodeString(HostUnicodeStringRef* string, const char* bytes, std::size_t count, int32_t) {
    return hostCall(
        Operation::makeUnicodeString,
        [&](Host& host) { return host.makeUnicodeString(string, bytes, count); }, string);
}

ResultCode disposeUnicodeString(HostUnicodeStringRef* string) {
    return hostCall(Operation::disposeUnicodeString,
                    [&](Host& host) { return host.disposeUnicodeString(string); });
}

}  // namespace

const ZTUnicodeStringSuite unicodeStringSuiteTable = [] {
    ZTUnicodeStringSuite table{};
    table.makeUnicodeString = &makeUnicodeString;
    reserve(table.reserved2To3);
    table.disposeUnicodeString = &disposeUnicodeString;
    return table;
}();

}  // namespace harness

// "ZT Unicode String Suite": host strings made from bytes, kept as text so
// that an alert can be captured as what it says.
#include "Host.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode makeUnicodeString(HostUnicodeStringRef* string, const char* bytes, std::size_t count,
                             int32_t) {
    if (ResultCode fault = Host::current().enter("makeUnicodeString")) {
        if (string) *string = nullptr;
        return fault;
    }
    if (!string) return kUnknownReference;
    *string = static_cast<HostUnicodeStringRef>(Host::current().makeUnicodeString(bytes, count));
    return 0;
}

ResultCode disposeUnicodeString(HostUnicodeStringRef* string) {
    if (ResultCode fault = Host::current().enter("disposeUnicodeString")) return fault;
    if (!string) return kUnknownReference;
    ResultCode result = Host::current().disposeUnicodeString(*string);
    *string = nullptr;
    return result;
}

ZTUnicodeStringSuite makeTable() {
    ZTUnicodeStringSuite table{};
    table.makeUnicodeString = &makeUnicodeString;
    table.disposeUnicodeString = &disposeUnicodeString;
    return table;
}

}  // namespace

const ZTUnicodeStringSuite& unicodeStringSuiteTable() {
    static const ZTUnicodeStringSuite table = makeTable();
    return table;
}

}  // namespace harness

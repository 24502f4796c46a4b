// "TUI Basic Suite" (string lists and the about box) and "Lexon Host Init
// Suite" (the source of the host's own string lists).
#include "HostCall.h"
#include "suites/Suites.h"

namespace harness {

namespace {

ResultCode lookupIndexedString(HostStringSource source, int32_t listId, int32_t index, char* buffer,
                               int32_t size) {
    return hostCall(Operation::lookupIndexedString, [&](Host& host) {
        return host.lookupIndexedString(source, listId, index, buffer, size);
    });
}

ResultCode showAboutBox(PluginHandle plugin, const char* first, const char* second) {
    return hostCall(Operation::showAboutBox,
                    [&](Host& host) { return host.showAboutBox(plugin, first, second); });
}

// A planned fault answers no source.
HostStringSource hostStringSource() {
    return hostCallValue(Operation::hostStringSource, HostStringSource{nullptr},
                         [](Host& host) { return host.hostStringSource(); });
}

}  // namespace

const TUIBasicSuite dialogSuiteTable = [] {
    TUIBasicSuite table{};
    table.lookupIndexedString = &lookupIndexedString;
    reserve(table.reserved2To20);
    table.showAboutBox = &showAboutBox;
    return table;
}();

const LexonHostInitSuite hostInitSuiteTable{&hostStringSource};

}  // namespace harness

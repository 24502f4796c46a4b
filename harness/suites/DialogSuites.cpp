// "TUI Basic Suite" (string lists and the about box) and "Lexon Host Init
// Suite" (the source of the host's own string lists).
#include "Host.h"
#include "suites/Suites.h"

#include <cstring>

namespace harness {

namespace {

ResultCode lookupIndexedString(HostStringSource source, int32_t listId, int32_t index,
                               char* buffer, int32_t size) {
    if (ResultCode fault = Host::current().enter("lookupIndexedString")) return fault;
    if (!buffer || size <= 0) return kNoStringEntry;
    std::string text;
    if (!Host::current().lookupString(source, listId, index, text)) {
        buffer[0] = '\0';
        return kNoStringEntry;
    }
    std::size_t length = text.size() < static_cast<std::size_t>(size) ? text.size()
                                                                       : static_cast<std::size_t>(size) - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

ResultCode showAboutBox(PluginHandle plugin, const char* first, const char* second) {
    if (ResultCode fault = Host::current().enter("showAboutBox")) return fault;
    Host::current().recordAboutBox({plugin, first ? first : "", second ? second : ""});
    return 0;
}

HostStringSource hostStringSource() {
    if (Host::current().enter("hostStringSource") != 0) return nullptr;  // a planned fault: no source
    return Host::current().hostStringSource();
}

TUIBasicSuite makeDialogTable() {
    TUIBasicSuite table{};
    table.lookupIndexedString = &lookupIndexedString;
    table.showAboutBox = &showAboutBox;
    return table;
}

}  // namespace

const TUIBasicSuite& dialogSuiteTable() {
    static const TUIBasicSuite table = makeDialogTable();
    return table;
}

const LexonHostInitSuite& hostInitSuiteTable() {
    static const LexonHostInitSuite table{&hostStringSource};
    return table;
}

}  // namespace harness

// The Windows module file itself: its plug-in property list and its strings.
#include "ModuleFixture.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The property list as the host reads it, built from its parts.
class PropertyList {
public:
    PropertyList& u16(uint16_t value) { return bytes(&value, 2); }
    PropertyList& u32(uint32_t value) { return bytes(&value, 4); }
    // Four-character codes are 32-bit values, first character most significant.
    PropertyList& code(const char (&text)[5]) {
        return u32(static_cast<uint32_t>(text[0]) << 24 | static_cast<uint32_t>(text[1]) << 16 |
                   static_cast<uint32_t>(text[2]) << 8 | static_cast<uint32_t>(text[3]));
    }
    PropertyList& text(const std::string& value, std::size_t paddedSize) {
        std::string padded = value;
        padded.resize(paddedSize, '\0');
        return bytes(padded.data(), padded.size());
    }
    PropertyList& header(const char (&key)[5], uint32_t length) {
        return code("KSTR").code(key).u32(0).u32(length);
    }
    const std::vector<unsigned char>& data() const { return data_; }

private:
    PropertyList& bytes(const void* from, std::size_t count) {
        auto* p = static_cast<const unsigned char*>(from);
        data_.insert(data_.end(), p, p + count);
        return *this;
    }
    std::vector<unsigned char> data_;
};

std::vector<unsigned char> expectedPropertyList() {
    PropertyList list;
    list.u16(1).u32(0).u32(6);
    list.header("kind", 4).code("WBEA");
    list.header("ivrs", 4).u32(2);
    list.header("AcpM", 4).u32(4);
    list.header("wx86", 8).text("main", 8);
    list.header("pinm", 16).text("KestorySorvel", 16);
    // The length field holds the entry length, 8 less than the data that follows.
    list.header("expt", 20).u32(1).u32(20).text("ZT Sorvel Suite", 16).u32(1);
    return list.data();
}

std::string modulePath() { return harness::executableFolder() + "Sorvel.ztp"; }

}  // namespace

TEST(ModuleFileTest, CarriesThePropertyListByteForByte) {
    HMODULE file = LoadLibraryExA(modulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(file, nullptr);
    HRSRC resource =
        FindResourceExA(file, "DSCR", MAKEINTRESOURCEA(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(resource, nullptr);
    DWORD size = SizeofResource(file, resource);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(file, resource)));
    ASSERT_NE(bytes, nullptr);
    std::vector<unsigned char> actual(bytes, bytes + size);
    EXPECT_EQ(size, 170u);
    EXPECT_EQ(actual, expectedPropertyList());
    FreeLibrary(file);
}

TEST_F(ModuleTest, AboutShowsTheModulesOwnStrings) {
    ASSERT_EQ(module.send("WB Interface", "Startup"), 0);
    EXPECT_EQ(module.send("WB Interface", "About"), 0);
    ASSERT_EQ(host.aboutBoxes().size(), 1u);
    EXPECT_EQ(host.aboutBoxes()[0].first, "$$$/SorvelSuite/Str/16601=Sorvel Suite");
    EXPECT_EQ(host.aboutBoxes()[0].second.rfind("$$$/SorvelSuite/Str/16602=", 0), 0u);
    EXPECT_GT(host.aboutBoxes()[0].second.size(), std::string("$$$/SorvelSuite/Str/16602=").size());
    EXPECT_EQ(module.moduleString(16050 + 1), "") << "the module has no error-message list";
}

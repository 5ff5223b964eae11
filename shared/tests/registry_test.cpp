// mdlRegistry against Wine's real registry (a private prefix per test run).
#include "mdlRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace mdlRegistry;

const std::string kKey = "Software\\ToolkitRegistryTest";

class Registry : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey.c_str()); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey.c_str()); }

    static void SetRaw(const std::string& name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey.c_str(), &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static bool ValueExists(const std::string& name) {
        return RegGetValueA(HKEY_CURRENT_USER, kKey.c_str(), name.c_str(), RRF_RT_ANY, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
    }
};

TEST_F(Registry, ReadsGiveErrorForMissingKeyOrValue) {
    EXPECT_TRUE(IsError(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "x")));
    EXPECT_EQ(LastRegistryResult(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(IsError(ReadRegistryString(HKEY_CURRENT_USER, kKey, "x")));
    ASSERT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, kKey, "present", 7), ERROR_SUCCESS);
    EXPECT_TRUE(IsError(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "missing")));
    EXPECT_TRUE(IsError(ReadRegistryString(HKEY_CURRENT_USER, kKey, "missing")));
}

TEST_F(Registry, DwordRoundTripsAndShortDataCarriesNoOldBytes) {
    ASSERT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, kKey, "big", 0xAABBCCDD), ERROR_SUCCESS);
    EXPECT_EQ(std::get<std::int32_t>(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "big")),
              static_cast<std::int32_t>(0xAABBCCDD));
    const unsigned char twoBytes[] = {0x34, 0x12};
    SetRaw("short", REG_BINARY, twoBytes, 2);
    // The read just before left 0xAABB in the high bytes; none of it may show here.
    EXPECT_EQ(std::get<std::int32_t>(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "short")), 0x1234);
    const unsigned char eightBytes[8] = {};
    SetRaw("long", REG_BINARY, eightBytes, 8);
    EXPECT_TRUE(IsError(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "long")));
}

TEST_F(Registry, StringReadCases) {
    struct Case {
        const char* name;
        std::string stored;
        std::string expected; // "Error" when the read must fail
    } cases[] = {
        {"fits", std::string(254, 'a'), std::string(254, 'a')},
        {"too long", std::string(255, 'b'), "Error"},
        {"blanks", "  both ends  ", "both ends  "},
        {"", "the default value", "the default value"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, c.name, c.stored), ERROR_SUCCESS);
    }
    for (const Case& c : cases) {
        const ReadResult read = ReadRegistryString(HKEY_CURRENT_USER, kKey, c.name);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
        EXPECT_EQ(std::get<std::string>(read), c.expected) << "value '" << c.name << "'";
    }
}

TEST_F(Registry, WritesCreateMissingKeys) {
    for (const std::string& path : {kKey + "\\a\\b", kKey + "\\c\\"}) {
        EXPECT_EQ(WriteRegistryString(HKEY_CURRENT_USER, path, "s", "text"), ERROR_SUCCESS) << path;
        EXPECT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, path, "d", 5), ERROR_SUCCESS) << path;
        EXPECT_EQ(std::get<std::string>(ReadRegistryString(HKEY_CURRENT_USER, path, "s")), "text");
        EXPECT_EQ(std::get<std::int32_t>(ReadRegistryDword(HKEY_CURRENT_USER, path, "d")), 5);
    }
}

TEST_F(Registry, DeleteValue) {
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "keep", "1"), ERROR_SUCCESS);
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "drop", "2"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, "drop"), ERROR_SUCCESS);
    EXPECT_FALSE(ValueExists("drop"));
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, "drop"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ValueExists("keep"));
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey + "\\missing", "keep"),
              ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OpenCountEnumerateAndQuery) {
    EXPECT_FALSE(OpenRegistryKey(HKEY_CURRENT_USER, kKey + "\\missing"));
    EXPECT_EQ(CountRegistryEntries(nullptr, Values), 0u);
    EXPECT_EQ(EnumRegistryValue(nullptr, 0), "");

    const std::string longName(300, 'n');
    const std::string longCommand = "C:\\x.exe " + std::string(2000, 'y');
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "one", "  C:\\one.exe"), ERROR_SUCCESS);
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, longName, longCommand), ERROR_SUCCESS);
    ASSERT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, kKey, "dword", 0x00434241), ERROR_SUCCESS);
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey + "\\sub", "v", "x"), ERROR_SUCCESS);

    win::UniqueKey key = OpenRegistryKey(HKEY_CURRENT_USER, kKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(CountRegistryEntries(key.Get(), Values), 3u);
    EXPECT_EQ(CountRegistryEntries(key.Get(), Subkeys), 1u);
    EXPECT_EQ(CountRegistryEntries(key.Get(), 2), 0u);

    std::set<std::string> names;
    for (std::uint32_t i = 0; i < 3; ++i) {
        names.insert(EnumRegistryValue(key.Get(), i));
    }
    EXPECT_EQ(names, (std::set<std::string>{"one", longName, "dword"}));
    EXPECT_EQ(EnumRegistryValue(key.Get(), 3), "");

    EXPECT_EQ(QueryRegistryString(key.Get(), "one"), "C:\\one.exe");
    EXPECT_EQ(QueryRegistryString(key.Get(), longName), longCommand) << "shown whole";
    EXPECT_EQ(QueryRegistryString(key.Get(), "dword"), "ABC") << "bytes up to the first zero";
    EXPECT_EQ(QueryRegistryString(key.Get(), "missing"), "");
}

} // namespace

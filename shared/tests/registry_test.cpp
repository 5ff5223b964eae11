// mdlRegistry against Wine's real registry (a private prefix per test run).
#include "mdlRegistry.h"
#include "win/Process.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace mdlRegistry;

// Every value in these tests lives under this one key below HKEY_CURRENT_USER.
const std::string kKey = "Software\\ToolkitRegistryTest";

class Registry : public ::testing::Test {
protected:
    // Deleting the tree before and after gives each test an empty key, even after a run that
    // crashed; an absent tree just makes the call fail.
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey.c_str()); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kKey.c_str()); }

    // SetRaw writes any type and size directly, bypassing mdlRegistry, to create data that its
    // writers do not produce.
    static void SetRaw(const std::string& name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, kKey.c_str(), &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // RRF_RT_ANY with no buffers only asks whether the value exists.
    static bool ValueExists(const std::string& name) {
        return RegGetValueA(HKEY_CURRENT_USER, kKey.c_str(), name.c_str(), RRF_RT_ANY, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
    }
};

TEST_F(Registry, ReadsGiveErrorForMissingKeyOrValue) {
    EXPECT_TRUE(IsError(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "x")));
    // LastRegistryResult gives the status of the most recent API call, here that of the missing
    // key.
    EXPECT_EQ(LastRegistryResult(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(IsError(ReadRegistryString(HKEY_CURRENT_USER, kKey, "x")));
    ASSERT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, kKey, "present", 7), ERROR_SUCCESS);
    // A present key with a missing value also reads as an error.
    EXPECT_TRUE(IsError(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "missing")));
    EXPECT_TRUE(IsError(ReadRegistryString(HKEY_CURRENT_USER, kKey, "missing")));
}

TEST_F(Registry, DwordRoundTripsAndShortDataCarriesNoOldBytes) {
    // 0xAABBCCDD is above the int32 maximum, so it comes back as the negative number with the same
    // bits.
    ASSERT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, kKey, "big", 0xAABBCCDD), ERROR_SUCCESS);
    EXPECT_EQ(std::get<std::int32_t>(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "big")),
              static_cast<std::int32_t>(0xAABBCCDD));
    const unsigned char twoBytes[] = {0x34, 0x12};
    // A two-byte REG_BINARY value, shorter than a DWORD.
    SetRaw("short", REG_BINARY, twoBytes, 2);
    // The read just before left 0xAABB in the high bytes; none of it may show here.
    EXPECT_EQ(std::get<std::int32_t>(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "short")), 0x1234);
    // Eight bytes are more than a DWORD holds, so the read fails.
    const unsigned char eightBytes[8] = {};
    SetRaw("long", REG_BINARY, eightBytes, 8);
    EXPECT_TRUE(IsError(ReadRegistryDword(HKEY_CURRENT_USER, kKey, "long")));
}

TEST_F(Registry, StringReadCases) {
    // The limit lies between 254 and 255 characters; leading blanks are dropped and trailing ones
    // kept; the empty name reads the key's default value; an empty string reads back as empty, not
    // as an error.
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
        // Every value is written before any is read, so each read has the others present beside
        // it.
        ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, c.name, c.stored), ERROR_SUCCESS);
    }
    for (const Case& c : cases) {
        const ReadResult read = ReadRegistryString(HKEY_CURRENT_USER, kKey, c.name);
        // Even a failed string read holds a string, which is compared against "Error".
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
        EXPECT_EQ(std::get<std::string>(read), c.expected) << "value '" << c.name << "'";
    }
}

TEST_F(Registry, WritesCreateMissingKeys) {
    // Both missing intermediate keys and a trailing backslash are handled.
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
    // A second delete of the same value gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, "drop"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ValueExists("keep"));
    // A missing key gives ERROR_INVALID_HANDLE rather than ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey + "\\missing", "keep"),
              ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OpenCountEnumerateAndQuery) {
    EXPECT_FALSE(OpenRegistryKey(HKEY_CURRENT_USER, kKey + "\\missing"));
    // A null key counts no entries and enumerates an empty name.
    EXPECT_EQ(CountRegistryEntries(nullptr, Values), 0u);
    EXPECT_EQ(EnumRegistryValue(nullptr, 0), "");

    // The 300-character name and the command of over 2000 characters both must come back whole.
    const std::string longName(300, 'n');
    const std::string longCommand = "C:\\x.exe " + std::string(2000, 'y');
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, "one", "  C:\\one.exe"), ERROR_SUCCESS);
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey, longName, longCommand), ERROR_SUCCESS);
    // Stored little-endian, 0x00434241 is the bytes 41 42 43 00, which read as text as "ABC".
    ASSERT_EQ(WriteRegistryDword(HKEY_CURRENT_USER, kKey, "dword", 0x00434241), ERROR_SUCCESS);
    // The subkey counts as a subkey, not as a value.
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, kKey + "\\sub", "v", "x"), ERROR_SUCCESS);

    win::UniqueKey key = OpenRegistryKey(HKEY_CURRENT_USER, kKey);
    ASSERT_TRUE(key);
    EXPECT_EQ(CountRegistryEntries(key.Get(), Values), 3u);
    EXPECT_EQ(CountRegistryEntries(key.Get(), Subkeys), 1u);
    // A kind that is neither Values (0) nor Subkeys (1) counts nothing.
    EXPECT_EQ(CountRegistryEntries(key.Get(), 2), 0u);

    std::set<std::string> names;
    // Enumeration order is not fixed, so the names are compared as a set.
    for (std::uint32_t i = 0; i < 3; ++i) {
        names.insert(EnumRegistryValue(key.Get(), i));
    }
    EXPECT_EQ(names, (std::set<std::string>{"one", longName, "dword"}));
    // An index past the last value gives an empty name.
    EXPECT_EQ(EnumRegistryValue(key.Get(), 3), "");

    // The leading blanks of "  C:\one.exe" are dropped.
    EXPECT_EQ(QueryRegistryString(key.Get(), "one"), "C:\\one.exe");
    EXPECT_EQ(QueryRegistryString(key.Get(), longName), longCommand) << "shown whole";
    EXPECT_EQ(QueryRegistryString(key.Get(), "dword"), "ABC") << "bytes up to the first zero";
    EXPECT_EQ(QueryRegistryString(key.Get(), "missing"), "");
}

// The data of a string value: its UTF-16 and the terminating NUL.
std::string Utf16(const std::wstring& text) {
    // The size counts the NUL: L"ab" gives (2 + 1) * 2 = 6 bytes.
    return {reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)};
}

// The wide forms: names and data that the code page cannot hold come back exactly.
TEST_F(Registry, WideFormsKeepNamesAndDataExactly) {
    using namespace std::string_literals;
    const std::wstring greek = L"Ελλάδα";
    // The lookalike is a real, separate value whose name is as many question marks as the Greek
    // name has letters.
    const std::wstring lookalike(greek.size(), L'?'); // the name through the code page
    struct Case {
        std::wstring name;
        DWORD type;
        std::string data;
        std::wstring text; // as the list shows it
    };
    // The text shown stops at the first NUL: a multi-string shows its first string, and the binary
    // " A\0B" shows "A" after dropping its leading blank; a REG_SZ with no bytes at all shows
    // empty.
    const Case cases[] = {
        {L"  blanks", REG_SZ, Utf16(L"  C:\\one.exe "), L"C:\\one.exe "},
        {greek, REG_SZ, Utf16(L"C:\\Ελλάδα\\a.exe"), L"C:\\Ελλάδα\\a.exe"},
        {lookalike, REG_SZ, Utf16(L"C:\\q.exe"), L"C:\\q.exe"},
        {L"expand", REG_EXPAND_SZ, Utf16(L"%SystemRoot%\\x.exe"), L"%SystemRoot%\\x.exe"},
        {L"multi", REG_MULTI_SZ, Utf16(L"first\0second\0"s), L"first"},
        {L"dword", REG_DWORD, "ABC\0"s, L"ABC"},
        {L"binary", REG_BINARY, " A\0B"s, L"A"},
        {L"empty", REG_SZ, "", L""},
    };
    // The written data and the expected read are built the same way, so they compare byte for
    // byte, NULs included.
    const auto valueOf = [](const Case& c) {
        return RegistryValue{c.type, std::vector<BYTE>(c.data.begin(), c.data.end())};
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WriteRegistryValue(HKEY_CURRENT_USER, kKey, c.name, valueOf(c)), ERROR_SUCCESS);
    }
    win::UniqueKey key = OpenRegistryKey(HKEY_CURRENT_USER, kKey);
    ASSERT_TRUE(key);
    std::set<std::wstring> names;
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        names.insert(EnumRegistryValueName(key.Get(), i).value_or(L"<none>"));
    }
    // An index equal to the number of values gives no name.
    EXPECT_EQ(EnumRegistryValueName(key.Get(), std::size(cases)), std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(win::Narrow(c.name));
        EXPECT_EQ(names.count(c.name), 1u);
        const std::optional<RegistryValue> read = QueryRegistryValue(key.Get(), c.name);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->type, c.type);
        // The data must be exact, including terminating NULs.
        EXPECT_EQ(read->data, valueOf(c).data);
        EXPECT_EQ(RegistryValueText(*read), c.text);
    }
    EXPECT_EQ(QueryRegistryValue(key.Get(), L"missing"), std::nullopt);

    // Deleting the Greek name leaves the value really named with question marks.
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, greek), ERROR_SUCCESS);
    // After the delete, only the Greek name is gone.
    EXPECT_EQ(QueryRegistryValue(key.Get(), greek), std::nullopt);
    EXPECT_TRUE(QueryRegistryValue(key.Get(), lookalike).has_value());
    // A second delete of the Greek name finds nothing.
    EXPECT_EQ(DeleteRegistryValue(HKEY_CURRENT_USER, kKey, greek), ERROR_FILE_NOT_FOUND);
}

} // namespace

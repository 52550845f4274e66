// The settings store in place of the registry: the Windows results the launcher
// relies on, and the file it keeps them in.
#include "host/win_registry.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the registry replacement through its host_reg calls, by result codes, by the values that
// come back and by the text of the store file. Each test gets its own temporary directory, with
// SetUp pointing the store at a file in it. The store path and the open keys belong to the host
// and not to this fixture, so the keys are closed before and after each test. Some tests also pass
// text straight to host_reg_parse_store, to see what a reader makes of the file itself.
struct Store : ::testing::Test {
    tvtest::TempDir dir;
    void SetUp() override {
        host_reg_close_all();
        // The directories config and tarnvale are not created here; the first write has to make
        // them.
        host_reg_set_store(dir.file("config/tarnvale/registry"));
    }
    void TearDown() override { host_reg_close_all(); }
    int32_t set_sz(HostRegKey k, const char* name, const std::string& text) {
        // The size of an SZ value counts its closing zero, so the zero is added to the bytes: C:\X
        // is stored as 5.
        std::string bytes = text + '\0';
        return host_reg_set_value(k, name, HOST_REG_SZ, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  uint32_t(bytes.size()));
    }
};

TEST_F(Store, AnAbsentKeyFailsToOpenAndCreateMakesItWithItsParents) {
    HostRegKey k = 0;
    EXPECT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_SUCCESS);
    EXPECT_EQ(host_reg_close_key(k), HOST_ERROR_SUCCESS);
    // A handle is good for one close; the second must be reported rather than ignored.
    EXPECT_EQ(host_reg_close_key(k), HOST_ERROR_INVALID_HANDLE);
    // The single create call made all three levels. The middle path is spelled in another case on
    // purpose, since key names match without regard to case.
    for (const char* path : {"Software", "SOFTWARE\\ferrowyn", "Software\\Ferrowyn\\Tarnvale"}) {
        EXPECT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, path, &k), HOST_ERROR_SUCCESS) << path;
        host_reg_close_key(k);
    }
}

TEST_F(Store, AValueComesBackWithItsTypeAndByteCount) {
    HostRegKey k = 0;
    ASSERT_EQ(host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_SUCCESS);
    ASSERT_EQ(set_sz(k, "dir", "C:\\GAMES\\TARNV"), HOST_ERROR_SUCCESS);
    uint8_t data[64];
    uint32_t size = sizeof data, type = 0;
    // Set as dir and asked for as DIR: value names ignore case too.
    ASSERT_EQ(host_reg_query_value(k, "DIR", &type, data, &size), HOST_ERROR_SUCCESS);
    EXPECT_EQ(type, HOST_REG_SZ);
    EXPECT_EQ(size, 15u); // 14 characters and the zero
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "C:\\GAMES\\TARNV");
    // Too little room: "more data" and the size it needs.
    size = 4;
    EXPECT_EQ(host_reg_query_value(k, "dir", &type, data, &size), HOST_ERROR_MORE_DATA);
    EXPECT_EQ(size, 15u);
    // The size is the room on the way in and the byte count on the way out, so it has to be set
    // again before each query.
    size = sizeof data;
    EXPECT_EQ(host_reg_query_value(k, "other", &type, data, &size), HOST_ERROR_FILE_NOT_FOUND);
    uint32_t dword = 7;
    // Setting an existing name replaces type and data together: the 15 bytes of text give way to 4
    // bytes of number.
    ASSERT_EQ(host_reg_set_value(k, "dir", HOST_REG_DWORD, reinterpret_cast<uint8_t*>(&dword), 4),
              HOST_ERROR_SUCCESS);
    size = sizeof data;
    ASSERT_EQ(host_reg_query_value(k, "dir", &type, data, &size), HOST_ERROR_SUCCESS);
    EXPECT_EQ(type, HOST_REG_DWORD);
    EXPECT_EQ(size, 4u);
    host_reg_close_key(k);
}

TEST_F(Store, AKeyWithSubkeysStaysAndDeletingALeafKeepsItsParent) {
    HostRegKey k = 0, maker = 0;
    ASSERT_EQ(host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_SUCCESS);
    set_sz(k, "dir", "C:\\X");
    host_reg_close_key(k);
    ASSERT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software", &maker), HOST_ERROR_SUCCESS);
    // Ferrowyn still holds Tarnvale, so the delete is refused and, as the next open shows, changes
    // nothing.
    EXPECT_EQ(host_reg_delete_key(maker, "Ferrowyn"), HOST_ERROR_ACCESS_DENIED);
    host_reg_close_key(maker);
    ASSERT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn", &maker), HOST_ERROR_SUCCESS);
    EXPECT_EQ(host_reg_delete_key(maker, "Tarnvale"), HOST_ERROR_SUCCESS);
    // The same call again tells a key that is already gone from one that cannot be deleted.
    EXPECT_EQ(host_reg_delete_key(maker, "Tarnvale"), HOST_ERROR_FILE_NOT_FOUND);
    host_reg_close_key(maker);
    EXPECT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn", &k), HOST_ERROR_SUCCESS);
    host_reg_close_key(k);
}

TEST_F(Store, TheFileIsWrittenWholeAndReadBackByTheNextRun) {
    HostRegKey k = 0;
    ASSERT_EQ(host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_SUCCESS);
    set_sz(k, "dir", "C:\\GAMES\\TARNV");
    host_reg_close_key(k);
    // No temporary file may remain beside the store once a write is complete.
    EXPECT_FALSE(dir.exists("config/tarnvale/registry.tmp"));
    std::string text = dir.read("config/tarnvale/registry");
    EXPECT_NE(text.find("key Software\\Ferrowyn\\Tarnvale\n"), std::string::npos) << text;
    // A value line holds the type, the data in hex and then the name. The 15 bytes make 30 digits,
    // the last two being the closing zero.
    EXPECT_NE(text.find("value 1 433a5c47414d45535c5441524e5600 dir\n"), std::string::npos) << text;
    // What another program (or the next run) reads from that text.
    HostRegStore s;
    ASSERT_TRUE(host_reg_parse_store(text, s));
    // Software, Software\Ferrowyn and Software\Ferrowyn\Tarnvale each count as a key. The deepest
    // comes last, at index 2, and carries the value.
    ASSERT_EQ(s.keys.size(), 3u);
    EXPECT_EQ(s.keys[2].values.at(0).data, std::string("C:\\GAMES\\TARNV\0", 15));
}

TEST_F(Store, ADamagedFileCountsAsAnEmptyStore) {
    // In order: a digit that is not hex, a value before any key, a key without a name, an unknown
    // word, an empty part in a path, and one value name twice in different case. The first text
    // has a sound key line, yet Software must not open: one bad line discards the whole file.
    for (const char* text : {"key Software\nvalue 1 4g dir\n", "value 1 00 dir\n", "key \n", "junk\n",
                             "key Soft\\\\ware\n", "key A\nvalue 1 00 x\nvalue 1 00 X\n"}) {
        dir.write("config/tarnvale/registry", text);
        HostRegKey k = 0;
        EXPECT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software", &k), HOST_ERROR_FILE_NOT_FOUND)
            << text;
        HostRegStore s;
        EXPECT_FALSE(host_reg_parse_store(text, s)) << text;
    }
}

TEST_F(Store, AValueCannotBreakTheFileIntoLines) {
    HostRegKey k = 0;
    ASSERT_EQ(host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_SUCCESS);
    // The data may contain a newline because it is written in hex. A name is written as it stands,
    // so a newline in it would start a line of its own, and the call has to refuse it.
    ASSERT_EQ(set_sz(k, "dir", "C:\\X\nkey Software\\Evil"), HOST_ERROR_SUCCESS);
    std::string bad = "line\nbreak";
    EXPECT_EQ(set_sz(k, bad.c_str(), "x"), HOST_ERROR_INVALID_PARAMETER);
    host_reg_close_key(k);
    HostRegKey evil = 0;
    // If the newline had reached the file unchanged, the rest of the value would have been read as
    // a key line and this key would exist.
    EXPECT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Evil", &evil), HOST_ERROR_FILE_NOT_FOUND);
    uint8_t data[64];
    uint32_t size = sizeof data, type = 0;
    ASSERT_EQ(host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, "Software\\Ferrowyn\\Tarnvale", &k),
              HOST_ERROR_SUCCESS);
    ASSERT_EQ(host_reg_query_value(k, "dir", &type, data, &size), HOST_ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "C:\\X\nkey Software\\Evil");
    host_reg_close_key(k);
}

} // namespace

//===-- tests/tool/ChipDbCacheTest.cpp - a kept text, taken only while true ---===//
//
// A kept text stands in for a 38 MB file on every later read: each case here is a way it
// could stand in for a file it no longer matches, or stop a read that should succeed.
//
//===------------------------------------------------------------------------------===//
#include "ChipDbCache.h"
#include "TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using VnTool::ChipDb;
using VnTool::ChipDbCache;
using VnTool::ChipDbFrom;

// A whole 4 x 3 device of package p: pin A, routing around it, a tile section in between.
std::string Device(const char* pin = "A") {
    std::string text = ".device t 4 3 0\n.net 0\n1 1 span4_horz_0\n2 1 span4_horz_1\n";
    text +=
        ".pins q\nQ 1 0 0\n.pins p\n" + std::string(pin) + " 1 2 0\n.buffer 1 1 2 B0[1]\n01 x\n";
    for (const char* tile :
         {".io_tile 0 1", ".io_tile 1 0", ".io_tile 1 2", ".io_tile 2 0", ".io_tile 2 2",
          ".io_tile 3 1", ".logic_tile 1 1", ".logic_tile 2 1"}) {
        text += std::string(tile) + "\n";
    }
    return text + ".routing 1 1 2 B0[2]\n0 y\n";
}

struct Fixture {
    VnTest::TempDir dir;
    std::string source = dir.Write("chipdb-t.txt", Device());
    ChipDbCache cache{(dir.path() / "cache").string(), std::chrono::nanoseconds(0)};

    ChipDbFrom Read(ChipDb& db, std::string_view package = "p") const {
        std::string error;
        ChipDbFrom from = ChipDbFrom::KeptText;
        EXPECT_TRUE(VnTool::ReadChipDbFile(source, package, db, error, cache, &from)) << error;
        return from;
    }
    std::string Kept(std::string_view package = "p") const {
        return VnTool::KeptTextPath(cache, source, package);
    }
};

// The device as read from the file itself, with no cache at all.
ChipDb Direct(const std::string& path, std::string_view package = "p") {
    ChipDb db;
    std::string error;
    EXPECT_TRUE(VnTool::ReadChipDbFile(path, package, db, error, ChipDbCache{})) << error;
    return db;
}

// Rewrites the file with the same size and sets its times back to what they were, as a
// copy that keeps times would: only its change time tells. The file clock is coarse, so
// the rewrite is repeated until that time has moved, as it has for any file written more
// than a tick after it was read (which is what ChipDbCache::settled makes sure of).
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    struct stat after {};
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        VnTest::WriteFile(path, bytes);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
    } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(after.st_size, before.st_size);
}

TEST(ChipDbCache, TheKeptTextIsTakenOnlyWhileTheFileIsUnchanged) {
    Fixture f;
    ChipDb first;
    ChipDb again;
    EXPECT_EQ(f.Read(first), ChipDbFrom::File);
    ASSERT_TRUE(fs::exists(f.Kept()));
    EXPECT_EQ(f.Read(again), ChipDbFrom::KeptText);
    EXPECT_TRUE(again == first && first == Direct(f.source)) << "the pins' lines included";
    EXPECT_EQ(again.packages, (std::vector<std::string>{"q", "p"}));

    // The same size, the same modification time: another pin all the same.
    RewriteKeepingTimes(f.source, Device("Z"));
    ChipDb changed;
    EXPECT_EQ(f.Read(changed), ChipDbFrom::File);
    ASSERT_EQ(changed.pins.size(), 1u);
    EXPECT_EQ(changed.pins[0].name, "Z");
    EXPECT_EQ(f.Read(again), ChipDbFrom::KeptText);
    EXPECT_EQ(again.pins[0].name, "Z");

    // Another file moved into its place, and another package of the same file.
    VnTest::WriteFile(f.dir.path() / "other.txt", Device("Y"));
    fs::rename(f.dir.path() / "other.txt", f.source);
    EXPECT_EQ(f.Read(changed), ChipDbFrom::File);
    EXPECT_EQ(changed.pins[0].name, "Y");
    EXPECT_EQ(f.Read(changed, "q"), ChipDbFrom::File);
    EXPECT_EQ(f.Read(changed, "q"), ChipDbFrom::KeptText);
    EXPECT_EQ(changed.pins[0].name, "Q");
    EXPECT_EQ(f.Read(again), ChipDbFrom::KeptText);
    EXPECT_EQ(again.pins[0].name, "Y");
}

TEST(ChipDbCache, ADamagedKeptTextIsPassedByAndWrittenAnew) {
    Fixture f;
    ChipDb first;
    f.Read(first);
    const std::string good = VnTest::ReadFile(f.Kept());
    ASSERT_FALSE(good.empty());
    std::string flipped = good;
    flipped[flipped.size() - 4] ^= 0x01; // one bit of the last line
    std::string renamed = good;
    renamed.replace(renamed.find("\nA 1 2 0\n"), 9, "\nB 1 2 0\n");
    const std::string damages[] = {
        "",
        good.substr(0, good.size() - 1),
        good.substr(0, good.rfind('\n', good.size() - 2) + 1), // a whole line short
        flipped,
        renamed,
        good + "\n",
        "venlomer kept chip database 2" + good.substr(good.find('\n')),
        std::string(4096, '\xff'),
    };
    for (const std::string& damage : damages) {
        SCOPED_TRACE(testing::PrintToString(damage.substr(0, 80)));
        VnTest::WriteFile(f.Kept(), damage);
        ChipDb db;
        EXPECT_EQ(f.Read(db), ChipDbFrom::File);
        EXPECT_TRUE(db == first);
        EXPECT_EQ(VnTest::ReadFile(f.Kept()), good);
    }
    // A folder where the kept text would be: read all the same.
    fs::remove(f.Kept());
    fs::create_directory(f.Kept());
    ChipDb db;
    EXPECT_EQ(f.Read(db), ChipDbFrom::File);
    EXPECT_TRUE(db == first);
}

// Whoever else may write the kept file could make it describe another device, checksum
// and all: it is passed by, and the next one is the user's own.
TEST(ChipDbCache, AKeptTextSomeoneElseMayWriteIsPassedByAndReplaced) {
    Fixture f;
    ChipDb db;
    f.Read(db);
    const mode_t umask = ::umask(022);
    const auto othersMayWrite = [&] {
        return (fs::status(f.Kept()).permissions() &
                (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
    };
    fs::permissions(f.Kept(), fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(f.Read(db), ChipDbFrom::File);
    EXPECT_FALSE(othersMayWrite());
    EXPECT_EQ(f.Read(db), ChipDbFrom::KeptText);
    // Only the superuser can give a file away; for everyone else the mode case is the test.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(f.Kept().c_str(), 12345, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(f.Read(db), ChipDbFrom::File);
        EXPECT_EQ(f.Read(db), ChipDbFrom::KeptText);
        EXPECT_TRUE(db == Direct(f.source));
    }
    ::umask(umask);
}

TEST(ChipDbCache, NothingIsKeptOfAFreshFileAFailedReadOrWithoutAFolder) {
    Fixture f;
    ChipDb db;
    std::string error;
    // Written a moment ago: a change within the same clock tick would leave its stamp.
    ChipDbCache settling = f.cache;
    settling.settled = std::chrono::hours(1);
    ASSERT_TRUE(VnTool::ReadChipDbFile(f.source, "p", db, error, settling));
    EXPECT_FALSE(fs::exists(f.Kept()));

    // A refused file keeps nothing and says what it always said.
    const std::string broken = f.dir.Write("broken.txt", Device() + ".nett 1\n");
    ChipDb none;
    EXPECT_FALSE(VnTool::ReadChipDbFile(broken, "p", none, error, f.cache));
    const std::string device = Device();
    const std::string line = std::to_string(std::count(device.begin(), device.end(), '\n') + 1);
    EXPECT_NE(error.find(broken + ":" + line + ": unknown section .nett"), std::string::npos)
        << error;
    EXPECT_FALSE(fs::exists(VnTool::KeptTextPath(f.cache, broken, "p")));
    EXPECT_FALSE(VnTool::ReadChipDbFile(f.source, "zz", none, error, f.cache));
    EXPECT_FALSE(fs::exists(f.Kept("zz")));

    // A cache folder that cannot be made: the read goes on regardless.
    ChipDbCache blocked{f.dir.Write("a-file", "x") + "/cache", std::chrono::nanoseconds(0)};
    ASSERT_TRUE(VnTool::ReadChipDbFile(f.source, "p", db, error, blocked)) << error;
    EXPECT_TRUE(db == Direct(f.source));
}

TEST(ChipDbCache, TheFolderComesFromTheEnvironment) {
    VnTest::ScopedEnv xdg("XDG_CACHE_HOME", "/x/cache");
    VnTest::ScopedEnv home("HOME", "/home/u");
    {
        VnTest::ScopedEnv own("VENLOMER_CACHE_DIR", "/own");
        EXPECT_EQ(ChipDbCache::FromEnvironment().folder, "/own");
    }
    {
        VnTest::ScopedEnv off("VENLOMER_CACHE_DIR", "");
        EXPECT_EQ(ChipDbCache::FromEnvironment().folder, "");
        EXPECT_EQ(VnTool::KeptTextPath(ChipDbCache::FromEnvironment(), "/a/chipdb.txt", "p"), "");
    }
    VnTest::ScopedEnv unset("VENLOMER_CACHE_DIR", std::nullopt);
    EXPECT_EQ(ChipDbCache::FromEnvironment().folder, "/x/cache/venlomer");
    {
        VnTest::ScopedEnv relative("XDG_CACHE_HOME", "cache");
        EXPECT_EQ(ChipDbCache::FromEnvironment().folder, "/home/u/.cache/venlomer");
    }
}

// A pass mark stands for lines only where the file's own reading was passing over lines;
// anywhere else, or counting nothing or more than any file holds, it is refused.
TEST(ChipDbKeptText, APassMarkCountsLinesOnlyWhereTheFileWasPassedOver) {
    const std::string body = "1 1 span4_horz_0\n";
    const std::string tiles = Device().substr(Device().find(".io_tile"));
    const auto text = [&](const std::string& mark) {
        return ".device t 4 3 0\n.net 0\n" + mark + ".pins p\nA 1 2 0\n" + tiles;
    };
    ChipDb db;
    std::string error;
    ASSERT_TRUE(VnTool::ReadKeptChipDb(text(".venlomer_passed 7\n"), "f", "p", db, error)) << error;
    EXPECT_EQ(db.pins.at(0).line, 11u);
    for (const char* mark : {".venlomer_passed 0\n", ".venlomer_passed -1\n",
                             ".venlomer_passed x\n", ".venlomer_passed 7x\n", ".venlomer_passed \n",
                             ".venlomer_passed 99999999999999999999\n"}) {
        SCOPED_TRACE(mark);
        EXPECT_FALSE(VnTool::ReadKeptChipDb(text(mark), "f", "p", db, error));
        EXPECT_NE(error.find("f:3: a damaged pass mark"), std::string::npos) << error;
    }
    // Inside the pins read, a mark would hide pin lines.
    const std::string hiding = ".device t 4 3 0\n.pins p\n.venlomer_passed 1\nA 1 2 0\n" + tiles;
    EXPECT_FALSE(VnTool::ReadKeptChipDb(hiding, "f", "p", db, error));
    EXPECT_NE(error.find("f:3: a damaged pass mark"), std::string::npos) << error;
    // In a chip database itself it is no section at all.
    std::istringstream file(text(".venlomer_passed 7\n"));
    EXPECT_FALSE(VnTool::ReadChipDb(file, "f", "p", db, error));
    EXPECT_NE(error.find("f:3: unknown section .venlomer_passed"), std::string::npos) << error;
}

} // namespace

// Platform compatibility: case-insensitive paths, path splitting and joining, helpers, clock and pointer registry.
#include "compat.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "pointer_registry.h"
#include "support/fake_clock.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Applies the two in-place steps in a fixed order: separators are converted first, so that the
// resolver sees slash-separated components to match against the disk. Both steps modify their
// argument, hence the local copy. The strcpy has no bound, so callers must pass paths shorter than
// COMPAT_MAX_PATH.
std::string resolved(const char* path)
{
    char buffer[COMPAT_MAX_PATH];
    std::strcpy(buffer, path);
    compat_windows_path_to_native(buffer);
    compat_resolve_path(buffer);
    return buffer;
}

TEST(CompatPath, ResolvesLetterCaseAgainstAMixedCaseTree)
{
    // The relative cases below are looked up from the current directory, so the tree is built
    // first and entered last. Destruction runs in reverse, so cwd goes away before dir does.
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.join("MASTER.DAT"), std::string("archive")));
    ASSERT_TRUE(write_file(dir.join("data/TEXT/english/Game/Misc.msg"), std::string("{1}{}{x}")));
    ASSERT_TRUE(write_file(dir.join("data/sound/x"), std::string("")));
    ScopedCwd cwd(dir.path());

    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"master.dat", "MASTER.DAT"},
        {"data\\text\\ENGLISH", "data/TEXT/english"},
        {"DATA\\TEXT\\English\\game\\MISC.MSG", "data/TEXT/english/Game/Misc.msg"},
        // Only the existing leading part is corrected; the rest keeps its spelling.
        {"Data\\Text\\Missing\\New.Txt", "data/TEXT/Missing/New.Txt"},
        {"nothing\\Here", "nothing/Here"},
        // A name must match in length too.
        {"master.da", "master.da"},
        {"./Data//SOUND/X", "./data//sound/x"},
    };
    // Matching goes one component at a time. In "Data\Text\Missing\New.Txt" the first two parts
    // become data/TEXT, then nothing matches "Missing", so it and everything after it stay as
    // given. The "./" prefix and the doubled slash in the last case survive too: only letter case
    // and separators change.
    for (const Case& c : cases) {
        EXPECT_EQ(resolved(c.given), c.expected) << c.given;
    }

    // An absolute path is resolved the same way, and the part that is already spelled correctly
    // comes back unchanged.
    std::string absolute = dir.path() + "/data/text/ENGLISH/game";
    EXPECT_EQ(resolved(absolute.c_str()), dir.path() + "/data/TEXT/english/Game");

    FILE* f = compat_fopen("master.dat", "rb");
    ASSERT_NE(f, nullptr);
    // Eight zeroed bytes leave a terminator after the seven that are read, so the text can be
    // compared as a C string.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 7, f), 7u);
    EXPECT_STREQ(text, "archive");
    EXPECT_EQ(getFileSize(f), 7);
    // The read left the position at 7; finding it there again shows that measuring the size did
    // not leave the stream rewound to 0.
    EXPECT_EQ(std::ftell(f), 7);
    std::fclose(f);
}

TEST(CompatPath, FileOperationsUseTheResolvedSpelling)
{
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.join("Saves/Old.Sav"), std::string("1")));
    ScopedCwd cwd(dir.path());

    // Creating a file under an existing directory keeps the new name as given.
    FILE* f = compat_fopen("SAVES\\NewFile.TXT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(file_exists(dir.join("Saves/NewFile.TXT")));

    EXPECT_EQ(compat_mkdir("saves\\Slot01"), 0);
    EXPECT_TRUE(file_exists(dir.join("Saves/Slot01")));
    // The steps build on each other: this needs the Slot01 directory made above. The source
    // resolves to Saves/Old.Sav, while in the target only the directories are corrected and the
    // new name Moved.sav is kept, which the removal then finds under yet another spelling.
    EXPECT_EQ(compat_rename("saves\\old.sav", "SAVES\\slot01\\Moved.sav"), 0);
    EXPECT_TRUE(file_exists(dir.join("Saves/Slot01/Moved.sav")));
    EXPECT_EQ(compat_remove("saves\\SLOT01\\moved.SAV"), 0);
    EXPECT_FALSE(file_exists(dir.join("Saves/Slot01/Moved.sav")));
    EXPECT_EQ(compat_remove("saves\\none"), -1);
    EXPECT_EQ(compat_fopen("saves\\none", "rb"), nullptr);
}

TEST(CompatPath, ExactSpellingOpensItsOwnFileAndWritesReplaceTheResolvedOne)
{
    ScratchDir dir;
    // These two files can only coexist on a case-sensitive file system; elsewhere the second write
    // would replace the first.
    ASSERT_TRUE(write_file(dir.join("Art/a.txt"), std::string("lower")));
    ASSERT_TRUE(write_file(dir.join("Art/A.TXT"), std::string("upper")));
    ASSERT_TRUE(write_file(dir.join("Art/Old.Sav"), std::string("old")));
    ScopedCwd cwd(dir.path());

    // Two names differing only in case: each exact spelling reaches its own file, whatever order the
    // directory lists them in.
    const struct {
        const char* name;
        const char* expected;
    } reads[] = {{"Art/a.txt", "lower"}, {"Art\\A.TXT", "upper"}, {"Art/a.txt", "lower"}};
    for (const auto& r : reads) {
        FILE* f = compat_fopen(r.name, "rb");
        ASSERT_NE(f, nullptr) << r.name;
        char text[8] = {};
        EXPECT_EQ(std::fread(text, 1, 5, f), 5u);
        std::fclose(f);
        EXPECT_STREQ(text, r.expected) << r.name;
    }

    // Written in another case, a write or an append replaces the existing file instead of adding one.
    const struct {
        const char* mode;
        const char* text;
        const char* expected;
    } writes[] = {{"wb", "new", "new"}, {"ab", "+", "new+"}, {"r+b", "N", "New+"}};
    // The entries must run in this order, since each starts from the content the last one left:
    // "wb" truncates "old" to "new", "ab" appends to give "new+", and "r+b" overwrites just the
    // first byte, giving "New+".
    for (const auto& w : writes) {
        FILE* f = compat_fopen("ART\\old.sav", w.mode);
        ASSERT_NE(f, nullptr) << w.mode;
        std::fputs(w.text, f);
        std::fclose(f);
        const std::vector<uint8_t> bytes = read_file(dir.join("Art/Old.Sav"));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), w.expected) << w.mode;
    }
    EXPECT_FALSE(file_exists(dir.join("Art/old.sav")));
    EXPECT_FALSE(file_exists(dir.join("ART/old.sav")));

    // A name found in no spelling fails with the host's reason.
    errno = 0;
    // errno was cleared beforehand, so ENOENT can only come from this call.
    EXPECT_EQ(compat_fopen("art\\missing.txt", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // The file exists, so it is the null mode alone that makes the open fail.
    EXPECT_EQ(compat_fopen("Art/a.txt", nullptr), nullptr);
}

TEST(CompatPath, OverlongPathsAreRefused)
{
    std::string longest;
    // Each pass adds ten characters, so the loop ends at 260; the resize then drops the final
    // slash, leaving 259 characters that end in a file name.
    while (longest.size() < 259) {
        longest += "abcdefghi/";
    }
    longest.resize(259);
    // Short components, so that only the length check can refuse it (the host refuses a 256-character name).
    std::string too_long = longest + "j";
    EXPECT_EQ(compat_fopen(too_long.c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(compat_mkdir(too_long.c_str()), -1);
    EXPECT_EQ(compat_rename("a", too_long.c_str()), -1);
    // At 259 characters the length check passes, and the open fails for another reason because
    // none of these directories exist.
    EXPECT_EQ(compat_fopen(longest.c_str(), "rb"), nullptr);
    EXPECT_NE(errno, ENAMETOOLONG);
    // Resolution leaves an over-long path as written.
    std::string resolved_long = std::string(600, 'a') + "/" + std::string(600, 'B');
    std::string copy = resolved_long;
    compat_resolve_path(copy.data());
    EXPECT_EQ(copy, resolved_long);
}

TEST(CompatPath, SplitPath)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"dir/sub/file.txt", "", "dir/sub/", "file", ".txt"},
        {"file", "", "", "file", ""},
        {"/abs/f.tar.gz", "", "/abs/", "f.tar", ".gz"},
        {"//server/share/x.y", "//", "/share/", "x", ".y"},
        {"a.b/c", "", "a.b/", "c", ""},
        {".hidden", "", "", "", ".hidden"},
    };
    // The extension starts at the last dot of the final component, so "f.tar.gz" gives "f.tar" and
    // ".gz", the dot in "a.b/c" is ignored, and ".hidden" is all extension with an empty name. The
    // directory keeps its trailing slash.
    for (const Case& c : cases) {
        char drive[COMPAT_MAX_PART];
        char dir[COMPAT_MAX_PART];
        char name[COMPAT_MAX_PART];
        char ext[COMPAT_MAX_PART];
        compat_splitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char name[COMPAT_MAX_PART];
    // Null outputs are skipped, so a caller can ask for one part only.
    compat_splitpath("only/name.x", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "name");
    std::string huge = std::string(300, 'n') + ".e";
    compat_splitpath(huge.c_str(), nullptr, nullptr, name, nullptr);
    // A part that is too long is cut to 255 characters plus the terminator rather than overrunning
    // its buffer.
    EXPECT_EQ(std::strlen(name), 255u);
}

TEST(CompatPath, MakePath)
{
    struct Case {
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
        const char* expected;
    } cases[] = {
        {nullptr, "a/", "b", "txt", "a/b.txt"},
        {nullptr, "a", "b", ".txt", "a/b.txt"},
        {"//", "/share", "f", nullptr, "//share/f"},
        {"c:", "dir/", "/f", "", "c:/dir/f"},
        {"", "", "name", "e", "name.e"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    // Exactly one slash ends up between directory and name: it is added for "a" and "b", and one
    // is dropped for "dir/" and "/f". The extension's dot is added only when missing, and null or
    // empty parts contribute nothing.
    for (const Case& c : cases) {
        char path[COMPAT_MAX_PATH];
        compat_makepath(path, c.drive, c.dir, c.name, c.ext);
        EXPECT_STREQ(path, c.expected);
    }
    std::string long_dir(400, 'd');
    char path[COMPAT_MAX_PATH];
    compat_makepath(path, nullptr, long_dir.c_str(), "n", "e");
    // The directory alone overfills the buffer, so the result is truncated with room kept for the
    // terminator.
    EXPECT_EQ(std::strlen(path), static_cast<size_t>(COMPAT_MAX_PATH - 1));
}

TEST(CompatFiles, DescriptorWrappersKeepThePosition)
{
    ScratchDir dir;
    ASSERT_TRUE(write_file(dir.join("f.bin"), std::string("0123456789")));
    int fd = open(dir.join("f.bin").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char buffer[4] = {};
    EXPECT_EQ(compat_read(fd, buffer, 3), 3);
    EXPECT_STREQ(buffer, "012");
    EXPECT_EQ(compat_tell(fd), 3);
    EXPECT_EQ(compat_filelength(fd), 10);
    // Same position as before the length query, so measuring does not disturb a read in progress.
    EXPECT_EQ(compat_tell(fd), 3);
    EXPECT_EQ(compat_lseek(fd, 0, SEEK_END), 10);
    EXPECT_EQ(compat_write(fd, "ab", 2), 2);
    EXPECT_EQ(compat_filelength(fd), 12);
    close(fd);
}

TEST(CompatStrings, CaseHelpersAndItoa)
{
    EXPECT_EQ(compat_stricmp("Master.DAT", "master.dat"), 0);
    // Case must be folded before ordering: by raw character codes 'a' comes after 'A', which would
    // reverse this result.
    EXPECT_LT(compat_stricmp("abc", "ABD"), 0);
    EXPECT_GT(compat_strnicmp("abcz", "ABCA", 4), 0);
    EXPECT_EQ(compat_strnicmp("abcz", "ABCA", 3), 0);
    // An array rather than a pointer to a literal, because both conversions write into the text
    // they are given.
    char text[] = "MiXed 1_z";
    EXPECT_STREQ(compat_strupr(text), "MIXED 1_Z");
    EXPECT_STREQ(compat_strlwr(text), "mixed 1_z");

    struct Case {
        int value;
        int radix;
        const char* expected;
    } cases[] = {
        {0, 10, "0"}, {-123, 10, "-123"}, {255, 16, "ff"}, {5, 2, "101"},
        {-1, 16, "ffffffff"}, {-2147483647 - 1, 10, "-2147483648"}, {35, 36, "z"},
    };
    // Only radix 10 prints a minus sign; in radix 16, -1 is shown as its unsigned 32-bit pattern.
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
    for (const Case& c : cases) {
        char buffer[COMPAT_ITOA_SIZE];
        EXPECT_STREQ(compat_itoa(c.value, buffer, c.radix), c.expected);
    }
    char buffer[COMPAT_ITOA_SIZE];
    // Radix 2 gives the longest output, 32 digits, so the buffer needs at least 33 characters.
    EXPECT_EQ(std::strlen(compat_itoa(-1, buffer, 2)), 32u);

    char* copy = compat_strdup("dup");
    EXPECT_STREQ(copy, "dup");
    // The copy belongs to the caller and is released with free, not delete.
    std::free(copy);
}

TEST(CompatTime, SteadyClockNeverGoesBackAndCanBeReplaced)
{
    unsigned int first = compat_timeGetTime();
    unsigned int second = compat_timeGetTime();
    // Equality is allowed, since both calls can fall within the same tick.
    EXPECT_LE(first, second);
    {
        // The replacement lasts only for this block; the checks after it expect real time again,
        // close to the earlier reading.
        FakeClock clock(5000);
        EXPECT_EQ(compat_timeGetTime(), 5000u);
        clock.advance(16);
        EXPECT_EQ(compat_timeGetTime(), 5016u);
    }
    EXPECT_GE(compat_timeGetTime(), second);
    EXPECT_LT(compat_timeGetTime(), second + 60000);
}

TEST(PointerRegistry, HandlesStandForPointersUntilRemoved)
{
    int a = 1;
    int b = 2;
    EXPECT_EQ(ptrToInt(nullptr), 0);
    EXPECT_EQ(intToPtr(0, false), nullptr);
    int ha = ptrToInt(&a);
    int hb = ptrToInt(&b);
    // Only positivity is checked because the shared registry may already have issued handles
    // elsewhere in this process.
    EXPECT_GT(ha, 0);
    EXPECT_EQ(hb, ha + 1);
    EXPECT_EQ(intToPtr(ha, false), &a);
    // Passing true returns the pointer and drops the entry, so the same lookup on the next line
    // yields null, while ha stays valid.
    EXPECT_EQ(intToPtr(hb, true), &b);
    EXPECT_EQ(intToPtr(hb, true), nullptr);
    EXPECT_EQ(intToPtr(ha), &a);
    // Handles are never given out twice.
    int hc = ptrToInt(&b);
    // Storing &b again yields a fresh number instead of hb, so a stale handle cannot come to mean
    // a newer entry.
    EXPECT_EQ(hc, hb + 1);
    EXPECT_EQ(intToPtr(12345678), nullptr);

    PointerRegistry local;
    // A separate registry counts from 1 on its own, unaffected by the handles issued above.
    EXPECT_EQ(local.store(&a), 1);
    EXPECT_EQ(&PointerRegistry::shared(), &PointerRegistry::shared());
}

} // namespace

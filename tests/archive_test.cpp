// The data archive: loading, the directory, extraction, word loading, and the
// refusals of broken files. Also the imc tool that writes archives.
#include "archive/archive.h"
#include "archive/scramble.h"
#include "testing.h"

#include <cstdlib>
#include <gtest/gtest.h>

static void LoadArchive(const std::string &path)
{
    // Sets the global archiveData before the directory is built from it. A broken file ends the
    // program here, as the status-2 test shows.
    archiveData = Archive_load(path.c_str());
    Archive_buildDirectory(archiveData);
}

TEST(Archive, ScrambleIsABijectionThatChangesBytes)
{
    uint8_t all[256];
    for (int i = 0; i < 256; i++)
        all[i] = uint8_t(i);
    // Scrambles every byte value once. The seen flags prove no two inputs map to the same output,
    // and fewer than 4 values may stay where they were.
    Archive_scramble(all, 256);
    bool seen[256] = {};
    int unchanged = 0;
    for (int i = 0; i < 256; i++) {
        EXPECT_FALSE(seen[all[i]]);
        seen[all[i]] = true;
        unchanged += all[i] == i;
    }
    EXPECT_LT(unchanged, 4);
    // Unscrambling the scrambled table must give back each index, so the two calls are inverses
    // here.
    Archive_unscramble(all, 256);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(all[i], i);
}

TEST(Archive, DirectoryAndEntries)
{
    ScratchDir dir;
    // The second entry has an odd length of 5 bytes, which the word check below relies on.
    Test_writeFile(dir.file("a.imc"), Test_makeArchive({{"one.bin", "hello"}, {"two.map", "\x12\x34\xAB\xCD\xEF"}}));
    LoadArchive(dir.file("a.imc"));
    ASSERT_EQ(archiveEntryCount, 2);
    EXPECT_STREQ(archiveDirectory[0].name, "one.bin");
    EXPECT_EQ(archiveDirectory[0].length, 5);
    EXPECT_EQ(std::string((char *)archiveData + archiveDirectory[0].offset, 5), "hello");

    // An odd length gives length / 2 big-endian words; the last byte is left out.
    std::vector<uint16_t> words;
    ASSERT_TRUE(Archive_loadWords("two.map", archiveData, &words));
    EXPECT_EQ(words, (std::vector<uint16_t>{0x1234, 0xABCD}));
    // An absent name yields false rather than an empty word list.
    EXPECT_FALSE(Archive_loadWords("three.map", archiveData, &words));

    // Names are whole, case-sensitive strings.
    EXPECT_EQ(Archive_find("ONE.BIN"), nullptr);
    EXPECT_EQ(Archive_find("one"), nullptr);
    // A name that differs only in case matches no record, so no output file appears; the listing
    // confirms only the archive is there.
    Archive_extract("One.bin", dir.file("never").c_str(), archiveData);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.imc"}));
}

TEST(Archive, DuplicateNamesLastWinsForExtractAndWordsFirstForLookup)
{
    ScratchDir dir;
    Test_writeFile(dir.file("a.imc"), Test_makeArchive({{"x", "\x01\x02"}, {"x", "\x03\x04"}, {"empty", ""}}));
    LoadArchive(dir.file("a.imc"));
    // With two records named "x", extraction and word loading both read the later one (03 04),
    // while Archive_find returns the first record.
    Archive_extract("x", dir.file("out").c_str(), archiveData);
    EXPECT_EQ(Test_readFile(dir.file("out")), "\x03\x04");
    std::vector<uint16_t> words;
    ASSERT_TRUE(Archive_loadWords("x", archiveData, &words));
    EXPECT_EQ(words, std::vector<uint16_t>{0x0304});
    EXPECT_EQ(Archive_find("x"), &archiveDirectory[0]);

    // A zero-length entry still creates its output file, empty.
    Archive_extract("empty", dir.file("zero").c_str(), archiveData);
    EXPECT_EQ(Test_readFile(dir.file("zero")), "");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.imc", "out", "zero"}));
}

TEST(Archive, FileLengthKeepsThePosition)
{
    ScratchDir dir;
    Test_writeFile(dir.file("f"), "0123456789");
    FILE *f = fopen(dir.file("f").c_str(), "rb");
    // The length is measured from the end, yet the position must come back to 3.
    fseek(f, 3, SEEK_SET);
    EXPECT_EQ(Archive_fileLength(f), 10);
    EXPECT_EQ(ftell(f), 3);
    fclose(f);
}

// Scrambles plain bytes into the form a file on disk has, so a test can spell out a directory in
// the clear.
static std::string Raw(const std::string &plain)
{
    std::string s = plain;
    Archive_scramble(reinterpret_cast<uint8_t *>(s.data()), s.size());
    return s;
}

TEST(Archive, BrokenFilesEndTheProgramWithStatus2)
{
    struct Case {
        const char *what;
        std::string file;  // scrambled contents; "" with exists = false for a missing file
        bool exists;
        const char *message;
    };
    // One record: "a" with its terminator, then offset 11 and length 1 as little-endian 32-bit
    // values. After the count byte that makes an 11-byte directory, so the entry's one data byte
    // sits right after it at offset 11.
    std::string okRecord = std::string("a\0", 2) + std::string("\x0b\0\0\0\x01\0\0\0", 8);
    // For "entry past the end", the file is 12 bytes, but offset 11 with length 2 would end at 13.
    const Case cases[] = {
        {"missing file", "", false, "Something is wrong. File not opened\n"},
        {"empty file", "", true, "Something is wrong. The data file is empty\n"},
        {"count 0", Raw(std::string(1, '\0')), true, "Couldn't allocate mem for data-list....\n"},
        {"record cut short", Raw(std::string("\x01" "abc\0\x05\0", 7)), true,
         "Something is wrong. Directory record 1 runs past the end of the data file\n"},
        {"name without end", Raw("\x01" "abc"), true,
         "Something is wrong. Directory record 1 runs past the end of the data file\n"},
        {"second record missing", Raw("\x02" + okRecord + "X"), true,
         "Something is wrong. Directory record 2 runs past the end of the data file\n"},
        {"name of 16 characters", Raw("\x01" + std::string(16, 'n') + std::string(9, '\0')), true,
         "Something is wrong. Directory record 1: name longer than 15 characters\n"},
        {"entry past the end", Raw(std::string("\x01" "a\0\x0b\0\0\0\x02\0\0\0", 11) + "X"), true,
         "Something is wrong. Entry \"a\" lies outside the data file\n"},
        {"negative offset", Raw(std::string("\x01" "a\0\xff\xff\xff\xff\x01\0\0\0", 11)), true,
         "Something is wrong. Entry \"a\" lies outside the data file\n"},
        {"huge length", Raw(std::string("\x01" "a\0\x0b\0\0\0\xff\xff\xff\x7f", 11)), true,
         "Something is wrong. Entry \"a\" lies outside the data file\n"},
    };
    // A sound archive written once. Each case reads it first, to show that a failure clears the
    // records it left.
    ScratchDir good;
    Test_writeFile(good.file("ok.imc"), Raw("\x01" + okRecord + "X"));
    for (const Case &c : cases) {
        ScratchDir dir;
        if (c.exists)
            Test_writeFile(dir.file("bindat.imc"), c.file);
        // The loader runs in a child process, so its exit with status 2 ends only the child. Its
        // standard output must be exactly the case's message.
        ChildResult r = Test_runChild([&] { LoadArchive(dir.file("bindat.imc")); });
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, c.message) << c.what;
        // A missing file gives Archive_load nothing to read, so the non-fatal check is skipped.
        if (!c.exists)
            continue;
        // Read without ending the program, after a sound archive, the same
        // directory is refused with the same reason and leaves no records
        // behind, half-read or of the archive before.
        char error[128] = "";
        uint8_t *before = Archive_load(good.file("ok.imc").c_str());
        // Leaves the one record of ok.imc in the globals before the broken directory is read.
        ASSERT_TRUE(Archive_readDirectory(before, error, sizeof error)) << error;
        uint8_t *data = Archive_load(dir.file("bindat.imc").c_str());
        EXPECT_FALSE(Archive_readDirectory(data, error, sizeof error)) << c.what;
        EXPECT_EQ(std::string(error) + "\n", c.message) << c.what;
        // After a refusal there is neither a directory nor a count, not even those of the archive
        // read before.
        EXPECT_EQ(archiveDirectory, nullptr) << c.what;
        EXPECT_EQ(archiveEntryCount, 0) << c.what;
        free(before);
        free(data);
    }
    // The smallest sound archive: one record, one byte of data, nothing to spare.
    ChildResult r = Test_runChild([&] { LoadArchive(good.file("ok.imc")); });
    // 12 bytes in all, with the entry ending exactly at the file's end, loads with status 0.
    EXPECT_EQ(r.status, 0) << r.out;
}

// ---------------------------------------------------------------------------
// The imc tool

static const std::string imc = AUBADE_BUILD_DIR "/imc";

TEST(Imc, PackListExtractRoundTrip)
{
    ScratchDir dir;
    Test_writeFile(dir.file("b.pcx"), "second");
    // A zero byte inside the contents checks that lengths count all 15 bytes and do not stop at
    // the zero.
    Test_writeFile(dir.file("a.xm"), std::string("first\0with zero", 15));
    // Files are packed in the order given, b.pcx first.
    ChildResult pack = Test_runCommand({imc, "pack", "out.imc", "b.pcx", "a.xm"}, dir.path);
    ASSERT_EQ(pack.status, 0) << pack.err;
    // Each listed line is name, offset and length, separated by tabs. a.xm's offset of 34 is 28
    // plus b.pcx's 6 bytes.
    ChildResult list = Test_runCommand({imc, "list", "out.imc"}, dir.path);
    EXPECT_EQ(list.status, 0);
    // Directory: 1 + (5 + 9) + (4 + 9) = 28 bytes, then the data in the given order.
    EXPECT_EQ(list.out, "b.pcx\t28\t6\na.xm\t34\t15\n");
    ChildResult extract = Test_runCommand({imc, "extract", "out.imc", "a.xm", "copy"}, dir.path);
    EXPECT_EQ(extract.status, 0);
    EXPECT_EQ(Test_readFile(dir.file("copy")), std::string("first\0with zero", 15));

    // The lookup is case-sensitive: the tool exits with 1, and the listing below shows no copy2
    // was made.
    ChildResult missing = Test_runCommand({imc, "extract", "out.imc", "A.XM", "copy2"}, dir.path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.xm", "b.pcx", "copy", "out.imc"}));

    // The loader reads what the tool wrote.
    LoadArchive(dir.file("out.imc"));
    ASSERT_EQ(archiveEntryCount, 2);
    // The first record is b.pcx, so its data is "second".
    EXPECT_EQ(std::string((char *)archiveData + archiveDirectory[0].offset, 6), "second");
}

TEST(Imc, PacksADirectoryInNameOrder)
{
    ScratchDir dir;
    ScratchDir src;
    Test_writeFile(src.file("zz"), "z");
    Test_writeFile(src.file("aa"), "a");
    // A directory argument is packed in name order, so aa comes before zz even though zz was
    // written first.
    ASSERT_EQ(Test_runCommand({imc, "pack", dir.file("o.imc"), src.path}, dir.path).status, 0);
    // Each record is 2 + 9 = 11 bytes, so the directory is 1 + 22 = 23 bytes. aa's byte is at 23
    // and zz's at 24.
    EXPECT_EQ(Test_runCommand({imc, "list", "o.imc"}, dir.path).out, "aa\t23\t1\nzz\t24\t1\n");
}

TEST(Imc, RefusesWhatTheFormatCannotHold)
{
    ScratchDir dir;
    Test_writeFile(dir.file("fifteen_chars.x"), "ok");
    Test_writeFile(dir.file("sixteen_chars.xm"), "no");
    // "fifteen_chars.x" is 15 characters, the longest name a record holds; the 16-character name
    // is refused with status 1, and the error names the file.
    EXPECT_EQ(Test_runCommand({imc, "pack", "ok.imc", "fifteen_chars.x"}, dir.path).status, 0);
    ChildResult longName = Test_runCommand({imc, "pack", "no.imc", "sixteen_chars.xm"}, dir.path);
    EXPECT_EQ(longName.status, 1);
    EXPECT_NE(longName.err.find("sixteen_chars.xm"), std::string::npos);

    ScratchDir many;
    // 256 files are one more than a one-byte count can hold. Removing f0 leaves 255, which packs.
    for (int i = 0; i < 256; i++)
        Test_writeFile(many.file("f" + std::to_string(i)), "x");
    ChildResult tooMany = Test_runCommand({imc, "pack", dir.file("many.imc"), many.path}, dir.path);
    EXPECT_EQ(tooMany.status, 1);
    Test_runCommand({"/bin/rm", many.file("f0")}, dir.path);
    EXPECT_EQ(Test_runCommand({imc, "pack", dir.file("many.imc"), many.path}, dir.path).status, 0);
    // Nothing half written is left beside the archives.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"fifteen_chars.x", "many.imc", "ok.imc", "sixteen_chars.xm"}));
}

// Text input files: words, numbers, characters and lines, with reads that
// stay inside the caller's buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "simtools/InFile.h"

using namespace cohort;

namespace {

class InFileTest : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureFoundation(); }
    void TearDown() override {
        // Removes the temporary file or pipe made by the test, if any; only the last path is kept,
        // so each test makes at most one.
        if (!path.empty()) unlink(path.c_str());
    }

    // A file holding `text`, opened as an InFile.
    InFile* open(const std::string& text) {
        // mkstemp rewrites the XXXXXX in place, so the name must be a writable array, not a string
        // literal.
        char name[] = "/tmp/infile_testXXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // The descriptor is closed before InFile opens the file again by name, so the written text
        // is already in the file.
        close(fd);
        path = name;
        // create_withName returns null for a file that cannot be opened, and this helper passes
        // that on without a check.
        return static_cast<InFile*>(
            InFile::create_withName(InFile::classRecord(), globalZone, path.c_str()));
    }

    std::string path;
};

TEST_F(InFileTest, MissingFileCreatesNothing) {
    uint32_t population = globalZone->getPopulationCount();
    // A failed open returns null through both the direct call and the message, and the unchanged
    // population shows that no object is left behind.
    EXPECT_EQ(InFile::create_withName(InFile::classRecord(), globalZone, "/no/such/file"), nullptr);
    EXPECT_EQ(InFile::classRecord()->perform_with_with(
                  MSG("create:withName:"), globalZone,
                  reinterpret_cast<id>(const_cast<char*>("/no/such/file"))),
              nullptr);
    EXPECT_EQ(globalZone->getPopulationCount(), population);
}

// A name from text may be a pipe no one writes to: opening it does not
// block the process, and reading it finds its end.
TEST_F(InFileTest, APipeWithoutWriterNeitherBlocksNorHasData) {
    // The pid in the name keeps concurrent test runs from sharing one pipe.
    path = std::string("/tmp/infile_fifo") + std::to_string(getpid());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto* in = static_cast<InFile*>(
        InFile::create_withName(InFile::classRecord(), globalZone, path.c_str()));
    ASSERT_NE(in, nullptr);
    int n = 0;
    // With no writer the pipe reads as end of file at once, so getInt reports false.
    EXPECT_FALSE(in->getInt(&n));
    in->drop();
}

TEST_F(InFileTest, ReadsAGreyMapHeaderAndNumbers) {
    InFile* in = open("P2\n2 2\n255\n1 -2 3.5 x\n");
    char p, two;
    ASSERT_TRUE(in->getChar(&p));
    ASSERT_TRUE(in->getChar(&two));
    EXPECT_EQ(std::string() + p + two, "P2");
    int w = 0, h = 0;
    unsigned max = 0;
    long first = 0;
    double third = 0;
    // After the two characters "P2", numeric reads skip the line end and the blanks before each
    // number.
    EXPECT_TRUE(in->getInt(&w));
    EXPECT_TRUE(in->getInt(&h));
    EXPECT_TRUE(in->getUnsigned(&max));
    EXPECT_TRUE(in->getLong(&first));
    int second = 0;
    EXPECT_TRUE(in->getInt(&second));
    EXPECT_TRUE(in->getDouble(&third));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(max, 255u);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, -2);
    EXPECT_DOUBLE_EQ(third, 3.5);
    // Not a number: no end of file, the variable keeps its value.
    int untouched = 77;
    // A token that is not a number returns true because the file has not ended, and leaves the
    // variable untouched.
    EXPECT_TRUE(in->getInt(&untouched));
    EXPECT_EQ(untouched, 77);
    char x;
    ASSERT_TRUE(in->getChar(&x));
    // Pushing the character back lets getWord read it again as the word "x".
    EXPECT_TRUE(in->unGetChar(x));
    char word[8];
    EXPECT_TRUE(in->getWord(word));
    EXPECT_STREQ(word, "x");
    // Only "x" and its line end remained, so this read meets end of file and returns false.
    EXPECT_FALSE(in->getInt(&untouched)) << "end of file";
    float f = 1;
    EXPECT_FALSE(in->getFloat(&f));
    EXPECT_FALSE(in->getChar(&x));
    in->drop();
}

TEST_F(InFileTest, LinesLeaveTheirEndInTheFile) {
    // getLine skips the leading spaces and tab and stops before the line end without consuming it.
    InFile* in = open("  \tfirst line\nsecond\nlast");
    char line[32];
    EXPECT_TRUE(in->getLine(line));
    EXPECT_STREQ(line, "first line");
    EXPECT_TRUE(in->getLine(line));
    // A second getLine at the same line end yields an empty string, so skipLine is needed to reach
    // the next line.
    EXPECT_STREQ(line, "") << "the line end is still there";
    EXPECT_TRUE(in->skipLine());
    EXPECT_TRUE(in->getLine(line));
    EXPECT_STREQ(line, "second");
    EXPECT_TRUE(in->skipLine());
    // A last line without a line end still fills the buffer but reports false.
    EXPECT_FALSE(in->getLine(line)) << "no line end before end of file";
    EXPECT_STREQ(line, "last");
    EXPECT_FALSE(in->skipLine());
    in->drop();
}

TEST_F(InFileTest, LongWordsAndLinesStayInsideTheBuffer) {
    InFile* in = open("abcdefghij next\n0123456789\n");
    // Guard bytes after a 5-byte buffer show any write past it.
    char area[16];
    std::memset(area, '#', sizeof area);
    // A size of 5 holds four characters and a NUL, so "abcdefghij" comes out as "abcd", "efgh" and
    // then "ij"; area[4] is the NUL and area[5] keeps its guard.
    EXPECT_TRUE(in->getWord_size(area, 5));
    EXPECT_STREQ(area, "abcd");
    EXPECT_EQ(area[5], '#');
    // The rest of the word is not lost: the next read continues with it.
    EXPECT_TRUE(in->getWord_size(area, 5));
    EXPECT_STREQ(area, "efgh");
    EXPECT_TRUE(in->getWord_size(area, 5));
    EXPECT_STREQ(area, "ij");
    EXPECT_TRUE(in->getWord_size(area, 5));
    EXPECT_STREQ(area, "next");
    EXPECT_TRUE(in->skipLine());

    std::memset(area, '#', sizeof area);
    EXPECT_TRUE(in->getLine_size(area, 5));
    EXPECT_STREQ(area, "0123");
    EXPECT_EQ(area[5], '#');
    char rest[16];
    // The line read continues where the cut-off line read stopped.
    EXPECT_TRUE(in->getLine(rest));
    EXPECT_STREQ(rest, "456789");
    EXPECT_TRUE(in->skipLine());
    EXPECT_FALSE(in->getWord(rest));

    // A size of 1 leaves no room for a character, so the call ends the process with an
    // InvalidArgument report; EXPECT_DEATH runs it in a child process.
    EXPECT_DEATH(in->getWord_size(area, 1),
                 "InvalidArgument\n.*\n> buffer must hold at least one character and a NUL\n");
    EXPECT_DEATH(in->getLine_size(nullptr, 8), "buffer must hold");
    in->drop();
}

TEST_F(InFileTest, WordsByMessageTakeTheBufferSize) {
    InFile* in = open("overlong");
    char buffer[4] = {};
    // Through the message, the buffer pointer and its size travel as id values; a size of 4 gives
    // "ove" and the NUL.
    id ok = in->perform_with_with(MSG("getWord:size:"), reinterpret_cast<id>(buffer),
                                  reinterpret_cast<id>(sizeof buffer));
    EXPECT_TRUE(ok);
    EXPECT_STREQ(buffer, "ove");
    in->drop();
}

TEST_F(InFileTest, DropClosesTheFileAndFreesTheObject) {
    auto openFiles = [] {
        // Counts this process's open descriptors on Linux; the iterator's own descriptor is
        // counted in every call, so the differences still hold.
        std::filesystem::directory_iterator fds("/proc/self/fd");
        return std::distance(begin(fds), end(fds));
    };
    uint32_t population = globalZone->getPopulationCount();
    auto files = openFiles();
    InFile* in = open("1");
    EXPECT_EQ(openFiles(), files + 1);
    EXPECT_EQ(globalZone->getPopulationCount(), population + 1);
    // Sending drop as a message closes the file's descriptor and frees the object, bringing both
    // counts back.
    in->perform(MSG("drop"));
    EXPECT_EQ(openFiles(), files);
    EXPECT_EQ(globalZone->getPopulationCount(), population);
}

} // namespace

/*
 * Runs CFile against real files on disk: failing calls, reads and seeks, saves that replace a
 * file, timestamps and deletion. A save gets its final name only when Close succeeds, so the tests
 * check Close's result and then the folder's contents. Short, failed or discarded writes must
 * leave the old file as it was. The game folder and the time zone belong to the whole process, so
 * a test that changes either puts it back before it ends.
 */
#include "data/CFile.h"
#include "platform/GameFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing_support::TempGameFolder;

namespace {

TEST(CFile, ClosedObjectAnswersWithFailures) {
    TempGameFolder folder;
    CFile f;
    // A failed Open leaves the object closed, which is the state the calls below need.
    EXPECT_FALSE(f.Open("missing.dat", CFile::ACCESS_READ));
    char buf[32];
    EXPECT_EQ(f.Read(buf, 4), 0);
    EXPECT_EQ(f.Write("abcd", 4), 0);
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_FALSE(f.Seek(0, CFile::ORIGIN_BEGIN));
    EXPECT_FALSE(f.GetTimeText(buf, sizeof buf));
    EXPECT_STREQ(buf, "Error");
    // Both start at 1 so that the zeros below show the failing call writes its outputs.
    int32_t d = 1, t = 1;
    EXPECT_FALSE(f.GetTimeNumbers(d, t));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(t, 0);
    EXPECT_FALSE(f.SetTimeNumbers(19990101, 0));
    EXPECT_FALSE(f.Close());
}

TEST(CFile, WritesReadsSeeksAndReopens) {
    TempGameFolder folder;
    folder.Write("a.txt", "first");
    folder.Write("b.txt", "second!");
    CFile f;
    {
        CFile w;
        // Refused although the path, once collapsed, would name x inside the folder itself.
        ASSERT_TRUE(w.Open("SAVE\\..\\x", CFile::ACCESS_WRITE) == false);
        ASSERT_TRUE(w.Open("new.dat", CFile::ACCESS_WRITE));
        EXPECT_EQ(w.Write("0123456789", 10), 10);
        EXPECT_TRUE(w.Close());
    }
    EXPECT_EQ(folder.Read("new.dat"), "0123456789");
    // The file was written as a.txt: names match whatever their letter case, even where the file
    // system tells them apart.
    ASSERT_TRUE(f.Open("A.TXT", CFile::ACCESS_READ));
    EXPECT_EQ(f.GetSize(), 5u);
    // Opening again closes the first file.
    ASSERT_TRUE(f.Open("b.txt", CFile::ACCESS_READ));
    EXPECT_EQ(f.GetSize(), 7u);
    char buf[8] = {};
    // Offset 2, then 1 further, is offset 3; "second!" has 7 bytes, so a read of 8 returns the
    // last 4. The rest of buf stays zero and ends the string.
    EXPECT_TRUE(f.Seek(2, CFile::ORIGIN_BEGIN));
    EXPECT_TRUE(f.Seek(1, CFile::ORIGIN_CURRENT));
    EXPECT_EQ(f.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "ond!");
    EXPECT_EQ(f.Read(buf, -1), 0);
}

TEST(CFile, WriteInUnwritableFolderFails) {
    // /proc takes no new files, whoever asks (root included).
    platform::SetGameFolder("/proc");
    CFile f;
    EXPECT_FALSE(f.Open("orvel-new.dat", CFile::ACCESS_WRITE));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Write("x", 1), 0);
    // Left at /proc, the setting would reach later tests in this process.
    platform::SetGameFolder("");
}

TEST(CFile, FailedWriteKeepsTheOldFile) {
    TempGameFolder folder;
    folder.Write("Save001.dat", "the old save");
    // A child limited to 1 KiB of file size writes 4 KiB: the write comes up short, Close must
    // refuse to replace the old file and say so.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ kills the process at the limit; ignored, it lets the write fail so
        // that CFile can report it. The limit covers both soft and hard values, which is why it is
        // set in a child.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        CFile w;
        if (!w.Open("save001.dat", CFile::ACCESS_WRITE))
            _exit(10);
        std::string big(4096, 'x');
        int32_t n = w.Write(big.data(), 4096);
        bool closed = w.Close();
        // 10 means Open failed, 11 that the short write or the failed Close went unreported. _exit
        // runs no destructors, so the child leaves the folder to the parent, and any temporary
        // file must be gone by the time Close returns.
        _exit(n < 4096 && !closed ? 0 : 11);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder.Read("Save001.dat"), "the old save");
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(CFile, DiscardKeepsTheOldFile) {
    TempGameFolder folder;
    folder.Write("x.dat", "old");
    CFile w;
    ASSERT_TRUE(w.Open("x.dat", CFile::ACCESS_WRITE));
    w.Write("new", 3);
    w.Discard();
    // Close reports false after Discard, so a caller can't take the dropped data for saved.
    EXPECT_FALSE(w.Close());
    EXPECT_EQ(folder.Read("x.dat"), "old");
}

// A write killed before its rename leaves its temporary file; the next write of the same file
// that goes through clears it away, and leaves every other file alone.
TEST(CFile, AWriteThatGoesThroughClearsTheTemporaryFilesOfEarlierKilledOnes) {
    TempGameFolder folder;
    folder.Write("Save001.dat", "old");
    // The form cleared is a dot, the file's name in its exact case, a dot and six letters or
    // digits.
    const std::vector<std::string> stale = {".Save001.dat.Ab3xZ9", ".Save001.dat.000000"};
    // Each name breaks one part of that form: five characters, seven, another file, a hyphen, no
    // leading dot, other letter case.
    const std::vector<std::string> kept = {".Save001.dat.Ab3xZ",  ".Save001.dat.Ab3xZ90",
                                           ".Save002.dat.Ab3xZ9", ".Save001.dat.Ab-xZ9",
                                           "Save001.dat.Ab3xZ9",  ".save001.dat.Ab3xZ9"};
    for (const auto& name : stale)
        folder.Write(name, "killed");
    for (const auto& name : kept)
        folder.Write(name, "someone's");
    CFile w;
    ASSERT_TRUE(w.Open("Save001.dat", CFile::ACCESS_WRITE));
    ASSERT_EQ(w.Write("new", 3), 3);
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(folder.Read("Save001.dat"), "new");
    for (const auto& name : stale)
        EXPECT_FALSE(folder.Exists(name)) << name;
    for (const auto& name : kept)
        EXPECT_EQ(folder.Read(name), "someone's") << name;

    // A write that fails clears nothing.
    folder.Write(stale[0], "killed");
    ASSERT_TRUE(w.Open("Save001.dat", CFile::ACCESS_WRITE));
    w.Discard();
    EXPECT_FALSE(w.Close());
    EXPECT_TRUE(folder.Exists(stale[0]));
}

TEST(CFile, TimesRoundTripInEveryZone) {
    TempGameFolder folder;
    folder.Write("p.bmp", "x");
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned; oldTz itself still tells
    // an unset TZ from an empty one.
    std::string saved = oldTz ? oldTz : "";
    for (const char* tz : {"UTC", "Asia/Tokyo", "America/Los_Angeles", "Pacific/Chatham"}) {
        setenv("TZ", tz, 1);
        tzset();
        CFile f;
        ASSERT_TRUE(f.Open("p.bmp", CFile::ACCESS_READWRITE));
        // The date is year * 10000 + month * 100 + day. Midnight is a different instant in each
        // zone, so it comes back unchanged only if setting and getting use the same local time.
        ASSERT_TRUE(f.SetTimeNumbers(19990101, 0)) << tz;
        int32_t d = 0, t = -1;
        ASSERT_TRUE(f.GetTimeNumbers(d, t));
        EXPECT_EQ(d, 19990101) << tz;
        EXPECT_EQ(t, 0) << tz;
        // "1999/01/01 00:00" is 16 characters plus the NUL.
        char text[17];
        ASSERT_TRUE(f.GetTimeText(text, sizeof text));
        EXPECT_STREQ(text, "1999/01/01 00:00") << tz;
    }
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(CFile, DeleteNeedsAnExistingFile) {
    TempGameFolder folder;
    folder.Write("Save700.dat", "x");
    CFile f;
    // Delete needs no open file and also matches names without case.
    EXPECT_TRUE(f.Delete("SAVE700.DAT"));
    EXPECT_FALSE(folder.Exists("Save700.dat"));
    EXPECT_FALSE(f.Delete("Save700.dat"));
    EXPECT_FALSE(f.Delete("..\\Save700.dat"));
}

} // namespace

#include "data/CMutex.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string UniqueName() {
    return "orvel-test-mutex-" + std::to_string(getpid());
}

TEST(CMutex, SecondProcessIsRefusedUntilTheFirstGoes) {
    const std::string name = UniqueName();
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CMutex m;
        char ok = m.Acquire(name.c_str()) && m.IsHeld() ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char c;
        (void)!read(toChild[0], &c, 1); // hold the lock until told to die
        _exit(0);                       // no Close: the kernel must release the lock
    }
    char got = 0;
    ASSERT_EQ(read(toParent[0], &got, 1), 1);
    ASSERT_EQ(got, 'y');
    {
        CMutex second;
        EXPECT_FALSE(second.Acquire(name.c_str()));
        EXPECT_FALSE(second.IsHeld());
    }
    (void)!write(toChild[1], "x", 1);
    waitpid(pid, nullptr, 0);
    CMutex third;
    EXPECT_TRUE(third.Acquire(name.c_str()));
    EXPECT_TRUE(third.IsHeld());
    third.Close();
    EXPECT_FALSE(third.IsHeld());
}

TEST(CMutex, FailedCreationDoesNotClaimTheLock) {
    const char* old = getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", "/nonexistent-orvel-dir", 1);
    CMutex m;
    // No other instance is known to run, so the program may go on, but nothing is held.
    EXPECT_TRUE(m.Acquire(UniqueName().c_str()));
    EXPECT_FALSE(m.IsHeld());
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace

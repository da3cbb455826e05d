// The scratch helpers every other test leans on.
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace drovane::test;

TEST(Scratch, WritesReadsAndCleansUp)
{
    std::string kept;
    {
        ScratchDir dir;
        ASSERT_FALSE(dir.path().empty());
        kept = dir.path();
        ASSERT_TRUE(write_file(dir.join("a/b/c.txt"), std::string("hello")));
        auto bytes = read_file(dir.join("a/b/c.txt"));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    }
    EXPECT_FALSE(file_exists(kept));
}

// Runs `child` in a forked process that ends with exit(0); the path it reports through the pipe.
static std::string in_child_that_exits(void (*child)(int fd))
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
        std::exit(0);
    }
    close(fds[1]);
    char buf[512] = {};
    ssize_t got = read(fds[0], buf, sizeof(buf) - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return got > 0 ? std::string(buf, static_cast<size_t>(got)) : "";
}

TEST(Scratch, DirectoriesThatOutliveTheirProcessAreRemovedWhenItExits)
{
    // One held by an object that is never destroyed, as a fuzz target's run-long world is.
    std::string leaked = in_child_that_exits([](int fd) {
        static ScratchDir* dir = new ScratchDir();
        write_file(dir->join("a/b.txt"), std::string("x"));
        ssize_t written = write(fd, dir->path().data(), dir->path().size());
        (void)written;
    });
    ASSERT_FALSE(leaked.empty());
    EXPECT_FALSE(file_exists(leaked));

    // A child that inherits the list through fork leaves its parent's directories alone.
    ScratchDir mine;
    ASSERT_TRUE(write_file(mine.join("keep.txt"), std::string("x")));
    in_child_that_exits([](int fd) {
        ScratchDir own;
        ssize_t written = write(fd, own.path().data(), own.path().size());
        (void)written;
    });
    EXPECT_TRUE(file_exists(mine.join("keep.txt")));
}

// A folder the program made that is still there after its clean-up fails the run, and names itself.
TEST(Scratch, AFolderLeftBehindFailsTheProgramAtItsEnd)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        scratch_check_at_exit();
        std::string path;
        {
            ScratchDir dir;
            path = dir.path();
        }
        // As a folder whose removal failed would stay.
        mkdir(path.c_str(), 0700);
        std::exit(0);
    }
    close(fds[1]);
    std::string said;
    char buf[512];
    for (ssize_t got; (got = read(fds[0], buf, sizeof(buf))) > 0;) {
        said.append(buf, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    size_t at = said.find("scratch directory left behind: ");
    ASSERT_NE(at, std::string::npos) << said;
    std::string path = said.substr(at + 31);
    path = path.substr(0, path.find('\n'));
    EXPECT_TRUE(file_exists(path));
    rmdir(path.c_str());

    // A program that removes its folders ends as it would.
    pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        scratch_check_at_exit();
        ScratchDir dir;
        write_file(dir.join("a/b.txt"), std::string("x"));
        std::exit(0);
    }
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// SPDX-License-Identifier: MIT
// The tests' runner itself: a child's last lines are read, and no wait outlasts
// its limit, not even when something the child left running holds its pipes;
// a child's stderr sent away cannot stop it.
#include "support/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// The child ends at once; what it started sleeps on with the child's stderr
// and stdout. The wait returns the child's status and its last line, and is
// asked again only while the child has not yet ended on a loaded machine.
TEST(Process, AWaitEndsWhenTheChildDoesThoughItsPipesStayOpen)
{
    SpawnOptions how;
    how.read_stdout = true;
    Child child = spawn({"sh", "-c", "sleep 600 & echo out; echo last >&2; exit 3"}, ".", {}, how);
    const int group = child.pid;
    ASSERT_GT(group, 0);
    std::optional<int> status;
    for (const auto until = std::chrono::steady_clock::now() + hang_limit;
         !status && std::chrono::steady_clock::now() < until;)
        status = wait_exit(child, 2s);
    kill(-group, SIGKILL);
    kill_child(child);
    ASSERT_TRUE(status) << "still running after " << hang_limit.count() << " s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << describe_status(*status);
    EXPECT_EQ(child.stderr_text, "last\n");
    EXPECT_EQ(child.stdout_text, "out\n");
}

// A program that writes more than a pipe holds before it ends is read whole.
TEST(Process, RunProgramReadsAllItsOutput)
{
    const ProgramRun run = run_program({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x"});
    ASSERT_TRUE(run.succeeded()) << run.output.substr(0, 200);
    EXPECT_EQ(run.output, std::string(200000, 'x'));
}

// A server whose stderr nobody reads (Xvfb's) may say more than a pipe holds
// and must go on all the same: with its stderr on /dev/null it ends without a
// byte read, and its stdout is still read.
TEST(Process, StderrToNullNeverFillsUp)
{
    SpawnOptions how(Stderr::null);
    how.read_stdout = true;
    Child child = spawn({"sh", "-c", "head -c 200000 /dev/zero >&2; echo done"}, ".", {}, how);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(child.stderr_fd, -1);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "still writing after " << hang_limit.count() << " s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_EQ(child.stdout_text, "done\n");
    EXPECT_EQ(child.stderr_text, "");
}

} // namespace

// SPDX-License-Identifier: MIT
// The real program started on broken res/ folders: a bad picture stops it
// before any window opens, naming the file; bad music leaves it running silent
// with one warning; no display is one line and status 1.
//
// Index
//   A bad picture    status 1, one line naming it, no window, no sound
//   Bad music        the intro runs silent after one warning
//   No display       one line, status 1
#include "support/real_program.h"
#include "support/xwindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One way of spoiling a file, named as its test cases are.
struct Damage {
    const char* name;
    void (*spoil)(const std::string& path);
};

void cut_in_half(const std::string& path)
{
    std::vector<std::uint8_t> bytes = read_bytes(path);
    bytes.resize(bytes.size() / 2);
    write_bytes(path, bytes);
}

// Not a BMP and not a module: no loader recognises the first bytes.
void garble(const std::string& path)
{
    std::vector<std::uint8_t> bytes(4096);
    std::uint32_t x = 0x2545f491;
    for (auto& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = std::uint8_t(x);
    }
    bytes[0] = 'Q';
    write_bytes(path, bytes);
}

constexpr Damage intact = {"intact", [](const std::string&) {}};
constexpr Damage missing = {"missing", [](const std::string& p) { fs::remove(p); }};
constexpr Damage truncated = {"truncated", cut_in_half};
constexpr Damage garbage = {"garbage", garble};
constexpr Damage unreadable = {"unreadable", [](const std::string& p) { chmod(p.c_str(), 0); }};
constexpr Damage damages[] = {
    missing,
    {"empty", [](const std::string& p) { write_bytes(p, {}); }},
    truncated,
    garbage,
    {"directory",
     [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
     }},
    unreadable,
};

std::string listing(const std::string& root)
{
    std::string names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        names += entry.path().string() + "\n";
    return names;
}

struct BadFile {
    const char* file; // under the start folder
    Damage damage;
};

// Each file with each damage, after the given cases.
std::vector<BadFile> every_damage(std::initializer_list<const char*> files,
                                  std::vector<BadFile> cases = {})
{
    for (const char* file : files)
        for (const Damage& d : damages)
            cases.push_back({file, d});
    return cases;
}

// Readable names in ctest's list instead of the bytes of the record.
void PrintTo(const BadFile& bad, std::ostream* out)
{
    *out << bad.file << " " << bad.damage.name;
}

std::string case_name(const ::testing::TestParamInfo<BadFile>& info)
{
    std::string name = fs::path(info.param.file).stem().string() + "_" + info.param.damage.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The intro started in folder, which must end by itself with status 1; its
// stderr, as lines (all of it in the failure message).
std::vector<std::string> lines_of_failed_start(const std::string& folder,
                                               const std::vector<std::string>& env)
{
    Child child = spawn({intro_binary()}, folder, env);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    if (!status) {
        ADD_FAILURE() << "still running " << hang_limit.count() << " s after start";
        return {};
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status) << "\n"
                                                                 << child.stderr_text;
    return lines_of(child.stderr_text);
}

// A start folder whose res/ has the one bad file of the case.
class SpoiledRes : public ::testing::TestWithParam<BadFile> {
  protected:
    TempDir dir;
    BadFile bad = GetParam();
    SpawnOptions how;                     // how the intro is started
    std::string program = intro_binary(); // and which

    void SetUp() override
    {
        ASSERT_TRUE(write_res(dir.path + "/res"));
        // root reads a chmod 000 file all the same: the intro then runs as
        // nobody, in a start folder it may enter, from a copy there, as the
        // build may lie where nobody cannot reach (a home folder of mode 0700,
        // as Debian 13 makes them).
        if (bad.damage.spoil == unreadable.spoil && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr) << "no user nobody to run the intro as";
            how.uid = int(nobody->pw_uid);
            how.gid = int(nobody->pw_gid);
            ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
            program = dir.path + "/tavolin2";
            std::error_code ec;
            ASSERT_TRUE(fs::copy_file(intro_binary(), program, ec)) << ec.message();
        }
        bad.damage.spoil(dir.path + "/" + bad.file);
    }
};

//-----------------------------------------------------------------------------
// A bad picture: status 1, one line naming it, no window, no sound
//-----------------------------------------------------------------------------

class BadPicture : public SpoiledRes {};

TEST_P(BadPicture, StopsBeforeAnyWindowNamingTheFile)
{
    if (const std::string why = missing_programs({"Xvfb"}); !why.empty())
        GTEST_SKIP() << why;
    const std::string before = listing(dir.path);

    XServer x;
    ASSERT_TRUE(x.start()) << "no Xvfb could be started";
    Display* d = connect_display(x.display());
    ASSERT_NE(d, nullptr);
    watch_new_windows(d);

    // Disk audio would leave a file behind if the program got as far as audio.
    Child child = spawn({program}, dir.path,
                        {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                         "SDL_DISKAUDIOFILE=" + dir.path + "/audio.raw", "SDL_DISKAUDIODELAY=0"},
                        how);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "still running " << hang_limit.count() << " s after start";
    EXPECT_TRUE(WIFEXITED(*status)) << describe_status(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1) << describe_status(*status);

    const std::vector<std::string> lines = lines_of(child.stderr_text);
    ASSERT_EQ(lines.size(), 1u) << child.stderr_text;
    EXPECT_NE(lines[0].find(bad.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(dir.path), std::string::npos)
        << "the line should say which folder res/ was looked up in: " << lines[0];

    EXPECT_EQ(new_windows_seen(d), 0) << "a window was created";
    disconnect_display(d);
    EXPECT_EQ(listing(dir.path), before) << "the program wrote something";
}

INSTANTIATE_TEST_SUITE_P(Table, BadPicture,
                         ::testing::ValuesIn(every_damage({"res/back.dat", "res/sl7.dat"})),
                         case_name);

// Every picture is tried, so one run names all of them, in load order, on both
// SDL 1.2 implementations.
class BadPictures : public ::testing::TestWithParam<Sdl> {};

TEST_P(BadPictures, OneRunNamesEveryBadFile)
{
    const SdlLibrary lib = find_sdl(GetParam());
    if (!lib.here)
        GTEST_SKIP() << lib.why_not;
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), lib.env.begin(), lib.env.end());
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    missing.spoil(dir.path + "/res/back.dat");
    garbage.spoil(dir.path + "/res/sl3.dat");
    truncated.spoil(dir.path + "/res/sl15.dat");

    const std::vector<std::string> lines = lines_of_failed_start(dir.path, env);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("res/back.dat"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("res/sl3.dat"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("res/sl15.dat"), std::string::npos) << lines[2];
}

INSTANTIATE_TEST_SUITE_P(BothSdls, BadPictures, ::testing::Values(Sdl::classic, Sdl::compat),
                         sdl_case_name<::testing::TestParamInfo<Sdl>>);

// No res/ folder, or a file in its place: one line naming the folder, not one
// for each file. A start folder deleted since is said to be gone.
struct NoRes {
    const char* name;
    void (*make)(const std::string& start);
    bool delete_start; // the folder is deleted once the intro's shell is in it
    const char* line;  // a part of the one line
};

const NoRes no_res_cases[] = {
    {"missing", [](const std::string& start) { fs::remove_all(start + "/res"); }, false,
     "cannot load res/: No such file or directory (res/ is looked up in the folder the intro "
     "was started from, /"},
    {"a_file",
     [](const std::string& start) {
         fs::remove_all(start + "/res");
         write_bytes(start + "/res", standin_bmp(0));
     },
     false, "cannot load res/: not a folder"},
    {"start_folder_deleted", [](const std::string&) {}, true,
     "cannot load res/: No such file or directory (res/ is looked up in the folder the intro "
     "was started from, which no longer exists)"},
};

TEST(NoResFolder, OneLineNamesTheFolder)
{
    for (const NoRes& c : no_res_cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string start = dir.path + "/start";
        ASSERT_TRUE(write_res(start + "/res"));
        c.make(start);
        Child child = spawn({"/bin/sh", "-c",
                             "cd \"$0\" && { [ -z \"$2\" ] || rm -r \"$0\"; } && exec \"$1\"",
                             start, intro_binary(), c.delete_start ? "delete" : ""},
                            dir.path, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        const std::optional<int> status = wait_or_kill(child, hang_limit);
        ASSERT_TRUE(status) << "still running " << hang_limit.count() << " s after start";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << describe_status(*status);
        const std::vector<std::string> lines = lines_of(child.stderr_text);
        ASSERT_EQ(lines.size(), 1u) << child.stderr_text;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    }
}

//-----------------------------------------------------------------------------
// Bad music: the intro runs silent after one warning; SIGTERM ends it
//-----------------------------------------------------------------------------

class BadMusic : public SpoiledRes {};

TEST_P(BadMusic, RunsSilentWithOneWarning)
{
    Child child =
        spawn({program}, dir.path, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, how);
    // The warning, if any, comes after the stop handlers are in place.
    const bool warned = wait_until(
        [&] {
            drain_stderr(child);
            return handles_stop_signals(child.pid)
                && (bad.damage.spoil == intact.spoil
                    || child.stderr_text.find('\n') != std::string::npos);
        },
        hang_limit);
    // A few frames more: a music handle that failed to load must not be used.
    const std::optional<int> early = wait_exit(child, 300ms);
    if (early) {
        FAIL() << "ended by itself: " << describe_status(*early) << "\n" << child.stderr_text;
    }
    ASSERT_TRUE(warned) << "no warning: " << child.stderr_text;

    kill(child.pid, SIGTERM);
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(status) << "SIGTERM did not end it";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);

    const std::vector<std::string> lines = lines_of(child.stderr_text);
    if (bad.damage.spoil == intact.spoil) {
        EXPECT_TRUE(lines.empty()) << child.stderr_text;
    } else {
        ASSERT_EQ(lines.size(), 1u) << child.stderr_text;
        EXPECT_NE(lines[0].find("res/zozom.xm"), std::string::npos) << lines[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadMusic,
                         ::testing::ValuesIn(every_damage({"res/zozom.xm"},
                                                          {{"res/zozom.xm", intact}})),
                         case_name);

//-----------------------------------------------------------------------------
// No display: one line, status 1
//-----------------------------------------------------------------------------

class NoDisplay : public ::testing::TestWithParam<Sdl> {};

TEST_P(NoDisplay, OneLineAndStatusOne)
{
    const SdlLibrary lib = find_sdl(GetParam());
    if (!lib.here)
        GTEST_SKIP() << lib.why_not;
    // A display number nothing listens on: the tests' servers take the lowest free.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=x11", "DISPLAY=:79", "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), lib.env.begin(), lib.env.end());
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    const std::vector<std::string> lines = lines_of_failed_start(dir.path, env);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("window"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(BothSdls, NoDisplay, ::testing::Values(Sdl::classic, Sdl::compat),
                         sdl_case_name<::testing::TestParamInfo<Sdl>>);

} // namespace

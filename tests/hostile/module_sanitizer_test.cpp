// SPDX-License-Identifier: MIT
// Every module the intro accepts, hostile ones mended, played by a module
// player built with AddressSanitizer and UndefinedBehaviorSanitizer
// (scripts/mikmod-sanitize.sh, built once into the cache by make test's
// set-up) in place of the system's, on both SDLs: the player must read
// nothing out of bounds and do nothing undefined on any of them. Where the
// sanitizers cannot run, valgrind_test.cpp plays the same modules.
#include "support/hostile_media.h"
#include "support/real_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The sanitized player: the folder of its libmikmod.so.3 and the runtime a
// program built without the sanitizers preloads for it. Empty, with why,
// where the set-up has not built it.
struct SanitizedPlayer {
    std::string lib, runtime, why_not;
};

const SanitizedPlayer& sanitized_player()
{
    static const SanitizedPlayer player = [] {
        SanitizedPlayer p;
        const std::string script = std::string(TAVOLIN_SOURCE_DIR) + "/scripts/mikmod-sanitize.sh";
        const ProgramRun run = run_program({script, "--cached"});
        std::string said = run.output;
        while (!said.empty() && said.back() == '\n')
            said.pop_back();
        if (!run.succeeded()) {
            p.why_not = said.empty() ? script + " --cached failed" : said;
            return p;
        }
        std::ifstream(said + "/asan-runtime") >> p.runtime;
        p.lib = said + "/lib";
        if (p.runtime.empty())
            p.why_not = "no asan-runtime in " + said;
        return p;
    }();
    return player;
}

// A sanitizer's report names the fault on a line of its own.
bool is_report(const std::string& line)
{
    return line.find("runtime error:") != std::string::npos
        || line.find("ERROR: AddressSanitizer") != std::string::npos;
}

// What every module with an 8-bit sample shows, the tests' own made ones
// unspoiled among them (ours has only 16-bit samples and shows nothing): the
// loader widens each negative sample byte to 16 bits by a left shift,
// undefined for a negative number in C and a multiplication by 256 on every
// machine. It reads and writes nothing amiss, and an 8-bit sample cannot
// avoid it.
constexpr const char* known_report = "playercode/sloader.c:288:";

std::vector<std::string> reports_in(const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text))
        if (is_report(line) && line.find(known_report) == std::string::npos)
            found.push_back(line);
    return found;
}

// The modules: the project's own, and each hostile one the check accepts.
struct Module {
    const char* name;
    XmFault fault;
    bool own = false; // the project's zozom.xm rather than a made one
};

const Module modules[] = {
    {"own_zozom", XmFault::none, true},
    {"sound", XmFault::none},
    {"empty_instrument", XmFault::empty_instrument},
    {"table_past_samples", XmFault::table_past_samples},
    {"empty_instrument_unplayed", XmFault::empty_instrument_unplayed},
    {"instrument_past_count", XmFault::instrument_past_count},
    {"note_past_table", XmFault::note_past_table},
    {"jump_past_end", XmFault::jump_past_end},
    {"ping_pong_one_byte", XmFault::ping_pong_one_byte},
    {"ping_pong_one_frame", XmFault::ping_pong_one_frame},
    {"ping_pong_odd_bytes", XmFault::ping_pong_odd_bytes},
    {"ping_pong_four_frames", XmFault::ping_pong_four_frames},
    {"envelope_loop_past_points", XmFault::envelope_loop_past_points},
    {"envelope_sustain_past_points", XmFault::envelope_sustain_past_points},
    {"envelope_points_past_12", XmFault::envelope_points_past_12},
    {"envelope_values_high", XmFault::envelope_values_high},
    {"envelope_values_negative", XmFault::envelope_values_negative},
    {"envelope_ticks_backwards", XmFault::envelope_ticks_backwards},
    {"envelope_position_no_points", XmFault::envelope_position_no_points},
    {"envelope_position_past_table", XmFault::envelope_position_past_table},
    {"envelope_position_no_samples", XmFault::envelope_position_no_samples},
    {"relative_note_high", XmFault::relative_note_high},
    {"porta_up_past_top", XmFault::porta_up_past_top},
    {"porta_down_past_bottom", XmFault::porta_down_past_bottom},
    {"name_high_bytes", XmFault::name_high_bytes},
    {"mod_near_tag_in_pattern", XmFault::mod_near_tag_in_pattern},
    {"stm_signature_untyped", XmFault::stm_signature_untyped},
    {"porta_after_break", XmFault::porta_after_break},
    {"porta_after_jump", XmFault::porta_after_jump},
    {"porta_in_pattern_loop", XmFault::porta_in_pattern_loop},
    {"porta_after_restart", XmFault::porta_after_restart},
    {"porta_under_vibrato", XmFault::porta_under_vibrato},
    {"finetune_high_amiga", XmFault::finetune_high_amiga},
    {"porta_after_tone_porta", XmFault::porta_after_tone_porta},
};

void PrintTo(const Module& m, std::ostream* out)
{
    *out << m.name;
}

// Music mixed, in bytes of 16-bit stereo: classic SDL's disk driver writes
// the mixer's 22,050 frames a second, sdl12-compat's 44,100. Each made song
// lasts under 12 s; 20 s of music plays it through at least once, every pitch
// of the loops included, and the start of ours, its envelopes and effects.
std::uintmax_t music_bytes(Sdl sdl)
{
    constexpr std::uintmax_t seconds = 20;
    return seconds * (sdl == Sdl::classic ? mix_rate : 2 * mix_rate) * 4;
}

class SanitizedModule : public ::testing::TestWithParam<std::tuple<Module, Sdl>> {};

// The disk driver mixes as fast as it can, and the run stops once that much
// music is written, not after a time, so a slow machine plays as much as a
// fast one. A sanitizer report goes on (ASan's too, halt_on_error=0), so one
// run names every fault the module reaches.
TEST_P(SanitizedModule, PlaysWithoutASanitizerReport)
{
    const auto& [module, sdl] = GetParam();
    const SanitizedPlayer& player = sanitized_player();
    if (!player.why_not.empty())
        GTEST_SKIP() << player.why_not;
    const SdlLibrary lib = find_sdl(sdl);
    if (!lib.here)
        GTEST_SKIP() << lib.why_not;
    TempDir dir;
    ASSERT_TRUE(write_res(dir.path + "/res"));
    if (module.own)
        fs::copy_file(fs::path(TAVOLIN_RES_DIR) / "zozom.xm", dir.path + "/res/zozom.xm",
                      fs::copy_options::overwrite_existing);
    else
        write_bytes(dir.path + "/res/zozom.xm", hostile_xm(module.fault));
    const std::string music = dir.path + "/music.raw";
    // sdl12-compat's folder first, where it is the SDL asked for.
    std::string path = player.lib;
    for (const std::string& e : lib.env)
        if (e.rfind("LD_LIBRARY_PATH=", 0) == 0)
            path = e.substr(16) + ":" + path;
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=disk",
                                          "SDL_DISKAUDIOFILE=" + music,
                                          "SDL_DISKAUDIODELAY=0",
                                          "LD_LIBRARY_PATH=" + path,
                                          "LD_PRELOAD=" + player.runtime,
                                          "ASAN_OPTIONS=detect_leaks=0:halt_on_error=0",
                                          "UBSAN_OPTIONS=print_stacktrace=0"};
    Child child = spawn({intro_binary()}, dir.path, env);
    const bool played = wait_until(
        [&] {
            drain_stderr(child);
            std::error_code e;
            return fs::file_size(music, e) >= music_bytes(sdl) && !e;
        },
        hang_limit);
    // The player the intro has mapped is the sanitized one: were it the
    // system's, no module could give a report, and every case would pass.
    std::string maps;
    if (played) {
        std::ifstream in("/proc/" + std::to_string(child.pid) + "/maps");
        maps.assign(std::istreambuf_iterator<char>(in), {});
        kill(child.pid, SIGTERM);
    }
    const std::optional<int> status = wait_or_kill(child, hang_limit);
    ASSERT_TRUE(played) << "less music than asked for after " << hang_limit.count() << " s\n"
                        << child.stderr_text;
    ASSERT_TRUE(status) << "SIGTERM did not end it\n" << child.stderr_text;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    // The maps name the file itself, its links resolved.
    const std::string ours = fs::weakly_canonical(player.lib + "/libmikmod.so.3").string();
    EXPECT_NE(maps.find(ours), std::string::npos) << "the intro did not load " << ours << "\n"
                                                  << maps;
    const std::vector<std::string> reports = reports_in(child.stderr_text);
    EXPECT_TRUE(reports.empty()) << reports.size() << " reports, the first: " << reports[0] << "\n"
                                 << child.stderr_text;
    EXPECT_EQ(child.stderr_text.find("tavolin2:"), std::string::npos) << child.stderr_text;
}

INSTANTIATE_TEST_SUITE_P(Table, SanitizedModule,
                         ::testing::Combine(::testing::ValuesIn(modules),
                                            ::testing::Values(Sdl::classic, Sdl::compat)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                  + sdl_name(std::get<1>(info.param));
                         });

} // namespace

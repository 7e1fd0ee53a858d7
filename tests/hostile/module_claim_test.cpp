// SPDX-License-Identifier: MIT
// The XM check's mirror of the module player's earlier loaders, held against
// the library itself: each loader's signature made to order, answered by
// that loader alone, and the polyglot XMs offered to every loader in the
// order SDL_mixer registers them. What the check passes, the library must
// read as that XM; what it refuses, another loader must take.
#include "load/module_claim.h"
#include "load/xm_check.h"
#include "support/hostile_media.h"

#include <gtest/gtest.h>
#include <mikmod.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

FileBytes view(Bytes& b)
{
    return {b.data(), b.size()};
}

//-----------------------------------------------------------------------------
// Each loader's test
//-----------------------------------------------------------------------------

// text written at `at` in a file of zeros, `times` over, `step` bytes apart
// (0: one after the other).
struct Put {
    std::size_t at;
    const char* text;
    std::size_t times = 1, step = 0;
};

struct ClaimCase {
    const char* name;
    MLOADER* loader; // the library's loader that must answer as the mirror does
    std::size_t size;
    std::vector<Put> puts;
    const char* claim; // nullptr: no earlier loader takes it
    // The library's first version whose loader takes it (libmikmod's
    // encoding); the mirror takes what any version takes.
    long library_from = 0;
};

constexpr long libmikmod_3_3_13 = 3 << 16 | 3 << 8 | 13;

// The 669 test wants tempos of 1 to 32 in its second table.
constexpr Put tempos = {113 + 128, "\x06", 128};

const ClaimCase claim_cases[] = {
    {"669", &load_669, 600, {{0, "if"}, tempos}, "a 669 module"},
    {"669_zero_tempo", &load_669, 600, {{0, "JN"}}, nullptr},
    {"669_cut_short", &load_669, 400, {{0, "if"}, tempos}, nullptr},
    {"amf", &load_amf, 64, {{0, "AMF\x0c"}}, "an AMF module"},
    {"amf_version_8", &load_amf, 64, {{0, "AMF\x08"}}, "an AMF module", libmikmod_3_3_13},
    {"amf_old_version", &load_amf, 64, {{0, "AMF\x07"}}, nullptr},
    {"asylum", &load_asy, 2048, {{0, "ASYLUM Music Format V1.0"}}, "an Asylum module"},
    {"dsm", &load_dsm, 64, {{0, "RIFF"}, {8, "DSMF"}}, "a DSM module"},
    {"far", &load_far, 128, {{0, "FAR\xfe"}, {44, "\r\n\x1a"}}, "a FAR module"},
    {"gdm", &load_gdm, 128, {{0, "GDM\xfe"}, {71, "GMFS"}}, "a GDM module"},
    {"it", &load_it, 256, {{0, "IMPM"}}, "an IT module"},
    {"imf", &load_imf, 1024, {{60, "IM10"}}, "an IMF module"},
    {"imf_bad_channel_status", &load_imf, 1024, {{60, "IM10"}, {64 + 15, "\x03"}}, nullptr},
    {"imf_every_channel_off", &load_imf, 1024, {{60, "IM10"}, {64 + 15, "\x02", 32, 16}}, nullptr},
    {"mod_mk", &load_mod, 2048, {{1080, "M.K."}}, "a MOD module"},
    {"mod_flt8", &load_mod, 2048, {{1080, "FLT8"}}, "a MOD module"},
    {"mod_6chn", &load_mod, 2048, {{1080, "6CHN"}}, "a MOD module"},
    {"mod_12ch", &load_mod, 2048, {{1080, "12CH"}}, "a MOD module"},
    {"mod_16cn", &load_mod, 2048, {{1080, "16CN"}}, "a MOD module"},
    {"mod_cd81", &load_mod, 2048, {{1080, "CD81"}}, "a MOD module"},
    {"mod_m_and_k", &load_mod, 2048, {{1080, "M&K!"}}, "a MOD module", libmikmod_3_3_13},
    {"mod_cd61", &load_mod, 2048, {{1080, "CD61"}}, "a MOD module", libmikmod_3_3_13},
    {"mod_tdz3", &load_mod, 2048, {{1080, "TDZ3"}}, "a MOD module", libmikmod_3_3_13},
    {"mod_fa08", &load_mod, 2048, {{1080, "FA08"}}, "a MOD module", libmikmod_3_3_13},
    {"mod_lard", &load_mod, 2048, {{1080, "LARD"}}, "a MOD module", libmikmod_3_3_13},
    {"mod_flt5", &load_mod, 2048, {{1080, "FLT5"}}, nullptr},
    {"mod_tdz4", &load_mod, 2048, {{1080, "TDZ4"}}, nullptr},
    {"mod_fa05", &load_mod, 2048, {{1080, "FA05"}}, nullptr},
    {"mod_tag_cut_short", &load_mod, 1083, {{1080, "M.K"}}, nullptr},
    {"med", &load_med, 2048, {{0, "MMD1"}}, "a MED module"},
    {"mtm", &load_mtm, 256, {{0, "MTM"}}, "an MTM module"},
    {"okt", &load_okt, 256, {{0, "OKTASONG"}}, "an Oktalyzer module"},
    {"s3m", &load_s3m, 256, {{44, "SCRM"}}, "an S3M module"},
    {"stm", &load_stm, 2048, {{20, "BMOD2STM"}, {29, "\x02"}}, "an STM module"},
    {"stm_other_type", &load_stm, 2048, {{20, "WUZAMOD!"}, {29, "\x01"}}, nullptr},
    {"stx", &load_stx, 2048, {{20, "!Scream!"}, {29, "\x02"}, {60, "SCRM"}}, "an STX module"},
    {"ult", &load_ult, 256, {{0, "MAS_UTrack_V004"}}, "an ULT module"},
    {"ult_version_5", &load_ult, 256, {{0, "MAS_UTrack_V005"}}, nullptr},
    {"uni", &load_uni, 256, {{0, "UN05"}}, "a UNI module"},
    {"uni_aplayer", &load_uni, 256, {{0, "APUN\x01\x03"}}, "a UNI module"},
    {"uni_version_7", &load_uni, 256, {{0, "UN07"}}, nullptr},
};

void PrintTo(const ClaimCase& c, std::ostream* out)
{
    *out << c.name;
}

Bytes made(const ClaimCase& c)
{
    Bytes b(c.size, 0);
    for (const Put& p : c.puts) {
        const std::size_t n = std::strlen(p.text), step = p.step != 0 ? p.step : n;
        for (std::size_t i = 0; i < p.times; ++i)
            std::memcpy(&b[p.at + i * step], p.text, n);
    }
    return b;
}

// The library's own answer, from a child that registers `loader` alone:
// asked for the bytes' title, it says "not a module" only when no loader's
// test took them. A loader once registered stays for the process.
bool library_takes(MLOADER* loader, const Bytes& b)
{
    const pid_t pid = fork();
    if (pid == 0) {
        MikMod_RegisterLoader(loader);
        Player_LoadTitleMem(reinterpret_cast<const char*>(b.data()), int(b.size()));
        _exit(MikMod_errno != MMERR_NOT_A_MODULE ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

class ModuleClaim : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ModuleClaim, MirrorsTheLoadersTest)
{
    const ClaimCase& c = GetParam();
    Bytes bytes = made(c);
    const char* claim = earlier_loader_claim(view(bytes));
    EXPECT_STREQ(claim, c.claim);
    const bool taken_here = c.claim != nullptr && MikMod_GetVersion() >= c.library_from;
    EXPECT_EQ(library_takes(c.loader, bytes), taken_here) << "libmikmod " << MikMod_GetVersion();
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleClaim, ::testing::ValuesIn(claim_cases),
                         [](const auto& info) { return std::string(info.param.name); });

//-----------------------------------------------------------------------------
// Polyglots
//-----------------------------------------------------------------------------

// The player as SDL_mixer sets it up: every loader in its order, no sound.
void start_player()
{
    static const bool started = [] {
        MikMod_RegisterDriver(&drv_nos);
        MikMod_RegisterAllLoaders();
        return MikMod_Init("") == 0;
    }();
    ASSERT_TRUE(started) << MikMod_strerror(MikMod_errno);
}

const XmFault polyglots[] = {
    XmFault::mod_tag_in_pattern,      XmFault::mod_near_tag_in_pattern,
    XmFault::s3m_tag_in_tracker_name, XmFault::stm_signature_in_song_name,
    XmFault::stm_signature_untyped,   XmFault::stx_signatures,
    XmFault::imf_signatures,          XmFault::none,
};

class Polyglot : public ::testing::TestWithParam<XmFault> {};

// The XM loader reads the song name at 17; every earlier one takes a title
// from byte 0, where the XM's magic stands.
TEST_P(Polyglot, ThePlayerReadsWhatTheCheckPassesAsThatXm)
{
    start_player();
    Bytes bytes = hostile_xm(GetParam());
    Why why;
    const bool playable = check_xm(view(bytes), why);
    const char* data = reinterpret_cast<const char*>(bytes.data());
    char* title = Player_LoadTitleMem(data, int(bytes.size()));
    ASSERT_NE(title, nullptr) << MikMod_strerror(MikMod_errno);
    const std::string read_as = title;
    MikMod_free(title);
    const bool read_as_xm = read_as.rfind("Extended Module", 0) != 0;
    if (!playable) {
        // Refused for another reason, it may well be read as an XM.
        if (std::strstr(why.text, "would read as") != nullptr)
            EXPECT_FALSE(read_as_xm) << why.text << ", yet the XM loader took it";
        return;
    }
    EXPECT_TRUE(read_as_xm) << "played, yet another loader took it: " << read_as;
    MODULE* module = Player_LoadMem(data, int(bytes.size()), 64, 0);
    ASSERT_NE(module, nullptr) << MikMod_strerror(MikMod_errno);
    EXPECT_NE(std::string(module->modtype).find("(XM format 1.04)"), std::string::npos)
        << module->modtype;
    Player_Free(module);
}

INSTANTIATE_TEST_SUITE_P(Table, Polyglot, ::testing::ValuesIn(polyglots),
                         [](const auto& info) { return xm_fault_name(info.param); });

} // namespace

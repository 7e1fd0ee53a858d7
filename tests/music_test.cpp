// SPDX-License-Identifier: MIT
// The soundtrack: res/zozom.xm as the build made it, played through SDL_mixer
// (MikMod) the way the intro plays it, loaded and rendered by libopenmpt and
// libxmp, and made again by xmgen to show it comes out the same every time.
// The players exit 0 whatever happens, so their text is what is checked.
// The arrangement's promises are measured on renders: how far its loudness
// moves, the lead over the pads, a breakdown without them, nothing above the
// 22,050 Hz mix's reach.
//
// Index
//   Fixture              the module, the work folder, the renders
//   SDL_mixer            the intro's own player, loud but unclipped
//   libopenmpt, libxmp   two other players agree on length and level
//   The arrangement      loudness, lead, breakdown, no verbatim repeats, bandwidth
//   mixrender            one turn of the loop
//   xmgen                the same bytes every run, the song file's errors
#include "support/disk_audio.h"
#include "support/process.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

//-----------------------------------------------------------------------------
// Fixture
//-----------------------------------------------------------------------------

namespace fs = std::filesystem;

const fs::path module_path = TAVOLIN_MODULE;
// ctest runs every case in a process of its own, several at once: each gets a
// folder of its own for the renders it writes.
const fs::path work_dir =
    fs::path(TAVOLIN_TEST_DIR) / ("music_test.files." + std::to_string(getpid()));

// What a player said; they exit 0 whatever happens.
std::string said(const std::vector<std::string>& argv)
{
    return run_program(argv).output;
}

std::vector<std::string> openmpt_render(const fs::path& module)
{
    return {"openmpt123", "--quiet",  "--render", "--output-type", "wav", "--samplerate", "44100",
            "--no-float", "--dither", "0",        module};
}

std::vector<char> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Signed 16-bit little-endian frames, from byte offset first on.
std::vector<std::int16_t> read_pcm(const fs::path& path, std::size_t first)
{
    auto bytes = read_bytes(path);
    std::vector<std::int16_t> s;
    for (std::size_t i = first; i + 1 < bytes.size(); i += 2)
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i])
                                              | static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return s;
}

int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    int p = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i)
        p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

class Music : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(work_dir); }
    void TearDown() override { fs::remove_all(work_dir); }
};

//-----------------------------------------------------------------------------
// SDL_mixer
//-----------------------------------------------------------------------------

// Plays the module looping, as the intro does, through the classic disk
// driver, which mixes as fast as it can: in a second or two of wall time it
// has written past the song's end and into its restart.
TEST_F(Music, PlaysThroughSdlMixerLoudButUnclipped)
{
    const fs::path raw = work_dir / "mixer.raw";
    use_disk_audio(raw);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_TRUE(open_mixer_as_intro()) << Mix_GetError();
    Mix_Music* music = Mix_LoadMUS(module_path.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0);

    // The driver writes silence while the module loads, for as long as that
    // takes on this machine, so the waiting counts music: from the first
    // sound on, 160 s of it, the song and a good part of its restart. The
    // wall-time limit only stops a mixer that never gets there.
    constexpr std::uintmax_t bytes_per_second = mix_rate * mix_channels * sizeof(std::int16_t);
    constexpr std::uintmax_t music_wanted = 160 * bytes_per_second;
    std::uintmax_t scanned = 0, sound_from = UINTMAX_MAX;
    std::error_code ec;
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 300000; SDL_Delay(20)) {
        const std::uintmax_t size = fs::file_size(raw, ec);
        if (ec)
            continue;
        if (sound_from == UINTMAX_MAX && size > scanned) {
            std::ifstream in(raw, std::ios::binary);
            in.seekg(std::streamoff(scanned));
            std::vector<char> fresh(size - scanned);
            in.read(fresh.data(), std::streamsize(fresh.size()));
            const auto hit = std::find_if(fresh.begin(), fresh.begin() + in.gcount(),
                                          [](char b) { return b != 0; });
            if (hit != fresh.begin() + in.gcount())
                sound_from = scanned + std::uintmax_t(hit - fresh.begin());
            scanned += std::uintmax_t(in.gcount());
        }
        if (sound_from != UINTMAX_MAX && size - sound_from >= music_wanted)
            break;
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();

    auto s = read_pcm(raw, 0);
    auto first =
        std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; }) - s.begin();
    constexpr std::size_t second = mix_rate * mix_channels; // samples
    ASSERT_GT(s.size() - first, 150 * second) << "less than 150 s of music was mixed";

    // Over the whole song and its restart: loud (above -12 dBFS), never at
    // full scale, and no ten-second stretch near silence.
    int top = peak(s, first, s.size());
    EXPECT_GT(top, 32768 / 4);
    EXPECT_LT(top, 32767);
    for (std::size_t at = first; at + 10 * second <= s.size(); at += 10 * second)
        EXPECT_GT(peak(s, at, at + 10 * second), 32768 / 16)
            << "quiet at " << (at - first) / second << " s";
}

//-----------------------------------------------------------------------------
// libopenmpt, libxmp
//-----------------------------------------------------------------------------

double openmpt_seconds(const std::string& info)
{
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Duration\.+: (\d+):(\d+)\.(\d+))")))
        return -1;
    return std::stoi(m[1]) * 60 + std::stoi(m[2]) + std::stoi(m[3]) / 1000.0;
}

double xmp_seconds(const std::string& info)
{
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Duration\s*: (\d+)min(\d+)s)")))
        return -1;
    return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

TEST_F(Music, OpenmptAndXmpAgreeOnTheLength)
{
    std::string openmpt = said({"openmpt123", "--info", "--subsong", "0", module_path});
    std::string xmp = said({"xmp", "--load-only", module_path});
    EXPECT_NE(openmpt.find("Channels...: 8"), std::string::npos) << openmpt;
    EXPECT_NE(xmp.find("Channels     : 8"), std::string::npos) << xmp;
    double a = openmpt_seconds(openmpt), b = xmp_seconds(xmp);
    ASSERT_GT(a, 0) << openmpt;
    ASSERT_GT(b, 0) << xmp;
    EXPECT_GE(a, 90.0);
    EXPECT_GE(b, 90.0);
    EXPECT_LE(std::fabs(a - b), 1.0) << "openmpt " << a << " s, xmp " << b << " s";
}

// Both render the whole song; skip the WAV header and look at the music.
TEST_F(Music, OpenmptAndXmpRendersAreLoudButUnclipped)
{
    const fs::path copy = work_dir / "render.xm";
    fs::copy_file(module_path, copy, fs::copy_options::overwrite_existing);
    const fs::path openmpt_wav = work_dir / "render.xm.wav", xmp_wav = work_dir / "xmp.wav";
    fs::remove(openmpt_wav);
    fs::remove(xmp_wav);
    said(openmpt_render(copy));
    said({"xmp", "-q", "-o", xmp_wav, copy});
    for (const fs::path& wav : {openmpt_wav, xmp_wav}) {
        auto s = read_pcm(wav, 44);
        EXPECT_GT(s.size(), 90u * 44100 * 2) << wav;
        EXPECT_GT(peak(s, 0, s.size()), 32768 / 4) << wav;
        EXPECT_LT(peak(s, 0, s.size()), 32767) << wav;
    }
}

//-----------------------------------------------------------------------------
// The arrangement
//-----------------------------------------------------------------------------

// A WAV file's frames, its channels averaged; rate from its header.
struct Sound {
    int rate = 0;
    std::vector<double> mono;
};

std::uint32_t little(const std::vector<char>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

Sound read_wav(const fs::path& path)
{
    auto b = read_bytes(path);
    Sound out;
    int channels = 2;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::uint32_t size = little(b, at + 4, 4);
        if (!std::memcmp(&b[at], "fmt ", 4)) {
            channels = static_cast<int>(little(b, at + 10, 2));
            out.rate = static_cast<int>(little(b, at + 12, 4));
        } else if (!std::memcmp(&b[at], "data", 4)) {
            std::size_t end = std::min<std::size_t>(b.size(), at + 8 + size);
            for (std::size_t i = at + 8; i + 2 * channels <= end; i += 2 * channels) {
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<std::int16_t>(little(b, i + 2 * c, 2));
                out.mono.push_back(sum / channels);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// RMS in dB of full scale over [from, to) seconds.
double level_db(const Sound& s, double from, double to)
{
    auto a = static_cast<std::size_t>(from * s.rate);
    auto b = std::min(s.mono.size(), static_cast<std::size_t>(to * s.rate));
    double sum = 1e-9;
    for (std::size_t i = a; i < b; ++i)
        sum += s.mono[i] * s.mono[i];
    return 10 * std::log10(sum / std::max<std::size_t>(1, b - a) / (32768.0 * 32768.0));
}

Sound render_openmpt()
{
    const fs::path copy = work_dir / "arrangement.xm", wav = work_dir / "arrangement.xm.wav";
    fs::copy_file(module_path, copy, fs::copy_options::overwrite_existing);
    fs::remove(wav);
    said(openmpt_render(copy));
    return read_wav(wav);
}

// libxmp with only the given channels sounding ("0" or "4,5").
Sound render_xmp_solo(const std::string& channels)
{
    const fs::path wav = work_dir / ("solo-" + channels + ".wav");
    fs::remove(wav);
    said({"xmp", "-q", "-S", channels, "-o", wav, module_path});
    return read_wav(wav);
}

// The song's channels, as zozom.song names them.
constexpr const char* lead = "0";
constexpr const char* arp_and_pads = "2,4,5";
constexpr const char* pads = "4,5";

// Seconds per 64-row pattern, from the module's speed and tempo.
double pattern_seconds()
{
    auto b = read_bytes(module_path);
    return 64 * little(b, 76, 2) * 2.5 / little(b, 78, 2);
}

// Between the loudest and the quietest five seconds, once the song is under
// way: a song whose texture never changes stays within 2 dB.
TEST_F(Music, LoudnessMovesByAtLeastSixDecibels)
{
    Sound s = render_openmpt();
    ASSERT_EQ(s.rate, 44100);
    double loudest = -200, quietest = 0;
    for (double at = 10; (at + 5) * s.rate <= s.mono.size(); at += 5) {
        double db = level_db(s, at, at + 5);
        loudest = std::max(loudest, db);
        quietest = std::min(quietest, db);
    }
    EXPECT_GE(loudest - quietest, 6.0) << "loudest " << loudest << " dB, quietest " << quietest;
}

TEST_F(Music, LeadStandsAboveThePads)
{
    Sound l = render_xmp_solo(lead), p = render_xmp_solo(pads);
    ASSERT_GT(l.mono.size(), 90u * 44100);
    ASSERT_GT(p.mono.size(), 90u * 44100);
    double end = static_cast<double>(l.mono.size()) / l.rate;
    EXPECT_GE(level_db(l, 0, end) - level_db(p, 0, end), 3.0);
}

// A whole pattern, past the opening, in which the band plays on while the
// arpeggio and both pads are silent.
TEST_F(Music, BreakdownDropsThePadsAndTheArpeggio)
{
    Sound quiet = render_xmp_solo(arp_and_pads), all = render_xmp_solo("0-7");
    double rows = pattern_seconds();
    ASSERT_GT(rows, 5.0);
    int found = 0;
    for (double at = rows; (at + rows) * all.rate <= all.mono.size(); at += rows)
        if (level_db(quiet, at + 0.5, at + rows) < -50 && level_db(all, at, at + rows) > -35)
            ++found;
    EXPECT_GE(found, 1);
}

// Every pattern differs from every other: xmgen stores identical ones once,
// so as many patterns as orders means no section comes back verbatim.
TEST_F(Music, NoSectionRepeatsVerbatim)
{
    auto b = read_bytes(module_path);
    ASSERT_GT(b.size(), 80u);
    std::uint32_t orders = little(b, 64, 2), patterns = little(b, 70, 2);
    EXPECT_EQ(patterns, orders);
    EXPECT_GE(little(b, 68, 2), 6u) << "channels";
    EXPECT_GE(little(b, 72, 2), 6u) << "instruments";
}

// Power above 11 kHz against the whole, from a Hann-windowed FFT over the
// render in blocks.
double share_above_db(const Sound& s, double hz)
{
    constexpr std::size_t n = 4096;
    double above = 1e-12, total = 1e-12;
    std::vector<std::complex<double>> x(n);
    for (std::size_t at = 0; at + n <= s.mono.size(); at += n) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = s.mono[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
        for (std::size_t i = 1, j = 0; i < n; ++i) { // bit-reversed order
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(x[i], x[j]);
        }
        for (std::size_t len = 2; len <= n; len <<= 1) {
            std::complex<double> step = std::polar(1.0, -2 * M_PI / len);
            for (std::size_t i = 0; i < n; i += len) {
                std::complex<double> w = 1;
                for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                    auto u = x[i + k], v = x[i + k + len / 2] * w;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        for (std::size_t k = 1; k < n / 2; ++k) {
            double power = std::norm(x[k]);
            total += power;
            if (k * static_cast<double>(s.rate) / n >= hz)
                above += power;
        }
    }
    return 10 * std::log10(above / total);
}

// The intro mixes at 22,050 Hz: what a voice has above 11 kHz is lost there or
// folds back as noise, so the song has next to nothing up there.
TEST_F(Music, LittleAboveElevenKilohertz)
{
    Sound s = render_openmpt();
    ASSERT_GT(s.mono.size(), 90u * 44100);
    EXPECT_LT(share_above_db(s, 11000), -40.0);
}

//-----------------------------------------------------------------------------
// mixrender
//-----------------------------------------------------------------------------

// The render through SDL_mixer is one turn of the intro's loop: as long as
// the song (no silence after it that the intro never plays), ending in sound.
TEST_F(Music, MixrenderWritesOneTurnOfTheLoop)
{
    const fs::path wav = work_dir / "mixrender.wav";
    fs::remove(wav);
    const ProgramRun render = run_program({MIXRENDER, module_path, wav});
    ASSERT_TRUE(render.succeeded()) << render.output;
    Sound s = read_wav(wav);
    ASSERT_EQ(s.rate, mix_rate);
    ASSERT_GT(s.mono.size(), 90u * mix_rate);
    double seconds = static_cast<double>(s.mono.size()) / s.rate;
    double song = openmpt_seconds(said({"openmpt123", "--info", "--subsong", "0", module_path}));
    EXPECT_NEAR(seconds, song, 0.3) << "MikMod's song against libopenmpt's";
    auto last = std::find_if(s.mono.rbegin(), s.mono.rend(), [](double v) { return v != 0; });
    EXPECT_LT(last - s.mono.rbegin(), s.rate / 20) << "silence at the end";
}

//-----------------------------------------------------------------------------
// xmgen
//-----------------------------------------------------------------------------

TEST_F(Music, GenerationIsDeterministic)
{
    const fs::path one = work_dir / "one.xm", two = work_dir / "two.xm";
    for (const fs::path& out : {one, two}) {
        const ProgramRun made = run_program({XMGEN, TAVOLIN_SONG, out});
        ASSERT_TRUE(made.succeeded()) << made.output;
    }
    auto a = read_bytes(one);
    EXPECT_GT(a.size(), 336u);
    EXPECT_EQ(a, read_bytes(two));
    EXPECT_EQ(a, read_bytes(module_path)) << "the build's module differs from a fresh one";
}

// The title line's text after the keyword, up to a comment, as the module's
// 20-byte song name; the first word may also occur inside "title" itself.
TEST_F(Music, TitleIsTheTextAfterTheKeyword)
{
    const std::string body = "instrument lead lead 40\nchannel a lead\nchannel b lead\n"
                             "section s\na .:64\nb .:64\nend\norder s\n";
    struct Case {
        const char* line;
        std::string name;
    } cases[] = {
        {"title it works", "it works"},
        {"title tle", "tle"},
        {"  title\ttitle  of it  # a note", "title  of it"},
    };
    for (const auto& c : cases) {
        const fs::path song = work_dir / "title.song", out = work_dir / "title.xm";
        std::ofstream(song) << c.line << "\n" << body;
        fs::remove(out);
        const ProgramRun made = run_program({XMGEN, song, out});
        ASSERT_TRUE(made.succeeded()) << c.line << ": " << made.output;
        auto b = read_bytes(out);
        ASSERT_GT(b.size(), 37u) << c.line;
        std::string want = c.name;
        want.resize(20, ' ');
        EXPECT_EQ(std::string(b.begin() + 17, b.begin() + 37), want) << c.line;
    }
}

// The compiler refuses a song that does not add up, naming the line.
TEST_F(Music, SongErrorsNameTheLine)
{
    const std::string head = "instrument lead lead 40\nchannel a lead\nchannel b lead\n";
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    } cases[] = {
        {"a short line", head + "section s\na C4:16\nb .:64\nend\norder s\n", ":5:"},
        {"an overlong line", head + "section s\na .:64\nb (C4:16)*5\nend\norder s\n", ":6:"},
        {"an unknown chord",
         head + "figure f C3 1:4\nsection s\nchords Hm:64\na = f\nb .:64\nend\norder s\n", ":6:"},
        {"a missing section", head + "order nowhere\n", ":4:"},
        {"a short line after a section",
         head + "section s\na .:64\nb .:64\nend\nsection t\na C4:16\nb .:64\nend\norder s t\n",
         ":9:"},
        {"a fade too steep", head + "section s\na C4:2 <16:62\nb .:64\nend\norder s\n", ":5:"},
        // A good step before the bad one: the figure must stop there, not loop on it.
        {"a degree above B-7",
         head + "figure f B6 1 1''\nsection s\nchords B:64\na = f\nb .:64\nend\norder s\n", ":7:"},
        {"a degree below C-0",
         head + "figure f C0 1,\nsection s\nchords C:64\na = f\nb .:64\nend\norder s\n", ":7:"},
    };
    for (const auto& c : cases) {
        const fs::path song = work_dir / "bad.song", out = work_dir / "bad.xm";
        std::ofstream(song) << c.text;
        const ProgramRun made = run_program({XMGEN, song, out});
        EXPECT_NE(made.output.find(c.line), std::string::npos) << c.what << ": " << made.output;
        EXPECT_TRUE(made.status && !made.succeeded()) << c.what;
    }
}

} // namespace

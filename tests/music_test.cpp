// The soundtrack: res/zozom.xm as the build made it, played through SDL_mixer
// (MikMod) the way the intro plays it, loaded and rendered by libopenmpt and
// libxmp, and made again by xmgen to show it comes out the same every time.
// The players exit 0 whatever happens, so their text is what is checked.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path module_path = TAVOLIN_MODULE;
const fs::path work_dir = fs::path(TAVOLIN_TEST_DIR) / "music_test.files";

std::string run(const std::string& command)
{
    std::string out;
    if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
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
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    return s;
}

int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to)
{
    int p = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

class Music : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(work_dir); }
};

// ------------------------------------------------------------- SDL_mixer ---

// Plays the module looping, as the intro does, through the classic disk
// driver, which mixes as fast as it can: in a second or two of wall time it
// has written past the song's end and into its restart.
TEST_F(Music, PlaysThroughSdlMixerLoudButUnclipped)
{
    const fs::path raw = work_dir / "mixer.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
    Mix_Music* music = Mix_LoadMUS(module_path.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    ASSERT_EQ(Mix_PlayMusic(music, -1), 0);

    // The driver writes silence while the module loads, for as long as that
    // takes on this machine, so the waiting counts music: from the first
    // sound on, 160 s of it, the song and a good part of its restart. The
    // wall-time limit only stops a mixer that never gets there.
    constexpr std::uintmax_t bytes_per_second = 22050 * 4;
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
    auto first = std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; }) - s.begin();
    ASSERT_GT(s.size() - first, 150u * 44100) << "less than 150 s of music was mixed";

    // Over the whole song and its restart: loud (above -12 dBFS), never at
    // full scale, and no ten-second stretch near silence.
    int top = peak(s, first, s.size());
    EXPECT_GT(top, 32768 / 4);
    EXPECT_LT(top, 32767);
    for (std::size_t at = first; at + 10 * 44100 <= s.size(); at += 10 * 44100)
        EXPECT_GT(peak(s, at, at + 10 * 44100), 32768 / 16) << "quiet at " << (at - first) / 44100 << " s";
}

// ---------------------------------------------------- libopenmpt, libxmp ---

double openmpt_seconds(const std::string& info)
{
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Duration\.+: (\d+):(\d+)\.(\d+))"))) return -1;
    return std::stoi(m[1]) * 60 + std::stoi(m[2]) + std::stoi(m[3]) / 1000.0;
}

double xmp_seconds(const std::string& info)
{
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(R"(Duration\s*: (\d+)min(\d+)s)"))) return -1;
    return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

TEST_F(Music, OpenmptAndXmpAgreeOnTheLength)
{
    std::string openmpt = run("openmpt123 --info --subsong 0 '" + module_path.string() + "'");
    std::string xmp = run("xmp --load-only '" + module_path.string() + "'");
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
TEST_F(Music, OpenmptAndXmpRendersAreNotSilent)
{
    const fs::path copy = work_dir / "render.xm";
    fs::copy_file(module_path, copy, fs::copy_options::overwrite_existing);
    const fs::path openmpt_wav = work_dir / "render.xm.wav", xmp_wav = work_dir / "xmp.wav";
    fs::remove(openmpt_wav);
    fs::remove(xmp_wav);
    run("openmpt123 --quiet --render --output-type wav --samplerate 44100 --no-float --dither 0 '" +
        copy.string() + "'");
    run("xmp -q -o '" + xmp_wav.string() + "' '" + copy.string() + "'");
    for (const fs::path& wav : {openmpt_wav, xmp_wav}) {
        auto s = read_pcm(wav, 44);
        EXPECT_GT(s.size(), 90u * 44100 * 2) << wav;
        EXPECT_GT(peak(s, 0, s.size()), 32768 / 4) << wav;
    }
}

// ------------------------------------------------------------- xmgen ---

TEST_F(Music, GenerationIsDeterministic)
{
    const fs::path one = work_dir / "one.xm", two = work_dir / "two.xm";
    for (const fs::path& out : {one, two})
        ASSERT_EQ(std::system(("'" XMGEN "' '" TAVOLIN_SONG "' '" + out.string() + "'").c_str()), 0);
    auto a = read_bytes(one);
    EXPECT_GT(a.size(), 336u);
    EXPECT_EQ(a, read_bytes(two));
    EXPECT_EQ(a, read_bytes(module_path)) << "the build's module differs from a fresh one";
}

// The compiler refuses a song that does not add up, naming the line.
TEST_F(Music, SongErrorsNameTheLine)
{
    const std::string head =
        "instrument lead lead 40\nchannel a lead\nchannel b lead\n";
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    } cases[] = {
        {"a short line", head + "section s\na C4:16\nb .:64\nend\norder s\n", ":5:"},
        {"an overlong line", head + "section s\na .:64\nb (C4:16)*5\nend\norder s\n", ":6:"},
        {"an unknown chord", head + "figure f C3 1:4\nsection s\nchords Hm:64\na = f\nb .:64\nend\norder s\n", ":6:"},
        {"a missing section", head + "order nowhere\n", ":4:"},
    };
    for (const auto& c : cases) {
        const fs::path song = work_dir / "bad.song", out = work_dir / "bad.xm";
        std::ofstream(song) << c.text;
        std::string said = run("{ '" XMGEN "' '" + song.string() + "' '" + out.string() + "'; echo status $?; }");
        EXPECT_NE(said.find(c.line), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(said.find("status 0"), std::string::npos) << c.what;
    }
}

} // namespace

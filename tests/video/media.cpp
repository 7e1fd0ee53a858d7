// SPDX-License-Identifier: MIT
// Test helpers: the tool as a child process, FFmpeg decoding, and the intro's
// frames and mix computed in this process.
#include "media.h"

#include "draw/pixel.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

//-----------------------------------------------------------------------------
// Running the tool
//-----------------------------------------------------------------------------

static std::string read_all(int fd)
{
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            text.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return text;
}

ToolProcess start_tool(const std::string& folder, const std::vector<std::string>& args,
                       ToolLimits limits)
{
    std::vector<std::string> words = {TAVOLIN_VIDEO_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    ToolProcess p;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0)
        return p;
    const bool made = limits.terminal
                        ? openpty(&err_pipe[0], &err_pipe[1], nullptr, nullptr, nullptr) == 0
                        : pipe(err_pipe) == 0;
    if (!made)
        return p;
    p.pid = fork();
    if (p.pid == 0) {
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (limits.file_size > 0) {
            const rlimit lim = {rlim_t(limits.file_size), rlim_t(limits.file_size)};
            setrlimit(RLIMIT_FSIZE, &lim);
            std::signal(SIGXFSZ, SIG_IGN); // writes then fail with EFBIG
        }
        if (chdir(folder.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    p.out_fd = out_pipe[0];
    p.err_fd = err_pipe[0];
    return p;
}

ToolRun finish_tool(ToolProcess& p)
{
    ToolRun run;
    if (p.pid <= 0)
        return run;
    run.output = read_all(p.out_fd); // small: the tool prints only --help there
    run.errors = read_all(p.err_fd); // a pty reports EIO once the child has gone
    close(p.out_fd);
    close(p.err_fd);
    int status = 0;
    waitpid(p.pid, &status, 0);
    p.pid = -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

ToolRun run_tool(const std::string& folder, const std::vector<std::string>& args, ToolLimits limits)
{
    ToolProcess p = start_tool(folder, args, limits);
    return finish_tool(p);
}

//-----------------------------------------------------------------------------
// Decoding
//-----------------------------------------------------------------------------

struct Decoders {
    AVFormatContext* format = nullptr;
    std::vector<AVCodecContext*> codecs;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

static void close_decoders(Decoders& d)
{
    for (AVCodecContext*& c : d.codecs)
        avcodec_free_context(&c);
    av_packet_free(&d.packet);
    av_frame_free(&d.frame);
    avformat_close_input(&d.format);
}

static StreamInfo describe(const AVStream* st, const AVCodecContext* c)
{
    StreamInfo i;
    i.codec = avcodec_get_name(st->codecpar->codec_id);
    const char* profile = avcodec_profile_name(st->codecpar->codec_id, st->codecpar->profile);
    i.profile = profile != nullptr ? profile : "";
    i.width = c->width;
    i.height = c->height;
    if (c->pix_fmt != AV_PIX_FMT_NONE)
        i.pixel_format = av_get_pix_fmt_name(c->pix_fmt);
    if (st->avg_frame_rate.den != 0)
        i.frame_rate = av_q2d(st->avg_frame_rate);
    i.sample_rate = c->sample_rate;
    i.channels = c->ch_layout.nb_channels;
    if (c->sample_fmt != AV_SAMPLE_FMT_NONE)
        i.sample_format = av_get_sample_fmt_name(c->sample_fmt);
    return i;
}

// Every frame the decoder has ready.
static bool drain(Decoders& d, int index, const std::function<void(int, const AVFrame*)>& each)
{
    for (;;) {
        const int r = avcodec_receive_frame(d.codecs[std::size_t(index)], d.frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        each(index, d.frame);
        av_frame_unref(d.frame);
    }
}

bool decode_file(const std::string& path, MediaInfo& info,
                 const std::function<void(int, const AVFrame*)>& each)
{
    Decoders d;
    bool ok = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) == 0
           && avformat_find_stream_info(d.format, nullptr) >= 0;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (ok)
        info.container = d.format->iformat->name;
    for (unsigned i = 0; ok && i < d.format->nb_streams; ++i) {
        const AVStream* st = d.format->streams[i];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        AVCodecContext* c = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        d.codecs.push_back(c);
        ok = c != nullptr && avcodec_parameters_to_context(c, st->codecpar) >= 0
          && avcodec_open2(c, codec, nullptr) == 0;
        if (ok)
            info.streams.push_back(describe(st, c));
    }
    while (ok && av_read_frame(d.format, d.packet) >= 0) {
        const int index = d.packet->stream_index;
        ok = avcodec_send_packet(d.codecs[std::size_t(index)], d.packet) >= 0
          && drain(d, index, each);
        av_packet_unref(d.packet);
    }
    for (int i = 0; ok && i < int(d.codecs.size()); ++i)
        ok = avcodec_send_packet(d.codecs[std::size_t(i)], nullptr) >= 0 && drain(d, i, each);
    close_decoders(d);
    return ok;
}

//-----------------------------------------------------------------------------
// The intro's frames
//-----------------------------------------------------------------------------

std::uint32_t expand_565(std::uint16_t v)
{
    const auto level = [](unsigned x, double top) {
        return std::uint32_t(std::lround(x * 255 / top));
    };
    return level(v >> 11, 31) << 16 | level((v >> 5) & 63, 63) << 8 | level(v & 31, 31);
}

std::uint32_t expected_pixel(const SDL_Surface* screen, int x, int y, int scale, int left, int top)
{
    const int sx = x - left, sy = y - top;
    if (sx < 0 || sy < 0 || sx >= 320 * scale || sy >= 240 * scale)
        return 0;
    const auto* row =
        static_cast<const std::uint8_t*>(screen->pixels) + (sy / scale) * screen->pitch;
    return expand_565(reinterpret_cast<const std::uint16_t*>(row)[sx / scale]);
}

bool start_reference(ReferenceIntro& r)
{
    if (chdir(TAVOLIN_BUILD_DIR) != 0)
        return false;
    reset_effects(r.s);
    if (!load_pictures(r.s))
        return false;
    r.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    attach_screen(r.screen);
    return prepare_pictures(r.s);
}

void stop_reference(ReferenceIntro& r)
{
    SDL_FreeSurface(r.screen);
    r.screen = nullptr;
    shut_down(r.s);
}

//-----------------------------------------------------------------------------
// The mixer's sound
//-----------------------------------------------------------------------------

namespace {

struct Catch {
    std::vector<std::int16_t>* mix = nullptr;
    std::size_t wanted = 0;
    std::atomic<bool> done{false};
};

// Runs on SDL's audio thread at the end of every mixed buffer, holding the
// audio lock, so the music's state here is the one the whole buffer was
// mixed with: buffers before Mix_PlayMusic are skipped whole.
void catch_post_mix(void* data, Uint8* stream, int len)
{
    auto* c = static_cast<Catch*>(data);
    if (c->done || !Mix_PlayingMusic())
        return;
    const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
    const std::size_t n = std::min(std::size_t(len) / 2, c->wanted - c->mix->size());
    c->mix->insert(c->mix->end(), samples, samples + n);
    if (c->mix->size() == c->wanted)
        c->done = true;
}

} // namespace

bool mixer_reference(int frames, std::vector<std::int16_t>& mix, std::string& why)
{
    if (chdir(TAVOLIN_BUILD_DIR) != 0) {
        why = "no build folder";
        return false;
    }
    // The disk driver mixes as fast as it can. SDL2's (under sdl12-compat) takes
    // only a regular file or a pipe, not /dev/null: it writes a scratch file,
    // removed once the mixer is open.
    std::string scratch = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp")
                        + "/video-test-mix.XXXXXX";
    const int scratch_fd = mkstemp(scratch.data());
    if (scratch_fd < 0) {
        why = "no scratch file for the disk driver";
        return false;
    }
    close(scratch_fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", scratch.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    static Catch c;
    mix.clear();
    c.mix = &mix;
    c.wanted = std::size_t(frames) * 2;
    c.done = false;
    Mix_SetPostMix(catch_post_mix, &c);

    IntroState s;
    start_music(s);
    unlink(scratch.c_str());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (s.music == nullptr || Mix_QuerySpec(&rate, &format, &channels) == 0) {
        why = "the mixer did not start";
    } else if (rate != 22050 || format != AUDIO_S16LSB || channels != 2) {
        why = "the mixer runs at " + std::to_string(rate) + " Hz";
    } else {
        // Not a time limit on speed: only a guard against a stalled driver.
        for (int waited = 0; !c.done && waited < 120'000; waited += 5)
            SDL_Delay(5);
        if (!c.done)
            why = "the mixer stalled";
    }
    Mix_SetPostMix(nullptr, nullptr);
    shut_down(s);
    return why.empty();
}

//-----------------------------------------------------------------------------
// Folders
//-----------------------------------------------------------------------------

std::string scratch_folder(const std::string& name)
{
    const std::string path = std::string(TAVOLIN_BUILD_DIR) + "/tests/video/scratch/" + name;
    std::system(("rm -rf '" + path + "' && mkdir -p '" + path + "'").c_str());
    return path;
}

std::vector<std::string> folder_names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

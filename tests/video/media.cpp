// SPDX-License-Identifier: MIT
// Test helpers: the tool as a child process, FFmpeg decoding, and the intro's
// frames and mix computed in this process.
#include "media.h"

#include "draw/pixel.h"
#include "support/disk_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

//-----------------------------------------------------------------------------
// Running the tool
//-----------------------------------------------------------------------------

ToolProcess start_tool(const std::string& folder, const std::vector<std::string>& args,
                       ToolLimits limits)
{
    std::vector<std::string> argv = {TAVOLIN_VIDEO_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    SpawnOptions how(limits.terminal ? Stderr::terminal : Stderr::pipe);
    how.read_stdout = true; // small: the tool prints only --help there
    how.file_size_limit = limits.file_size;
    // The child is still running on return, so a test may signal it by its pid before finish_tool
    // collects it.
    return spawn(argv, folder, {}, how);
}

ToolRun finish_tool(ToolProcess& p)
{
    ToolRun run;
    // An empty status means the time limit passed and the child was killed; run.status then keeps
    // its initial -1, which no exit code or signal can give.
    const std::optional<int> status = wait_or_kill(p, run_limit);
    run.output = p.stdout_text;
    run.errors = p.stderr_text;
    // The shell's convention keeps the two endings apart: exit(1) gives 1, while death by SIGKILL,
    // signal 9, gives 137.
    if (status)
        run.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    else
        run.errors += "(still running after the time limit: killed)\n";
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
    // Indexed by stream number, one entry for each stream reached; an entry is null when no
    // decoder was found.
    std::vector<AVCodecContext*> codecs;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

// Works on a half-opened set too: FFmpeg's free functions accept pointers that are still null, so
// decode_file can call this whatever step failed.
static void close_decoders(Decoders& d)
{
    for (AVCodecContext*& c : d.codecs)
        avcodec_free_context(&c);
    av_packet_free(&d.packet);
    av_frame_free(&d.frame);
    avformat_close_input(&d.format);
}

// Expects an opened decoder, since size and formats are read from its context. What a stream lacks
// keeps its default: a sound stream has an empty pixel_format.
static StreamInfo describe(const AVStream* st, const AVCodecContext* c)
{
    StreamInfo i;
    i.codec = avcodec_get_name(st->codecpar->codec_id);
    const char* profile = avcodec_profile_name(st->codecpar->codec_id, st->codecpar->profile);
    i.profile = profile != nullptr ? profile : "";
    i.width = c->width;
    i.height = c->height;
    // The name of AV_PIX_FMT_NONE is a null pointer, which must not be assigned to a std::string;
    // the sample format below is guarded for the same reason.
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
        // Neither is a failure: EAGAIN means the decoder wants another packet, EOF that it has
        // been flushed and is empty.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        each(index, d.frame);
        // The frame is reused for the next picture or sound block, so the callback must copy
        // whatever it wants to keep.
        av_frame_unref(d.frame);
    }
}

// Each step runs only while ok holds, and all paths end at close_decoders. Streams are appended to
// info, so the caller passes a fresh one.
bool decode_file(const std::string& path, MediaInfo& info,
                 const std::function<void(int, const AVFrame*)>& each)
{
    Decoders d;
    bool ok = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) == 0
           && avformat_find_stream_info(d.format, nullptr) >= 0;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (ok) {
        info.container = d.format->iformat->name;
        if (const AVDictionaryEntry* e = av_dict_get(d.format->metadata, "comment", nullptr, 0))
            info.comment = e->value;
    }
    for (unsigned i = 0; ok && i < d.format->nb_streams; ++i) {
        const AVStream* st = d.format->streams[i];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        AVCodecContext* c = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        // Stored before it is checked, so that close_decoders frees it if opening fails, and so
        // that the position in codecs stays equal to the stream index.
        d.codecs.push_back(c);
        ok = c != nullptr && avcodec_parameters_to_context(c, st->codecpar) >= 0
          && avcodec_open2(c, codec, nullptr) == 0;
        if (ok)
            info.streams.push_back(describe(st, c));
    }
    while (ok && av_read_frame(d.format, d.packet) >= 0) {
        const int index = d.packet->stream_index;
        // Draining after every packet leaves the decoder ready for the next one; with frames still
        // waiting, a later send could be refused with EAGAIN.
        ok = avcodec_send_packet(d.codecs[std::size_t(index)], d.packet) >= 0
          && drain(d, index, each);
        av_packet_unref(d.packet);
    }
    // A null packet tells a decoder that the input is over. Decoders hold frames back, for
    // reordering for instance, and without this flush the last ones would be missing from the
    // count.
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
    // For 0x8410 red and blue are 16 of 31, 131.6 rounded to 132, and green is 32 of 63, 129.5
    // rounded to 130, which gives 0x848284.
    return level(v >> 11, 31) << 16 | level((v >> 5) & 63, 63) << 8 | level(v & 31, 31);
}

std::uint32_t expected_pixel(const SDL_Surface* screen, int x, int y, int scale, int left, int top)
{
    const int sx = x - left, sy = y - top;
    // Tested before the division below, which rounds towards zero: at scale 4, sx = -1 would
    // otherwise land on column 0 instead of the black border. With left = 320, canvas x 327 gives
    // sx = 7 and column 1.
    if (sx < 0 || sy < 0 || sx >= window_width * scale || sy >= window_height * scale)
        return 0;
    // The pitch counts bytes, so the row is found through a byte pointer and only then read as
    // 16-bit pixels.
    const auto* row =
        static_cast<const std::uint8_t*>(screen->pixels) + (sy / scale) * screen->pitch;
    return expand_565(reinterpret_cast<const std::uint16_t*>(row)[sx / scale]);
}

bool start_reference(ReferenceIntro& r)
{
    // This moves the whole test process, and it stays there afterwards; relative paths used later
    // start from the build folder.
    if (chdir(TAVOLIN_BUILD_DIR) != 0)
        return false;
    reset_effects(r.s);
    if (!load_pictures(r.s))
        return false;
    // The masks put red in the top five bits, green in the middle six and blue in the low five,
    // the layout expand_565 takes apart.
    r.screen = SDL_CreateRGBSurface(SDL_SWSURFACE, window_width, window_height, window_bits, 0xf800,
                                    0x07e0, 0x001f, 0);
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

// Shared by the waiting thread and SDL's audio thread. Until done is set, mix belongs to the
// callback; afterwards the callback leaves it alone.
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
    // len is in bytes, two to a sample. The last buffer is cut to what is still wanted: with 5000
    // samples missing, a 16384-byte buffer holds 8192 and gives 5000.
    const std::size_t n = std::min(std::size_t(len) / 2, c->wanted - c->mix->size());
    c->mix->insert(c->mix->end(), samples, samples + n);
    // Set after the insert, so that a waiter who sees done also sees the complete mix.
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
    const std::string scratch = use_disk_audio_scratch("video-test-mix");
    if (scratch.empty()) {
        why = "no scratch file for the disk driver";
        return false;
    }
    // Static and holding an atomic, it cannot be assigned whole, so each field is set anew per
    // call. Two calls must not overlap.
    static Catch c;
    mix.clear();
    c.mix = &mix;
    c.wanted = std::size_t(frames) * mix_channels;
    c.done = false;
    // Hooked in before the music starts, so that the first buffer with music in it is caught.
    Mix_SetPostMix(catch_post_mix, &c);

    IntroState s;
    start_music(s);
    // The disk driver goes on writing through its open file; removing the name now means nothing
    // is left behind, however the rest ends.
    unlink(scratch.c_str());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (s.music == nullptr || Mix_QuerySpec(&rate, &format, &channels) == 0) {
        why = "the mixer did not start";
    } else if (rate != mix_rate || format != mix_format || channels != mix_channels) {
        why = "the mixer runs at " + std::to_string(rate) + " Hz";
    } else {
        // Not a time limit on speed: only a guard against a stalled driver.
        for (int waited = 0; !c.done && waited < 120'000; waited += 5)
            SDL_Delay(5);
        if (!c.done)
            why = "the mixer stalled";
    }
    // Unhooked before the shutdown and before the caller uses mix: SDL_mixer swaps the hook under
    // the audio lock, so no callback is still running after this.
    Mix_SetPostMix(nullptr, nullptr);
    shut_down(s);
    // Success is an empty why, and it is not cleared here, so the caller must pass it in empty.
    return why.empty();
}

//-----------------------------------------------------------------------------
// Folders
//-----------------------------------------------------------------------------

std::string scratch_folder(const std::string& name)
{
    const std::string path = std::string(TAVOLIN_BUILD_DIR) + "/tests/video/scratch/" + name;
    std::error_code ec;
    // Leftovers of an earlier run would spoil tests that compare the folder's exact contents.
    // Errors go to ec instead of being thrown.
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path, ec);
    return path;
}

std::vector<std::string> folder_names(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    // readdir promises no order, and the tests compare against fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

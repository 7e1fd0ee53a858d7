// SPDX-License-Identifier: MIT
// Encoding and muxing through libavformat, libavcodec, libswscale and
// libswresample: open_output sets up both encoders and the file, the writers
// feed them frame by frame, finish_output drains them and renames the file.
//
// Index
//   Messages and files   fail, fail_av, make_temp_beside
//   Set-up               open_picture, open_sound, open_output
//   Writing              send_and_write, write_picture, write_sound
//   Completion           finish_output, discard_output
//   Stills               write_png
#include "output.h"
#include "report.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns canvases and 16-bit stereo sound into a finished MP4 or Matroska file, or one canvas into
// a PNG. Pictures go from canvas to frame to encoder; sound passes through a queue that cuts it
// into the encoder's frame size, for MP4 after resampling and gain. Packets from both encoders
// meet in one muxer. All state lives in the VideoOutput: open it, write, finish, then discard it,
// also after a failure, since the set-up steps leave their partial work for discard_output to
// free. Output grows under a temporary name and takes its real one when complete.
constexpr AVRational frame_rate = {frames_per_second, 1};
constexpr int mp4_sound_rate = 48000;
constexpr int mp4_sound_bit_rate = 192000;
// One frame period of 882 samples at 22,050 Hz becomes about 1,920 at 48 kHz, well within this
// room.
constexpr int resample_room = 16384; // output samples one write_sound can yield
// x264's output depends on its thread count, which it would take from the
// machine's cores: a fixed count makes every machine write the same bytes.
constexpr int encoder_threads = 8;

} // namespace

//-----------------------------------------------------------------------------
// Messages and files
//-----------------------------------------------------------------------------

static bool fail(const char* what, const std::string& detail)
{
    report("%s: %s", what, detail.c_str());
    // The constant false lets a caller report and give up in one return statement.
    return false;
}

// Takes FFmpeg's negative codes; an errno value has to go through AVERROR first.
static bool fail_av(const char* what, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return fail(what, text);
}

// Callers pass the final path rather than the temporary one, so the message names the file the
// user asked for.
static bool fail_write(const std::string& path, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    report("cannot write %s: %s", path.c_str(), text);
    return false;
}

// A fresh file beside the final one, so the closing rename stays within one
// file system; created with the permissions a plain new file would get.
static bool make_temp_beside(const std::string& path, std::string& temp)
{
    struct stat st = {};
    // Renaming a file onto a directory fails, which would otherwise show up after the whole
    // render; here it stops the work at the start.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail_write(path, AVERROR(EISDIR));
    temp = path + ".XXXXXX";
    // mkstemp replaces the six X's in place, so temp holds the real name afterwards, and it
    // creates the file, so the name is taken.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        const int error = errno;
        // An empty name tells discard_output that there is no file to remove. errno is saved
        // first, because later calls may change it.
        temp.clear();
        return fail_write(path, AVERROR(error));
    }
    // The mask can be read only by setting it, so it is set to 0 and put straight back. mkstemp
    // gives 0600; with a mask of 022 the file ends up as 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // Only the name is needed from here on: the writers open the file again by path.
    close(fd);
    return true;
}

static bool rename_into_place(const std::string& temp, const std::string& path)
{
    // rename replaces an existing file in one step, so the old file stays whole until the new one
    // takes its name.
    if (std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno;
    std::remove(temp.c_str());
    return fail_write(path, AVERROR(error));
}

//-----------------------------------------------------------------------------
// Set-up
//-----------------------------------------------------------------------------

static AVCodecContext* new_encoder(const char* name, const AVCodec** codec)
{
    *codec = avcodec_find_encoder_by_name(name);
    // Looked up by name, since an FFmpeg build may lack libx264 or offer another H.264 encoder.
    if (*codec == nullptr) {
        fail("no encoder", std::string(name) + " is missing from this FFmpeg");
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(*codec);
    if (ctx == nullptr) {
        const std::string what = std::string("cannot start the ") + name + " encoder";
        fail_av(what.c_str(), AVERROR(ENOMEM));
    }
    // Null here has been reported already, so callers just return false.
    return ctx;
}

// Call it after avcodec_open2: opening fills in the codec's header data, which is copied into the
// stream here. The stream belongs to the format context and is freed with it.
static AVStream* add_stream(VideoOutput& o, AVCodecContext* ctx)
{
    AVStream* st = avformat_new_stream(o.format, nullptr);
    if (st == nullptr || avcodec_parameters_from_context(st->codecpar, ctx) < 0)
        return nullptr;
    // A wish, not a promise: avformat_write_header may choose another time base, which is why
    // send_and_write rescales each packet.
    st->time_base = ctx->time_base;
    return st;
}

// H.264 High at CRF 18, or FFV1; both at 25 frames a second. For H.264 the
// canvas goes to limited-range BT.709 4:2:0; at 4 x every 2 x 2 chroma sample
// lies inside one source pixel's block, so point sampling loses nothing.
static bool open_picture(VideoOutput& o)
{
    const OutputSettings& set = o.settings;
    const AVCodec* codec = nullptr;
    AVCodecContext* ctx = new_encoder(set.lossless ? "ffv1" : "libx264", &codec);
    if (ctx == nullptr)
        return false;
    // Stored before anything else can fail, so that discard_output frees it on every later return.
    o.picture_codec = ctx;
    ctx->width = set.width;
    ctx->height = set.height;
    // The inverse of the frame rate, 1/25 s, so a picture's timestamp is simply its number.
    ctx->time_base = av_inv_q(frame_rate);
    ctx->framerate = frame_rate;
    ctx->sample_aspect_ratio = {1, 1};
    ctx->thread_count = encoder_threads;
    AVDictionary* opts = nullptr;
    if (set.lossless) {
        ctx->pix_fmt = AV_PIX_FMT_0RGB32;
        // Every picture is a key frame and can be decoded without its neighbours.
        ctx->gop_size = 1;
        av_dict_set(&opts, "level", "3", 0);
        // Adds a checksum to each slice, a feature of FFV1 level 3, set above.
        av_dict_set(&opts, "slicecrc", "1", 0);
    } else {
        ctx->pix_fmt = AV_PIX_FMT_YUV420P;
        // These four tags only tell a player how to read the samples. The conversion itself is set
        // up below with sws_setColorspaceDetails, and the two must agree or the colours shift.
        ctx->color_range = AVCOL_RANGE_MPEG;
        ctx->colorspace = AVCOL_SPC_BT709;
        ctx->color_primaries = AVCOL_PRI_BT709;
        ctx->color_trc = AVCOL_TRC_BT709;
        av_dict_set(&opts, "profile", "high", 0);
        av_dict_set(&opts, "preset", "medium", 0);
        av_dict_set(&opts, "crf", "18", 0);
    }
    // Such containers keep the codec's header once in the file header instead of in the packets.
    // The encoder must know this before it is opened.
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int r = avcodec_open2(ctx, codec, &opts);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
    // not opening worked.
    av_dict_free(&opts);
    if (r < 0)
        return fail_av(
            set.lossless ? "cannot start the FFV1 encoder" : "cannot start the H.264 encoder", r);

    o.picture_stream = add_stream(o, ctx);
    o.picture = av_frame_alloc();
    if (o.picture_stream == nullptr || o.picture == nullptr)
        return fail_av("cannot set up the picture stream", AVERROR(ENOMEM));
    o.picture_stream->avg_frame_rate = frame_rate;
    // av_frame_get_buffer sizes its memory from the format, width and height, so all three come
    // first.
    o.picture->format = ctx->pix_fmt;
    o.picture->width = ctx->width;
    o.picture->height = ctx->height;
    if (av_frame_get_buffer(o.picture, 0) < 0)
        return fail_av("cannot set up the picture stream", AVERROR(ENOMEM));

    if (!set.lossless) {
        // Source and target have the same size, so this converts the pixel format without scaling.
        o.to_picture =
            sws_getContext(set.width, set.height, AV_PIX_FMT_0RGB32, set.width, set.height,
                           AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
        if (o.to_picture == nullptr)
            return fail("cannot set up the picture stream", "no pixel converter");
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The 1 and 0 after the tables mean full range in, limited range out: white goes from 255
        // to luma 235, black from 0 to 16. The last three values are brightness, contrast and
        // saturation; 1 << 16 is 1.0 in fixed point, so they change nothing.
        if (sws_setColorspaceDetails(o.to_picture, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0)
            return fail("cannot set up the picture stream",
                        "no full-range to limited-range BT.709 conversion");
    }
    return true;
}

// FLAC keeps the mixer's own samples and rate; for MP4 they are resampled to
// 48 kHz and encoded AAC.
static bool open_sound(VideoOutput& o)
{
    const OutputSettings& set = o.settings;
    const AVCodec* codec = nullptr;
    AVCodecContext* ctx = new_encoder(set.lossless ? "flac" : "aac", &codec);
    if (ctx == nullptr)
        return false;
    o.sound_codec = ctx;
    AVChannelLayout stereo = {};
    av_channel_layout_default(&stereo, 2);
    av_channel_layout_copy(&ctx->ch_layout, &stereo);
    ctx->sample_rate = set.lossless ? set.mix_rate : mp4_sound_rate;
    // FLAC takes the mixer's interleaved 16-bit samples directly; FFmpeg's AAC encoder wants
    // floats with one plane per channel.
    ctx->sample_fmt = set.lossless ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    // One tick is one sample, so timestamps can be plain sample counts.
    ctx->time_base = {1, ctx->sample_rate};
    if (!set.lossless)
        ctx->bit_rate = mp4_sound_bit_rate;
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(ctx, codec, nullptr);
    if (r < 0)
        return fail_av(
            set.lossless ? "cannot start the FLAC encoder" : "cannot start the AAC encoder", r);

    o.sound_stream = add_stream(o, ctx);
    o.sound = av_frame_alloc();
    // Codecs that take any frame size say 0; 1,024 is as good as any there.
    const int frame_size = ctx->frame_size > 0 ? ctx->frame_size : 1024;
    // Known only after avcodec_open2, where the encoder sets its frame size.
    o.sound_frame = frame_size;
    // Two frames are just the starting size: the queue grows when a write needs more room.
    o.sound_queue = av_audio_fifo_alloc(ctx->sample_fmt, 2, 2 * frame_size);
    if (o.sound_stream == nullptr || o.sound == nullptr || o.sound_queue == nullptr)
        return fail_av("cannot set up the sound stream", AVERROR(ENOMEM));
    o.sound->format = ctx->sample_fmt;
    o.sound->sample_rate = ctx->sample_rate;
    // The buffer is allocated for a full frame, so the shorter last one fits in it too.
    o.sound->nb_samples = frame_size;
    av_channel_layout_copy(&o.sound->ch_layout, &stereo);
    if (av_frame_get_buffer(o.sound, 0) < 0)
        return fail_av("cannot set up the sound stream", AVERROR(ENOMEM));

    if (!set.lossless) {
        // Output layout, format and rate come first, then the input's. A resampler that exists
        // also marks the MP4 path: write_sound and flush_sound test for it.
        r = swr_alloc_set_opts2(&o.resampler, &stereo, AV_SAMPLE_FMT_FLTP, mp4_sound_rate, &stereo,
                                AV_SAMPLE_FMT_S16, set.mix_rate, 0, nullptr);
        if (r >= 0)
            r = swr_init(o.resampler);
        // Allocates an array of two plane pointers and one block of samples for both, which
        // discard_output frees separately.
        if (r >= 0)
            r = av_samples_alloc_array_and_samples(&o.resampled, nullptr, 2, resample_room,
                                                   AV_SAMPLE_FMT_FLTP, 0);
        if (r < 0)
            return fail_av("cannot set up the resampler", r);
        // Decibels to an amplitude factor: 6 dB gives about 1.995, and 0 dB exactly 1, which
        // queue_resampled skips.
        o.sound_scale = float(std::pow(10.0, set.sound_gain / 20));
    }
    return true;
}

// On false the object may be half set up; the caller still has to pass it to discard_output.
bool open_output(VideoOutput& o, const OutputSettings& settings)
{
    o.settings = settings;
    if (!make_temp_beside(settings.path, o.temp_path))
        return false;
    const char* muxer = settings.lossless ? "matroska" : "mp4";
    int r = avformat_alloc_output_context2(&o.format, nullptr, muxer, o.temp_path.c_str());
    if (r < 0)
        return fail_av("cannot set up the file", r);
    // One packet serves both encoders in turn, since send_and_write empties it before it returns.
    o.packet = av_packet_alloc();
    if (o.packet == nullptr)
        return fail_av("cannot set up the file", AVERROR(ENOMEM));
    // Both streams must exist before the header is written, as it describes them.
    if (!open_picture(o) || !open_sound(o))
        return false;
    av_dict_set(&o.format->metadata, "title", "Tavolin 2", 0);
    av_dict_set(&o.format->metadata, "artist", "Karpuz Kabugu", 0);
    std::string comment = "Tavolin 2 version " TAVOLIN_VERSION;
    if (!settings.level_note.empty())
        comment += "; " + settings.level_note;
    // The metadata is written with the header, so it has to be complete by now.
    av_dict_set(&o.format->metadata, "comment", comment.c_str(), 0);

    // Opens the file that make_temp_beside created.
    r = avio_open(&o.format->pb, o.temp_path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return fail_write(settings.path, r);
    AVDictionary* opts = nullptr;
    // Makes the muxer move the index to the front when the trailer is written.
    if (!settings.lossless)
        av_dict_set(&opts, "movflags", "+faststart", 0); // playable while it loads
    r = avformat_write_header(o.format, &opts);
    av_dict_free(&opts);
    if (r < 0)
        return fail_write(settings.path, r);
    return true;
}

//-----------------------------------------------------------------------------
// Writing
//-----------------------------------------------------------------------------

// One frame (or the end, frame null) into an encoder, and whatever packets it
// has ready into the file.
static bool send_and_write(VideoOutput& o, AVCodecContext* ctx, AVStream* st, AVFrame* frame)
{
    int r = avcodec_send_frame(ctx, frame);
    if (r < 0)
        return fail_av(
            ctx == o.picture_codec ? "the picture encoder failed" : "the sound encoder failed", r);
    // One frame may yield no packet or several. Draining until EAGAIN also leaves the encoder
    // ready for the next frame; after a null frame the loop runs until EOF.
    for (;;) {
        r = avcodec_receive_packet(ctx, o.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return fail_av(ctx == o.picture_codec ? "the picture encoder failed"
                                                  : "the sound encoder failed",
                           r);
        // Matroska counts milliseconds, for example: picture 3, at 3 ticks of 1/25 s, becomes 120.
        av_packet_rescale_ts(o.packet, ctx->time_base, st->time_base);
        o.packet->stream_index = st->index;
        // The muxer takes over the packet's data and leaves it blank for reuse. It may hold
        // packets back to put pictures and sound in time order.
        r = av_interleaved_write_frame(o.format, o.packet);
        if (r < 0)
            return fail_write(o.settings.path, r);
    }
}

bool write_picture(VideoOutput& o, const Canvas& canvas)
{
    AVFrame* f = o.picture;
    // The encoder may still hold the previous picture's buffer; then the frame gets a new one
    // instead of overwriting it.
    if (av_frame_make_writable(f) < 0)
        return fail_av("the picture encoder failed", AVERROR(ENOMEM));
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(canvas.pixels.data())};
    // Canvas pixels are 32 bits each, with no padding between rows.
    const int src_pitch[4] = {canvas.width * 4};
    // A converter exists only for MP4. FFV1 takes the canvas format unchanged, but the frame's
    // rows may be padded, so they are copied one by one.
    if (o.to_picture != nullptr) {
        const int r =
            sws_scale(o.to_picture, src, src_pitch, 0, canvas.height, f->data, f->linesize);
        if (r < 0)
            return fail_av("the pixel converter failed", r);
    } else
        av_image_copy_plane(f->data[0], f->linesize[0], src[0], src_pitch[0], src_pitch[0],
                            canvas.height);
    f->pts = o.pictures_sent++;
    return send_and_write(o, o.picture_codec, o.picture_stream, f);
}

// n queued samples as one encoder frame.
static bool encode_queued(VideoOutput& o, int n)
{
    AVFrame* f = o.sound;
    if (av_frame_make_writable(f) < 0)
        return fail_av("the sound encoder failed", AVERROR(ENOMEM));
    // Set after av_frame_make_writable, which sizes a replacement buffer by this count.
    f->nb_samples = n;
    const int got = av_audio_fifo_read(o.sound_queue, reinterpret_cast<void**>(f->data), n);
    if (got < 0)
        return fail_av("the sound queue failed", got);
    if (got != n)
        return fail("the sound queue failed",
                    std::to_string(got) + " of " + std::to_string(n) + " samples read");
    // The first sample's position in the stream: with frames of 1,024 samples, the third starts at
    // 2,048.
    f->pts = o.samples_sent;
    o.samples_sent += n;
    return send_and_write(o, o.sound_codec, o.sound_stream, f);
}

static bool queue_sound(VideoOutput& o, void** planes, int n)
{
    // A resampler may return no samples at first, while it fills its filter; the queue is then
    // left alone.
    if (n > 0 && av_audio_fifo_write(o.sound_queue, planes, n) < n)
        return fail_av("the sound encoder failed", AVERROR(ENOMEM));
    // Encodes whole frames and keeps the rest. If 1,920 samples arrive and a frame takes 1,024,
    // one goes out and 896 wait for the next call, so less than a frame remains on success.
    while (av_audio_fifo_size(o.sound_queue) >= o.sound_frame)
        if (!encode_queued(o, o.sound_frame))
            return false;
    return true;
}

// n resampled samples, raised by the gain, into the queue.
static bool queue_resampled(VideoOutput& o, int n)
{
    if (o.sound_scale != 1)
        for (int c = 0; c < 2; ++c) {
            // Each channel has its own plane, so n counts samples per channel. Floats can pass
            // full scale here without being clipped.
            float* plane = reinterpret_cast<float*>(o.resampled[c]);
            for (int i = 0; i < n; ++i)
                plane[i] *= o.sound_scale;
        }
    return queue_sound(o, reinterpret_cast<void**>(o.resampled), n);
}

bool write_sound(VideoOutput& o, const std::int16_t* samples, int frames)
{
    if (o.resampler == nullptr) {
        // Interleaved samples form a single plane. The queue's interface wants non-const pointers
        // but only reads through them.
        void* planes[1] = {const_cast<std::int16_t*>(samples)};
        return queue_sound(o, planes, frames);
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    // Returns the samples per channel it produced, which may differ from call to call because the
    // filter holds some back.
    const int n = swr_convert(o.resampler, o.resampled, resample_room, in, frames);
    if (n < 0)
        return fail_av("the resampler failed", n);
    return queue_resampled(o, n);
}

//-----------------------------------------------------------------------------
// Completion
//-----------------------------------------------------------------------------

// The resampler's tail, then the last, shorter frame, which both AAC and FLAC
// take as it is.
static bool flush_sound(VideoOutput& o)
{
    if (o.resampler != nullptr) {
        for (;;) {
            // Null input asks for what the filter still holds; 0 means it is empty.
            const int n = swr_convert(o.resampler, o.resampled, resample_room, nullptr, 0);
            if (n < 0)
                return fail_av("the resampler failed", n);
            if (n == 0)
                break;
            if (!queue_resampled(o, n))
                return false;
        }
    }
    // Less than one frame is left here, and no sound may follow it, as a short frame is meant for
    // the end of a stream.
    const int left = av_audio_fifo_size(o.sound_queue);
    return left == 0 || encode_queued(o, left);
}

bool finish_output(VideoOutput& o)
{
    // The order matters: the sound's remainder has to reach its encoder before the null frame ends
    // it, and both encoders must be drained before the trailer closes the file.
    if (!flush_sound(o) || !send_and_write(o, o.picture_codec, o.picture_stream, nullptr)
        || !send_and_write(o, o.sound_codec, o.sound_stream, nullptr))
        return false;
    int r = av_write_trailer(o.format);
    if (r < 0)
        return fail_write(o.settings.path, r);
    // Buffered data may reach the disk only now, so a full disk can show up here. It is checked
    // before the rename, so that a cut-off file does not take the final name.
    r = avio_closep(&o.format->pb);
    if (r < 0)
        return fail_write(o.settings.path, r);
    // Renamed, or removed by rename_into_place: discard_output has no file to remove.
    const bool renamed = rename_into_place(o.temp_path, o.settings.path);
    o.temp_path.clear();
    return renamed;
}

// Works from any stage of set-up and after finish_output: what was not created is null, and
// pointers are cleared so that a second call finds nothing to free.
void discard_output(VideoOutput& o)
{
    if (o.format != nullptr) {
        // Freeing the context does not close its file, so this comes first. After finish_output
        // the pointer is already null and nothing happens.
        avio_closep(&o.format->pb);
        avformat_free_context(o.format);
        o.format = nullptr;
    }
    avcodec_free_context(&o.picture_codec);
    avcodec_free_context(&o.sound_codec);
    av_frame_free(&o.picture);
    av_frame_free(&o.sound);
    av_packet_free(&o.packet);
    sws_freeContext(o.to_picture);
    o.to_picture = nullptr;
    swr_free(&o.resampler);
    // The sample block hangs on the first pointer of the array, so it goes before the array
    // itself.
    if (o.resampled != nullptr)
        av_freep(&o.resampled[0]);
    av_freep(&o.resampled);
    if (o.sound_queue != nullptr)
        av_audio_fifo_free(o.sound_queue);
    o.sound_queue = nullptr;
    // A name still set means the output was not completed; the file was closed above and is
    // deleted here.
    if (!o.temp_path.empty())
        std::remove(o.temp_path.c_str());
    o.temp_path.clear();
}

//-----------------------------------------------------------------------------
// Stills
//-----------------------------------------------------------------------------

static bool encode_png(const Canvas& canvas, AVPacket* packet)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr)
        return fail("no encoder", "png is missing from this FFmpeg");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* f = av_frame_alloc();
    // From here on, each step runs only if those before it worked, and all paths meet at the frees
    // below, which accept null.
    bool ok = ctx != nullptr && f != nullptr;
    if (ok) {
        ctx->width = f->width = canvas.width;
        ctx->height = f->height = canvas.height;
        ctx->pix_fmt = AV_PIX_FMT_RGB24;
        f->format = AV_PIX_FMT_RGB24;
        // A still has no timing, but avcodec_open2 refuses a video encoder without a time base.
        ctx->time_base = av_inv_q(frame_rate);
        ok = avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(f, 0) >= 0;
    }
    if (ok) {
        for (int y = 0; y < canvas.height; ++y) {
            // Each row starts from linesize, because the frame's rows may be longer than three
            // bytes per pixel.
            uint8_t* to = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
            for (int x = 0; x < canvas.width; ++x) {
                // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xff8000 is written
                // as ff, 80, 00.
                const std::uint32_t v = canvas.pixels[std::size_t(y) * canvas.width + x];
                *to++ = uint8_t(v >> 16);
                *to++ = uint8_t(v >> 8);
                *to++ = uint8_t(v);
            }
        }
        // The null frame ends the stream, so the encoder hands over its packet even if it would
        // otherwise wait for more input.
        ok = avcodec_send_frame(ctx, f) >= 0 && avcodec_send_frame(ctx, nullptr) >= 0
          && avcodec_receive_packet(ctx, packet) >= 0;
    }
    av_frame_free(&f);
    avcodec_free_context(&ctx);
    return ok || fail("cannot encode the picture", "the PNG encoder failed");
}

bool write_png(const std::string& path, const Canvas& canvas)
{
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr)
        return fail_av("cannot encode the picture", AVERROR(ENOMEM));
    std::string temp;
    // Encoding comes first, so a failure there leaves no temporary file behind.
    bool ok = encode_png(canvas, packet) && make_temp_beside(path, temp);
    if (ok) {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        bool written = f != nullptr
                    && std::fwrite(packet->data, 1, std::size_t(packet->size), f)
                           == std::size_t(packet->size);
        // Read before fclose, which may overwrite errno.
        int error = errno;
        // fclose writes out what is still buffered, so its failure counts as a failed write. An
        // earlier error is kept, as it is the cause.
        if (f != nullptr && std::fclose(f) != 0 && written) {
            written = false;
            error = errno;
        }
        ok = written ? rename_into_place(temp, path) : fail_write(path, AVERROR(error));
        // rename_into_place removes the file when the rename fails; this covers a failed open,
        // write or close.
        if (!written)
            std::remove(temp.c_str());
    }
    av_packet_free(&packet);
    return ok;
}

// SPDX-License-Identifier: MIT
// Decoding a file's sound for the meter (sound_check.h): FFmpeg's decoder, its
// samples turned to interleaved float at their own rate by libswresample.
#include "sound_check.h"
#include "report.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <vector>

namespace {

// Holds one measurement from opened file to result: packets read from format are decoded by codec
// into frame, to_float turns each frame into samples, and the meter accumulates those. The FFmpeg
// pointers start null, so close_decoding also works on a set that open_decoding filled only in
// part.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* to_float = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    std::vector<float> samples;
    LoudnessMeter meter;
};

void close_decoding(Decoding& d)
{
    close_meter(d.meter);
    av_frame_free(&d.frame);
    av_packet_free(&d.packet);
    swr_free(&d.to_float);
    avcodec_free_context(&d.codec);
    avformat_close_input(&d.format);
}

// After the file has opened.
bool open_decoding(Decoding& d)
{
    if (avformat_find_stream_info(d.format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (d.stream < 0 || decoder == nullptr)
        return false;
    d.codec = avcodec_alloc_context3(decoder);
    if (d.codec == nullptr
        || avcodec_parameters_to_context(d.codec, d.format->streams[d.stream]->codecpar) < 0
        || avcodec_open2(d.codec, decoder, nullptr) < 0)
        return false;
    // FFmpeg 5 takes the layouts as writable.
    AVChannelLayout layout = {};
    if (av_channel_layout_copy(&layout, &d.codec->ch_layout) < 0)
        return false;
    // Layout and rate are the same on both sides, so only the sample format changes and each frame
    // yields as many samples as it held.
    const int r =
        swr_alloc_set_opts2(&d.to_float, &layout, AV_SAMPLE_FMT_FLT, d.codec->sample_rate, &layout,
                            d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (r < 0 || swr_init(d.to_float) < 0)
        return false;
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    return d.packet != nullptr && d.frame != nullptr
        && open_meter(d.meter, d.codec->ch_layout.nb_channels, d.codec->sample_rate);
}

// Every frame the decoder has ready, into the meter.
bool drain(Decoding& d)
{
    for (;;) {
        int r = avcodec_receive_frame(d.codec, d.frame);
        // EAGAIN means the decoder wants another packet, EOF that it has been flushed; either way
        // nothing more is ready, which is success.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        const int n = d.frame->nb_samples;
        // Interleaved output is a single plane, so one pointer is enough: 1024 stereo samples need
        // 2048 floats.
        d.samples.resize(std::size_t(n) * std::size_t(d.meter.channels));
        auto* out = reinterpret_cast<std::uint8_t*>(d.samples.data());
        r = swr_convert(d.to_float, &out, n,
                        const_cast<const std::uint8_t**>(d.frame->extended_data), n);
        // The frame is released only after the conversion has read it; r now counts the samples
        // per channel written.
        av_frame_unref(d.frame);
        if (r < 0 || !add_to_meter(d.meter, d.samples.data(), r))
            return false;
    }
}

} // namespace

bool measure_file(const std::string& path, Loudness& level)
{
    Decoding d;
    const int opened = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    // A failed open leaves d.format null, so there is no FFmpeg object to free on this return.
    if (opened < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        report("cannot read %s: %s", path.c_str(), text);
        return false;
    }
    bool ok = open_decoding(d);
    while (ok && av_read_frame(d.format, d.packet) >= 0) {
        // Packets of other streams are skipped, but still unreferenced below before the packet is
        // reused.
        if (d.packet->stream_index == d.stream)
            ok = avcodec_send_packet(d.codec, d.packet) >= 0 && drain(d);
        av_packet_unref(d.packet);
    }
    // A null packet starts the flush: the decoder gives up frames it held back, without which the
    // sound's tail would go unmeasured.
    ok = ok && avcodec_send_packet(d.codec, nullptr) >= 0 && drain(d);
    if (ok)
        level = read_meter(d.meter);
    else
        report("cannot measure %s: no sound stream that decodes", path.c_str());
    close_decoding(d);
    return ok;
}

bool at_upload_level(const Loudness& level)
{
    // The loudness tolerance runs both ways, so a file 0.6 too quiet fails just like one 0.6 too
    // loud; the peak has only an upper limit.
    return std::abs(level.integrated - upload_loudness) <= 0.5
        && level.true_peak <= upload_true_peak;
}

// SPDX-License-Identifier: MIT
// xmgen: compiles a song file into an XM module, synthesizing its instruments.
//   xmgen SONG OUT.xm
// The file is written so that MikMod, libxmp and libopenmpt play it alike:
// linear frequency table, version 0x0104, a tracker name of our own, song
// name padded with spaces, one pattern per 64 rows (identical ones shared),
// 16-bit delta-coded samples.
//
// Index
//   Patterns     pack_pattern
//   Instruments  put_instrument
//   Module       build_module, main
#include "le_bytes.h"
#include "load/module_claim.h"
#include "song.h"
#include "synth.h"

#include <cstdio>
#include <map>

namespace {

//-----------------------------------------------------------------------------
// Patterns
//-----------------------------------------------------------------------------

Bytes pack_pattern(const Song& song, std::size_t first_row)
{
    // The cells are packed first because the pattern header must state their size in bytes.
    Bytes data;
    for (int r = 0; r < pattern_rows; ++r) {
        for (int c = 0; c < song.channels; ++c) {
            // Relies on song.rows holding whole patterns: a short last one would be read past its
            // end.
            const Cell& cell = song.rows[first_row + r][c];
            // Bit 7 marks a packed cell, and bits 0 to 4 say which fields follow, in this order.
            // Note 49 on instrument 1 with nothing else becomes 0x83, 49, 1; an empty cell is the
            // single byte 0x80. A reader depends on the flags to stay in step, so each test here
            // must match its write below.
            int flags = 0x80 | (cell.note ? 1 : 0) | (cell.instrument ? 2 : 0)
                      | (cell.volume ? 4 : 0) | (cell.effect ? 8 : 0) | (cell.param ? 16 : 0);
            put8(data, flags);
            if (cell.note)
                put8(data, cell.note);
            if (cell.instrument)
                put8(data, cell.instrument);
            if (cell.volume)
                put8(data, cell.volume);
            if (cell.effect)
                put8(data, cell.effect);
            if (cell.param)
                put8(data, cell.param);
        }
    }
    Bytes out;
    // The header length counts itself: 4 + 1 + 2 + 2 bytes.
    put32(out, 9);
    put8(out, 0);
    put16(out, pattern_rows);
    put16(out, static_cast<int>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

//-----------------------------------------------------------------------------
// Instruments
//-----------------------------------------------------------------------------

void put_instrument(Bytes& b, const SongInstrument& use, const SynthInstrument& inst)
{
    const VolumeEnvelope& env = inst.envelope;
    // The size of everything up to the first sample header, including this field; adding or
    // dropping a byte before the sample loop breaks it.
    put32(b, 263);
    put_text(b, use.name, 22, ' ');
    put8(b, 0);
    put16(b, static_cast<int>(inst.samples.size()));
    // Size of one sample header: three 32-bit fields, six single bytes and a 22-byte name.
    put32(b, 40);
    for (std::uint8_t s : inst.keymap)
        put8(b, s);
    // All 12 points are written whatever the count, since the table has a fixed size.
    for (const auto& [tick, level] : env.points) {
        put16(b, tick);
        put16(b, level);
    }
    for (int i = 0; i < 12; ++i) {
        put16(b, 0);
        put16(b, 32);
    } // panning envelope, unused
    put8(b, env.count);
    put8(b, 0);
    put8(b, env.sustain < 0 ? 0 : env.sustain);
    put8(b, 0);
    put8(b, 0);
    put8(b, 0);
    put8(b, 0);
    put8(b, 0);
    // Bit 0 turns the envelope on and bit 1 its sustain point. A sustain of -1 is stored as point
    // 0 above, so only this bit tells the two apart: sustain 2 gives 3, sustain -1 gives 1.
    put8(b, env.count == 0 ? 0 : (1 | (env.sustain >= 0 ? 2 : 0)));
    put8(b, 0);
    put8(b, 0);
    put8(b, 0);
    put8(b, 0);
    put8(b, 0); // no auto-vibrato: the players disagree on it
    put16(b, env.fadeout);
    for (int i = 0; i < 22; ++i)
        put8(b, 0);

    // XM wants all of an instrument's sample headers before any sample data, hence two loops over
    // the same samples.
    for (const SynthSample& s : inst.samples) {
        // Lengths and loop points are in bytes here but in 16-bit frames in SynthSample, so each
        // is doubled.
        put32(b, static_cast<std::uint32_t>(s.frames.size() * 2));
        put32(b, s.loop_start * 2);
        put32(b, s.loop_length * 2);
        put8(b, use.volume);
        put8(b, 0);
        put8(b, 0x10 | (s.loop_length ? 1 : 0));
        put8(b, use.panning);
        put8(b, s.relative_note & 0xff);
        put8(b, 0);
        put_text(b, s.name, 22, ' ');
    }
    for (const SynthSample& s : inst.samples) {
        // Deltas start again from 0 in each sample. A difference too big for 16 bits wraps, and
        // the player's 16-bit sum wraps it back: frames 100, 300, 250 are stored as 100, 200,
        // 65486.
        std::int16_t last = 0;
        for (std::int16_t v : s.frames) {
            put16(b, static_cast<std::uint16_t>(v - last));
            last = v;
        }
    }
}

//-----------------------------------------------------------------------------
// Module
//-----------------------------------------------------------------------------

bool build_module(const Song& song, Bytes& b)
{
    std::vector<Bytes> patterns;
    std::vector<int> order;
    std::map<Bytes, int> seen;
    for (std::size_t first = 0; first < song.rows.size(); first += pattern_rows) {
        Bytes p = pack_pattern(song, first);
        // The size is the index p will get if it is new; otherwise the stored index stands.
        // Patterns A, B, A give two stored patterns and the order 0, 1, 0.
        auto [it, fresh] = seen.try_emplace(p, static_cast<int>(patterns.size()));
        if (fresh)
            patterns.push_back(p);
        order.push_back(it->second);
    }
    // The order table has 256 one-byte entries, so neither its length nor a pattern index may go
    // beyond that.
    if (order.size() > 256 || patterns.size() > 256 || song.instruments.size() > 128) {
        std::fprintf(stderr, "xmgen: the song is too big for XM\n");
        return false;
    }

    put_text(b, "Extended Module: ", 17, ' ');
    put_text(b, song.title, 20, ' ');
    put8(b, 0x1a);
    put_text(b, "xmgen (Tavolin 2)", 20, ' ');
    put16(b, 0x0104);
    // Counted from this field: 4 bytes, eight 16-bit values and the order table.
    put32(b, 20 + 256);
    put16(b, static_cast<int>(order.size()));
    put16(b, 0); // restart position: the player restarts from the top anyway
    put16(b, song.channels);
    put16(b, static_cast<int>(patterns.size()));
    put16(b, static_cast<int>(song.instruments.size()));
    put16(b, 1); // linear frequency table
    put16(b, song.speed);
    put16(b, song.bpm);
    for (int i = 0; i < 256; ++i)
        put8(b, i < static_cast<int>(order.size()) ? order[i] : 0);
    for (const Bytes& p : patterns)
        b.insert(b.end(), p.begin(), p.end());

    for (const SongInstrument& use : song.instruments) {
        SynthInstrument inst;
        if (!synth_voice(use.voice, SongTempo{song.speed, song.bpm}, inst)) {
            std::fprintf(stderr, "xmgen: no voice '%s' (there are: %s)\n", use.voice.c_str(),
                         synth_voice_names());
            return false;
        }
        put_instrument(b, use, inst);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xmgen SONG OUT.xm\n");
        return 2;
    }
    Song song;
    if (!compile_song(argv[1], song))
        return 1;
    Bytes module;
    if (!build_module(song, module))
        return 1;
    // Pattern data can spell another loader's tag (a MOD's at byte 1080):
    // the player would then read the module as that format.
    if (const char* other = earlier_loader_claim({module.data(), module.size()})) {
        std::fprintf(stderr, "xmgen: the module player would read this module as %s\n", other);
        return 1;
    }
    std::FILE* f = std::fopen(argv[2], "wb");
    bool written = f && std::fwrite(module.data(), 1, module.size(), f) == module.size();
    // Buffered data may reach the disk only at close, so a full disk can show up here first.
    if (f && std::fclose(f) != 0)
        written = false;
    if (!written) {
        std::fprintf(stderr, "xmgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

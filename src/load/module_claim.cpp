// SPDX-License-Identifier: MIT
// The tests of the module player's loaders that come before its XM loader,
// in the order SDL_mixer registers them, each mirrored in a small function.
// Most look for a signature at the start of the file, which an XM's own
// "Extended Module: " rules out; the MOD (byte 1080), S3M (44), STM (20 and
// 29), STX and IMF (60, with 20 and 32) tests look further in, where an XM
// holds its names, header and pattern data. The unpackers the library tries
// before every loader look for their signatures at byte 0 too. Where Debian
// 12's library (3.3.11) and Debian 13's (3.3.13) differ, the mirror takes
// what either takes, since one build runs on both.
#include "load/module_claim.h"

#include <cstring>

namespace {

// True when the file holds text's n bytes at `at`. A loader's read that
// would run past the end fails, and so does its test.
bool holds(const FileBytes& f, std::size_t at, const char* text, std::size_t n)
{
    return at + n <= f.size && std::memcmp(f.data + at, text, n) == 0;
}

// A byte, or 0 past the end (where every test that reads it has failed).
unsigned byte_at(const FileBytes& f, std::size_t at)
{
    return at < f.size ? f.data[at] : 0;
}

unsigned u16_at(const FileBytes& f, std::size_t at)
{
    return byte_at(f, at) | byte_at(f, at + 1) << 8;
}

bool digit(unsigned c)
{
    return c >= '0' && c <= '9';
}

constexpr const char* stm_signatures[] = {"!Scream!", "BMOD2STM", "WUZAMOD!"};

bool stm_signature(const FileBytes& f, std::size_t at)
{
    for (const char* s : stm_signatures)
        if (holds(f, at, s, 8))
            return true;
    return false;
}

// "if" or "JN", then bounded speed, tempo and break bytes, an order table of
// patterns under 128 (or 255), tempos of 1 to 32 and breaks under 64.
bool claims_669(const FileBytes& f)
{
    constexpr std::size_t counts_at = 110, orders_at = 113, table = 0x80;
    if (!(holds(f, 0, "if", 2) || holds(f, 0, "JN", 2)) || f.size < orders_at + 3 * table)
        return false;
    if (f.data[counts_at] > 64 || f.data[counts_at + 1] > 128 || f.data[counts_at + 2] > 127)
        return false;
    for (std::size_t i = 0; i < table; ++i) {
        const unsigned order = f.data[orders_at + i], tempo = f.data[orders_at + table + i];
        if ((order >= 0x80 && order != 0xff) || tempo == 0 || tempo > 32
            || f.data[orders_at + 2 * table + i] > 0x3f)
            return false;
    }
    return true;
}

// "AMF" and a version byte of 10 to 14; from 3.3.13 on, 8 to 14.
bool claims_amf(const FileBytes& f)
{
    return holds(f, 0, "AMF", 3) && f.size > 3 && f.data[3] >= 8 && f.data[3] <= 14;
}

bool claims_asylum(const FileBytes& f)
{
    return holds(f, 0, "ASYLUM Music Format V1.0", 24);
}

// "RIFF" and, at 8, "DSMF".
bool claims_dsm(const FileBytes& f)
{
    return holds(f, 0, "RIFF", 4) && holds(f, 8, "DSMF", 4);
}

// "FAR", 0xfe, and at 44 the bytes 13, 10, 26.
bool claims_far(const FileBytes& f)
{
    return holds(f, 0, "FAR\xfe", 4) && holds(f, 44, "\r\n\x1a", 3);
}

// "GDM", 0xfe, and at 71 "GMFS".
bool claims_gdm(const FileBytes& f)
{
    return holds(f, 0, "GDM\xfe", 4) && holds(f, 71, "GMFS", 4);
}

bool claims_it(const FileBytes& f)
{
    return holds(f, 0, "IMPM", 4);
}

// "IM10" at 60, order, pattern and instrument counts at 32 of at most 256,
// and 32 channel records from 64 whose status bytes (the 16th of each) are
// all 0, 1 or 2, one at least 0 or 1.
bool claims_imf(const FileBytes& f)
{
    constexpr std::size_t channels_at = 64, channel_size = 16, channel_bytes = 512;
    if (!holds(f, 0x3c, "IM10", 4))
        return false;
    for (std::size_t at = 32; at < 38; at += 2)
        if (u16_at(f, at) > 256)
            return false;
    if (f.size < channels_at + channel_bytes)
        return false;
    bool used = false;
    for (std::size_t at = channels_at + 15; at < channels_at + channel_bytes; at += channel_size) {
        if (f.data[at] > 2)
            return false;
        used |= f.data[at] < 2;
    }
    return used;
}

// A channel tag at 1080: "M.K.", "M!K!", "FLT4", "FLT8", "EXO4", "EXO8",
// "OKTA", "CD81", a digit and "CHN", or two digits and "CH" or "CN"; from
// 3.3.13 on also "M&K!", "CD61", "TDZ1" to "TDZ3", "FA04", "FA06", "FA08",
// "LARD" and "NSMS".
bool claims_mod(const FileBytes& f)
{
    constexpr std::size_t tag_at = 1080;
    if (f.size < tag_at + 4)
        return false;
    const std::uint8_t* id = f.data + tag_at;
    const auto is = [&](std::size_t from, const char* text) {
        return std::memcmp(id + from, text, std::strlen(text)) == 0;
    };
    if (is(0, "M.K.") || is(0, "M!K!") || is(0, "OKTA") || is(0, "CD81"))
        return true;
    if (is(0, "M&K!") || is(0, "CD61") || is(0, "LARD") || is(0, "NSMS"))
        return true;
    if (is(0, "FLT") || is(0, "EXO"))
        return id[3] == '4' || id[3] == '8';
    if (is(0, "TDZ"))
        return id[3] >= '1' && id[3] <= '3';
    if (is(0, "FA0"))
        return id[3] == '4' || id[3] == '6' || id[3] == '8';
    if (digit(id[0]) && is(1, "CHN"))
        return true;
    return digit(id[0]) && digit(id[1]) && (is(2, "CH") || is(2, "CN"));
}

bool claims_med(const FileBytes& f)
{
    return holds(f, 0, "MMD0", 4) || holds(f, 0, "MMD1", 4);
}

bool claims_mtm(const FileBytes& f)
{
    return holds(f, 0, "MTM", 3);
}

bool claims_okt(const FileBytes& f)
{
    return holds(f, 0, "OKTASONG", 8);
}

bool claims_s3m(const FileBytes& f)
{
    return holds(f, 0x2c, "SCRM", 4);
}

// A file type of 2 at 29 and a tracker's signature at 20, unless "SCRM"
// stands at 60. The library reads those 44 bytes without a check; an XM
// always holds them.
bool claims_stm(const FileBytes& f)
{
    return byte_at(f, 29) == 2 && !holds(f, 60, "SCRM", 4) && stm_signature(f, 20);
}

// "SCRM" at 60 and a tracker's signature at 20.
bool claims_stx(const FileBytes& f)
{
    return holds(f, 0x3c, "SCRM", 4) && stm_signature(f, 0x14);
}

// "MAS_UTrack_V00" and a version digit of 1 to 4.
bool claims_ult(const FileBytes& f)
{
    return holds(f, 0, "MAS_UTrack_V00", 14) && f.size >= 15 && f.data[14] >= '1'
        && f.data[14] <= '4';
}

// A package's tag. The loader then walks the package's tables for a module
// inside; an XM cannot start with the tag, so the tag alone decides here.
bool claims_umx(const FileBytes& f)
{
    return holds(f, 0, "\xc1\x83\x2a\x9e", 4) && f.size >= 64;
}

// "UN0" and a version of 4 to 6, or "APUN", 1 and a version of 1 to 6.
bool claims_uni(const FileBytes& f)
{
    if (f.size < 6)
        return false;
    return (holds(f, 0, "UN0", 3) && f.data[3] >= '4' && f.data[3] <= '6')
        || (holds(f, 0, "APUN\x01", 5) && f.data[5] >= 1 && f.data[5] <= 6);
}

struct Loader {
    const char* format;
    bool (*claims)(const FileBytes&);
};

// In the order the library tries them; its XM loader comes next.
constexpr Loader earlier_loaders[] = {
    {"a 669 module", claims_669},        {"an AMF module", claims_amf},
    {"an Asylum module", claims_asylum}, {"a DSM module", claims_dsm},
    {"a FAR module", claims_far},        {"a GDM module", claims_gdm},
    {"an IT module", claims_it},         {"an IMF module", claims_imf},
    {"a MOD module", claims_mod},        {"a MED module", claims_med},
    {"an MTM module", claims_mtm},       {"an Oktalyzer module", claims_okt},
    {"an S3M module", claims_s3m},       {"an STM module", claims_stm},
    {"an STX module", claims_stx},       {"an ULT module", claims_ult},
    {"a UMX package", claims_umx},       {"a UNI module", claims_uni},
};

} // namespace

const char* earlier_loader_claim(const FileBytes& file)
{
    for (const Loader& l : earlier_loaders)
        if (l.claims(file))
            return l.format;
    return nullptr;
}

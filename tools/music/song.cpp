// SPDX-License-Identifier: MIT
// The song notation's compiler: reads a .song file line by line, checks every
// section adds up to one pattern per channel, lays the ordered sections end to
// end and fills echo channels. The notation itself is described at the top of
// zozom.song. The first error is printed as file:line and every later step
// gives up; nothing throws.
//
// Index
//   Errors and words     Reader, fail, split_words, expand_groups
//   Numbers, pitches     parse_number, parse_note, parse_chord, place_degree
//   Tokens               Token, parse_token
//   Placing steps        Placer, place
//   Sections             compile_explicit, compile_follow, read_chords, compile_section
//   Header lines         read_title ... header_words
//   Song                 read_line, lay_out, fill_echoes, compile_song
#include "song.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace {

using Words = std::vector<std::string>;

//-----------------------------------------------------------------------------
// Errors
//-----------------------------------------------------------------------------

// Where the compiler is in the file; ok turns false at the first error.
struct Reader {
    const char* path;
    int line = 0;
    bool ok = true;
};

// Reports an error at the current line (only the first one: the rest follow
// from it) and returns false for the caller to pass on.
bool fail(Reader& r, const std::string& what)
{
    if (r.ok)
        std::fprintf(stderr, "%s:%d: %s\n", r.path, r.line, what.c_str());
    r.ok = false;
    return false;
}

Words split_words(std::string text)
{
    // "#" opens a comment only as a word of its own: F#4 is a note.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
            text.erase(i);
            break;
        }
    // Groups may be written snug against their contents: "(k:4 s:4)*4".
    std::string spaced;
    for (char c : text) {
        if (c == '(')
            spaced += " ( ";
        else if (c == ')')
            spaced += " )";
        else
            spaced += c;
    }
    std::istringstream in(spaced);
    Words words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// "( a b )*3 c" -> "a b a b a b c", nesting allowed. Each "(" marks where its
// group starts in the output; its ")" copies the group out again.
bool expand_groups(Reader& r, const Words& words, std::size_t first, Words& out)
{
    out.clear();
    std::vector<std::size_t> opens;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "(") {
            opens.push_back(out.size());
            continue;
        }
        if (w[0] != ')') {
            out.push_back(w);
            continue;
        }
        if (opens.empty())
            return fail(r, "')' without '('");
        int times = 1;
        if (w.size() > 2 && w[1] == '*') {
            auto [end, ec] = std::from_chars(w.data() + 2, w.data() + w.size(), times);
            if (ec != std::errc() || end != w.data() + w.size() || times < 1)
                times = 0;
        } else if (w != ")") {
            times = 0;
        }
        if (times == 0)
            return fail(r, "a group ends with ')' or ')*N', not '" + w + "'");
        Words body(out.begin() + static_cast<std::ptrdiff_t>(opens.back()), out.end());
        opens.pop_back();
        for (int t = 1; t < times; ++t)
            out.insert(out.end(), body.begin(), body.end());
    }
    if (!opens.empty())
        return fail(r, "'(' without ')'");
    return true;
}

//-----------------------------------------------------------------------------
// Numbers, pitches
//-----------------------------------------------------------------------------

bool parse_number(Reader& r, const std::string& w, int lo, int hi, int& out)
{
    int v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec == std::errc() && end == w.data() + w.size() && v >= lo && v <= hi) {
        out = v;
        return true;
    }
    return fail(r, "'" + w + "' is not a number from " + std::to_string(lo) + " to "
                       + std::to_string(hi));
}

// "C4", "C#4", "Bb3", "c-4" -> XM note; -1 when the word is no note.
int parse_note(const std::string& w)
{
    constexpr int semis[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (w.size() < 2)
        return -1;
    char letter = static_cast<char>(w[0] & ~0x20);
    if (letter < 'A' || letter > 'G')
        return -1;
    int semi = semis[letter - 'A'];
    std::size_t i = 1;
    if (w[i] == '#') {
        ++semi;
        ++i;
    } else if (w[i] == 'b') {
        --semi;
        ++i;
    } else if (w[i] == '-') {
        ++i;
    }
    if (i + 1 != w.size() || w[i] < '0' || w[i] > '7')
        return -1;
    int note = 1 + 12 * (w[i] - '0') + semi;
    return note >= 1 && note <= 96 ? note : -1;
}

struct Chord {
    int root;     // pitch class 0..11
    int tones[4]; // semitones above the root for degrees 1, 3, 5, 7
};

struct ChordKind {
    const char* suffix;
    int tones[4];
};

constexpr ChordKind chord_kinds[] = {
    {"", {0, 4, 7, 12}},     {"m", {0, 3, 7, 12}},     {"7", {0, 4, 7, 10}},
    {"m7", {0, 3, 7, 10}},   {"maj7", {0, 4, 7, 11}},  {"sus4", {0, 5, 7, 12}},
    {"sus2", {0, 2, 7, 12}}, {"dim", {0, 3, 6, 9}},    {"m7b5", {0, 3, 6, 10}},
    {"add9", {0, 4, 7, 14}}, {"madd9", {0, 3, 7, 14}},
};

// "Am", "F#m7", "Bbmaj7": a root letter, an optional # or b, then the kind.
bool parse_chord(Reader& r, const std::string& w, Chord& out)
{
    std::size_t cut = w.size() > 1 && (w[1] == '#' || w[1] == 'b') ? 2 : 1;
    int root = parse_note(w.substr(0, cut) + "4");
    if (root < 0)
        return fail(r, "no chord: '" + w + "'");
    std::string kind = w.substr(cut);
    for (const ChordKind& k : chord_kinds)
        if (kind == k.suffix) {
            out.root = (root - 1) % 12;
            std::copy(std::begin(k.tones), std::end(k.tones), out.tones);
            return true;
        }
    return fail(r, "unknown chord kind in '" + w + "'");
}

// A degree (1/3/5/7) of the chord, moved by whole octaves. Plain degrees sit
// above the root, which is the lowest one not below base (arpeggios, bass);
// window degrees are each the lowest one not below base (pad voices that move
// little from chord to chord).
int place_degree(const Chord& c, int degree, bool window, int base, int octaves)
{
    int interval = c.tones[(degree - 1) / 2];
    int pc = (c.root + (window ? interval : 0)) % 12;
    int note = base;
    while ((note - 1) % 12 != pc)
        ++note;
    return note + (window ? 0 : interval) + 12 * octaves;
}

//-----------------------------------------------------------------------------
// Tokens
//-----------------------------------------------------------------------------

// One written step: what it plays and how many rows it lasts.
struct Token {
    enum Kind { rest, off, note, hit, degree, slide, set_instrument, set_volume } kind = rest;
    int value = 0;       // note, kit index, degree, instrument, volume or slide column
    int octaves = 0;     // degree only: ' up, , down
    bool window = false; // degree only: written w1, w3, ...
    int volume = -1;     // /NN on the step, -1 = the line's
    int rows = 1;
};

struct Kit {
    std::string word;
    int instrument;
    int note;
};

struct Figure {
    int base;
    Words steps;
};

struct Echo {
    int dest, source, delay, volume;
};

// Everything the file defines before and between its sections.
struct Defs {
    std::vector<SongInstrument> instruments;
    std::vector<Kit> kit;
    Words channel_names;
    std::vector<int> channel_instrument;
    std::map<std::string, Figure> figures;
    std::vector<Echo> echoes;
};

// The index of name in names, or -1.
int find_name(const Words& names, const std::string& name)
{
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

bool find_instrument(Reader& r, const Defs& d, const std::string& name, int& out)
{
    for (std::size_t i = 0; i < d.instruments.size(); ++i)
        if (d.instruments[i].name == name) {
            out = static_cast<int>(i) + 1;
            return true;
        }
    return fail(r, "no instrument '" + name + "'");
}

bool find_channel(Reader& r, const Defs& d, const std::string& name, int& out)
{
    out = find_name(d.channel_names, name);
    return out >= 0 || fail(r, "no channel '" + name + "'");
}

// "<N" and ">N" slide the volume down or up by N on each row (the volume
// column's fine slides), "<<N" and ">>N" by N on each tick after the first.
bool parse_slide(Reader& r, const std::string& body, Token& t)
{
    bool up = body[0] == '>';
    bool every_tick = body.size() > 1 && body[1] == body[0];
    int amount = 0;
    if (!parse_number(r, body.substr(every_tick ? 2 : 1), 1, 15, amount))
        return false;
    int column = every_tick ? (up ? 0x70 : 0x60) : (up ? 0x90 : 0x80);
    t.kind = Token::slide;
    t.value = column + amount;
    return true;
}

bool parse_degree(Reader& r, const std::string& body, Token& t)
{
    std::size_t d = body[0] == 'w' ? 1 : 0;
    t.kind = Token::degree;
    t.window = d == 1;
    t.value = body[d] - '0';
    for (std::size_t i = d + 1; i < body.size(); ++i) {
        if (body[i] == '\'')
            ++t.octaves;
        else if (body[i] == ',')
            --t.octaves;
        else
            return fail(r, "bad degree '" + body + "'");
    }
    return true;
}

bool is_degree(const std::string& body)
{
    std::size_t d = !body.empty() && body[0] == 'w' ? 1 : 0;
    return body.size() > d && std::string_view("1357").find(body[d]) != std::string_view::npos;
}

// The ":ROWS" and "/VOL" that may follow a step's body, in any order.
bool parse_suffixes(Reader& r, const std::string& w, std::size_t cut, Token& t)
{
    while (cut != std::string::npos) {
        std::size_t next = w.find_first_of(":/", cut + 1);
        std::string arg = w.substr(cut + 1, next == std::string::npos ? next : next - cut - 1);
        bool ok = w[cut] == ':' ? parse_number(r, arg, 1, pattern_rows, t.rows)
                                : parse_number(r, arg, 0, 64, t.volume);
        if (!ok)
            return false;
        cut = next;
    }
    return true;
}

bool parse_token(Reader& r, const Defs& d, const std::string& w, Token& t)
{
    t = Token{};
    if (w[0] == '@') {
        t.kind = Token::set_instrument;
        t.rows = 0;
        return find_instrument(r, d, w.substr(1), t.value);
    }
    if (w[0] == '/') {
        t.kind = Token::set_volume;
        t.rows = 0;
        return parse_number(r, w.substr(1), 0, 64, t.value);
    }
    std::size_t cut = w.find_first_of(":/", 1);
    std::string body = w.substr(0, cut);
    if (!parse_suffixes(r, w, cut, t))
        return false;
    if (body == ".")
        return true;
    if (body == "-") {
        t.kind = Token::off;
        return true;
    }
    if (body[0] == '<' || body[0] == '>')
        return parse_slide(r, body, t);
    for (std::size_t i = 0; i < d.kit.size(); ++i)
        if (d.kit[i].word == body) {
            t.kind = Token::hit;
            t.value = static_cast<int>(i);
            return true;
        }
    if (int n = parse_note(body); n > 0) {
        t.kind = Token::note;
        t.value = n;
        return true;
    }
    if (is_degree(body))
        return parse_degree(r, body, t);
    return fail(r, "cannot read '" + w + "'");
}

//-----------------------------------------------------------------------------
// Placing steps
//-----------------------------------------------------------------------------

using Track = std::array<Cell, pattern_rows>;

// Where one line's steps go: its track, the line's running instrument and
// volume, and for a figure the chord it follows and the figure's base note.
struct Placer {
    const Defs& defs;
    Track& track;
    int instrument;
    int volume = -1;
    const Chord* chord = nullptr;
    int base = 0;
};

Cell make_cell(int note, int instrument, int volume)
{
    Cell c;
    c.note = static_cast<std::uint8_t>(note);
    c.instrument = static_cast<std::uint8_t>(instrument);
    if (volume >= 0)
        c.volume = static_cast<std::uint8_t>(0x10 + volume);
    return c;
}

// A written volume is a share of the instrument's own (64 = all of it), so
// that the instruments' volumes alone set the mix.
int scaled(const Defs& d, int instrument, int volume)
{
    return volume < 0 ? -1 : (d.instruments[instrument - 1].volume * volume + 32) / 64;
}

// The cell a sounding step writes on its first row.
Cell sounding_cell(const Placer& at, const Token& t, int volume)
{
    const Defs& d = at.defs;
    switch (t.kind) {
    case Token::off:
        return make_cell(key_off, 0, -1);
    case Token::hit: {
        const Kit& k = d.kit[static_cast<std::size_t>(t.value)];
        return make_cell(k.note, k.instrument, scaled(d, k.instrument, volume));
    }
    case Token::degree: {
        int note = place_degree(*at.chord, t.value, t.window, at.base, t.octaves);
        return make_cell(note, at.instrument, scaled(d, at.instrument, volume));
    }
    default:
        return make_cell(t.value, at.instrument, scaled(d, at.instrument, volume));
    }
}

// Places one token at row pos, its length cut to end; the rows it used, or
// -1 after an error.
int place(Reader& r, Placer& at, const Token& t, int pos, int end)
{
    if (t.kind == Token::set_instrument)
        at.instrument = t.value;
    if (t.kind == Token::set_volume)
        at.volume = t.value;
    if (t.rows == 0)
        return 0;
    if (!at.chord && pos + t.rows > end) {
        fail(r, "the line runs past row " + std::to_string(end));
        return -1;
    }
    if (!at.chord && t.kind == Token::degree) {
        fail(r, "a chord degree outside a figure");
        return -1;
    }
    // Checked before it goes into a cell's byte, where 97 would be a key-off.
    if (t.kind == Token::degree) {
        int note = place_degree(*at.chord, t.value, t.window, at.base, t.octaves);
        if (note < 1 || note > 96) {
            fail(r, "a degree falls outside C-0..B-7");
            return -1;
        }
    }
    int rows = std::min(t.rows, end - pos);
    if (t.kind == Token::slide) {
        for (int i = 0; i < rows; ++i)
            at.track[pos + i].volume = static_cast<std::uint8_t>(t.value);
    } else if (t.kind != Token::rest) {
        at.track[pos] = sounding_cell(at, t, t.volume >= 0 ? t.volume : at.volume);
    }
    return rows;
}

//-----------------------------------------------------------------------------
// Sections
//-----------------------------------------------------------------------------

struct Section {
    std::array<Track, max_channels> tracks = {};
    std::array<bool, max_channels> given = {};
};

// A section line and the lines that go on with it, as written.
struct SectionLine {
    Words words;
    int line;
};

using Chords = std::vector<std::pair<Chord, int>>; // chord, rows

// Written steps, exactly one pattern of them.
bool compile_explicit(Reader& r, Placer& at, const Words& words)
{
    int pos = 0;
    for (const auto& w : words) {
        Token t;
        if (!parse_token(r, at.defs, w, t))
            return false;
        int rows = place(r, at, t, pos, pattern_rows);
        if (rows < 0)
            return false;
        pos += rows;
    }
    if (pos == pattern_rows)
        return true;
    return fail(r, "the line has " + std::to_string(pos) + " rows, not "
                       + std::to_string(pattern_rows));
}

// "= figure [/vol] [@instrument]": the figure restarts on every chord.
bool compile_follow(Reader& r, Placer& at, const Words& words, const Chords& chords)
{
    if (words.size() < 2)
        return fail(r, "'=' needs a figure name");
    auto fig = at.defs.figures.find(words[1]);
    if (fig == at.defs.figures.end())
        return fail(r, "no figure '" + words[1] + "'");
    if (chords.empty())
        return fail(r, "the section has no chords line before this");
    Token t;
    for (std::size_t i = 2; i < words.size(); ++i) {
        if (!parse_token(r, at.defs, words[i], t))
            return false;
        if (t.rows != 0)
            return fail(r, "after '= figure' only @instrument and /volume");
        place(r, at, t, 0, 0);
    }
    std::vector<Token> steps;
    bool moves = false;
    for (const auto& w : fig->second.steps) {
        if (!parse_token(r, at.defs, w, steps.emplace_back()))
            return false;
        moves = moves || steps.back().rows > 0;
    }
    if (!moves)
        return fail(r, "figure '" + words[1] + "' has no steps");
    at.base = fig->second.base;
    int pos = 0;
    for (const auto& [chord, rows] : chords) {
        at.chord = &chord;
        for (std::size_t s = 0, end = static_cast<std::size_t>(pos + rows);
             static_cast<std::size_t>(pos) < end; s = (s + 1) % steps.size()) {
            int used = place(r, at, steps[s], pos, static_cast<int>(end));
            if (used < 0)
                return false;
            pos += used;
        }
    }
    return true;
}

// "chords Am:16 F:16 ...", which must fill the pattern.
bool read_chords(Reader& r, const Words& words, Chords& chords)
{
    chords.clear();
    int rows = 0;
    for (const auto& c : words) {
        auto colon = c.find(':');
        if (colon == std::string::npos)
            return fail(r, "a chord needs a length: '" + c + "'");
        Chord chord;
        int n = 0;
        if (!parse_number(r, c.substr(colon + 1), 1, pattern_rows, n))
            return false;
        if (!parse_chord(r, c.substr(0, colon), chord))
            return false;
        chords.push_back({chord, n});
        rows += n;
    }
    if (rows == pattern_rows)
        return true;
    return fail(r, "the chords fill " + std::to_string(rows) + " rows");
}

bool compile_section(Reader& r, const Defs& d, const std::vector<SectionLine>& lines, Section& out)
{
    Chords chords;
    for (const auto& [w, number] : lines) {
        r.line = number;
        Words words;
        if (!expand_groups(r, w, 1, words))
            return false;
        if (w[0] == "chords") {
            if (!read_chords(r, words, chords))
                return false;
            continue;
        }
        int ch = 0;
        if (!find_channel(r, d, w[0], ch))
            return false;
        if (out.given[ch])
            return fail(r, "channel '" + w[0] + "' twice in one section");
        out.given[ch] = true;
        Placer at{d, out.tracks[ch], d.channel_instrument[ch]};
        bool ok = !words.empty() && words[0] == "=" ? compile_follow(r, at, words, chords)
                                                    : compile_explicit(r, at, words);
        if (!ok)
            return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// Header lines
//-----------------------------------------------------------------------------

// The file as read so far.
struct Reading {
    Song& song;
    Defs defs = {};
    std::map<std::string, Section> sections = {};
    std::vector<const Section*> order = {};
    Section* open = nullptr; // the section being written, until its "end"
    std::vector<SectionLine> pending = {};
};

// The text after "title", up to a comment, without trailing spaces.
bool read_title(Reader&, Reading& f, const Words& w, const std::string& text)
{
    // From after the keyword on: the title's first word may also occur
    // inside "title" itself ("it", "le").
    std::size_t after = text.find(w[0]) + w[0].size();
    std::string title = text.substr(text.find(w[1], after));
    title = title.substr(0, title.find(" #"));
    while (!title.empty() && (title.back() == ' ' || title.back() == '\t'))
        title.pop_back();
    f.song.title = title;
    return true;
}

bool read_speed(Reader& r, Reading& f, const Words& w, const std::string&)
{
    return parse_number(r, w[1], 1, 31, f.song.speed);
}

bool read_bpm(Reader& r, Reading& f, const Words& w, const std::string&)
{
    return parse_number(r, w[1], 32, 255, f.song.bpm);
}

bool read_instrument(Reader& r, Reading& f, const Words& w, const std::string&)
{
    SongInstrument inst{w[1], w[2], 64, 128};
    if (!parse_number(r, w[3], 0, 64, inst.volume))
        return false;
    if (w.size() > 4 && !parse_number(r, w[4], 0, 255, inst.panning))
        return false;
    f.defs.instruments.push_back(inst);
    return true;
}

bool read_kit(Reader& r, Reading& f, const Words& w, const std::string&)
{
    Kit k{w[1], 0, parse_note(w[3])};
    if (k.note < 0)
        return fail(r, "no note '" + w[3] + "'");
    if (!find_instrument(r, f.defs, w[2], k.instrument))
        return false;
    f.defs.kit.push_back(k);
    return true;
}

bool read_channel(Reader& r, Reading& f, const Words& w, const std::string&)
{
    if (f.defs.channel_names.size() == max_channels)
        return fail(r, "too many channels");
    int instrument = 0;
    if (!find_instrument(r, f.defs, w[2], instrument))
        return false;
    f.defs.channel_names.push_back(w[1]);
    f.defs.channel_instrument.push_back(instrument);
    return true;
}

bool read_figure(Reader& r, Reading& f, const Words& w, const std::string&)
{
    Figure fig{parse_note(w[2]), {}};
    if (fig.base < 0)
        return fail(r, "a figure needs a base note, not '" + w[2] + "'");
    if (!expand_groups(r, w, 3, fig.steps))
        return false;
    f.defs.figures[w[1]] = fig;
    return true;
}

bool read_echo(Reader& r, Reading& f, const Words& w, const std::string&)
{
    Echo e{};
    bool ok = find_channel(r, f.defs, w[1], e.dest) && find_channel(r, f.defs, w[2], e.source)
           && parse_number(r, w[3], 1, pattern_rows, e.delay)
           && parse_number(r, w[4], 0, 64, e.volume);
    if (ok)
        f.defs.echoes.push_back(e);
    return ok;
}

bool read_section(Reader& r, Reading& f, const Words& w, const std::string&)
{
    if (f.sections.count(w[1]))
        return fail(r, "section '" + w[1] + "' twice");
    f.open = &f.sections[w[1]];
    return true;
}

bool read_order(Reader& r, Reading& f, const Words& w, const std::string&)
{
    for (std::size_t i = 1; i < w.size(); ++i) {
        auto it = f.sections.find(w[i]);
        if (it == f.sections.end())
            return fail(r, "no section '" + w[i] + "'");
        f.order.push_back(&it->second);
    }
    return true;
}

using HeaderFn = bool (*)(Reader&, Reading&, const Words&, const std::string& text);

struct HeaderWord {
    const char* word;
    std::size_t words; // at least this many, the keyword included
    HeaderFn read;
};

constexpr HeaderWord header_words[] = {
    {"title", 2, read_title},           {"speed", 2, read_speed}, {"bpm", 2, read_bpm},
    {"instrument", 4, read_instrument}, {"kit", 4, read_kit},     {"channel", 3, read_channel},
    {"figure", 4, read_figure},         {"echo", 5, read_echo},   {"section", 2, read_section},
    {"order", 1, read_order},
};

//-----------------------------------------------------------------------------
// Song
//-----------------------------------------------------------------------------

// A line inside a section: "end" compiles the section; a channel or chords
// line starts a new line of it; anything else goes on with the line above.
bool read_section_line(Reader& r, Reading& f, const Words& w)
{
    if (w[0] == "end") {
        int end_line = r.line; // errors name the section's own lines
        bool ok = compile_section(r, f.defs, f.pending, *f.open);
        r.line = end_line;
        f.pending.clear();
        f.open = nullptr;
        return ok;
    }
    if (w[0] == "chords" || find_name(f.defs.channel_names, w[0]) >= 0) {
        f.pending.push_back({w, r.line});
        return true;
    }
    if (f.pending.empty())
        return fail(r, "no channel '" + w[0] + "'");
    f.pending.back().words.insert(f.pending.back().words.end(), w.begin(), w.end());
    return true;
}

bool read_line(Reader& r, Reading& f, const std::string& text)
{
    Words w = split_words(text);
    if (w.empty())
        return true;
    if (f.open)
        return read_section_line(r, f, w);
    for (const HeaderWord& h : header_words)
        if (w[0] == h.word) {
            if (w.size() < h.words)
                return fail(r, "'" + w[0] + "' needs more words");
            return h.read(r, f, w, text);
        }
    return fail(r, "unknown word '" + w[0] + "'");
}

bool check_complete(Reader& r, const Reading& f)
{
    if (f.open)
        return fail(r, "the last section has no 'end'");
    if (f.order.empty())
        return fail(r, "no order");
    std::size_t channels = f.defs.channel_names.size();
    if (channels < 2 || channels % 2)
        return fail(r, "an even number of channels, 2 to 8");
    return true;
}

// The ordered sections end to end, row by row.
void lay_out(const Reading& f, Song& song)
{
    song.channels = static_cast<int>(f.defs.channel_names.size());
    song.instruments = f.defs.instruments;
    song.rows.assign(f.order.size() * pattern_rows, Row{});
    for (std::size_t s = 0; s < f.order.size(); ++s)
        for (int r = 0; r < pattern_rows; ++r)
            for (int c = 0; c < song.channels; ++c)
                song.rows[s * pattern_rows + r][c] = f.order[s]->tracks[c][r];
}

// The cell an echo plays for its source's cell.
Cell echo_cell(const Song& song, const Defs& d, const Echo& e, const Cell& src)
{
    if (src.note == key_off)
        return make_cell(key_off, 0, -1);
    if (!src.note)
        return Cell{};
    int v = src.volume >= 0x10 && src.volume <= 0x50 ? src.volume - 0x10
                                                     : song.instruments[src.instrument - 1].volume;
    int inst = src.instrument == d.channel_instrument[e.source] ? d.channel_instrument[e.dest]
                                                                : src.instrument;
    return make_cell(src.note, inst, (v * e.volume + 32) / 64);
}

// An echo channel repeats its source later and softer wherever a section
// leaves it unwritten; the delay carries across section boundaries. Notes on
// the source channel's own instrument move to the echo channel's (panned
// elsewhere); any other instrument is echoed as it is.
void fill_echoes(const Reading& f, Song& song)
{
    for (const Echo& e : f.defs.echoes)
        for (std::size_t r = 0; r < song.rows.size(); ++r) {
            if (f.order[r / pattern_rows]->given[e.dest])
                continue;
            bool heard = r >= static_cast<std::size_t>(e.delay);
            song.rows[r][e.dest] =
                heard ? echo_cell(song, f.defs, e, song.rows[r - e.delay][e.source]) : Cell{};
        }
}

} // namespace

bool compile_song(const char* path, Song& song)
{
    Reader r{path};
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return false;
    }
    Reading f{song};
    for (std::string text; r.ok && std::getline(in, text);) {
        ++r.line;
        read_line(r, f, text);
    }
    if (!r.ok || !check_complete(r, f))
        return false;
    lay_out(f, song);
    fill_echoes(f, song);
    return true;
}

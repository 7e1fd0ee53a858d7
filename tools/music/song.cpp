// The song notation's compiler: reads a .song file line by line, checks every
// section adds up to one pattern per channel, lays the ordered sections end to
// end and fills echo channels. The notation itself is described at the top of
// zozom.song.
//
// Index
//   Errors and words     fail, split_words, expand_groups
//   Pitches and chords   parse_note, parse_chord, place_degree
//   Tokens               parse_token
//   Sections             compile_explicit, compile_follow, compile_section
//   File                 compile_song
#include "song.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// ---------------------------------------------------------------- errors ---

struct SongError {
    int line;
    std::string what;
};

[[noreturn]] void fail(int line, const std::string& what)
{
    throw SongError{line, what};
}

std::vector<std::string> split_words(std::string text)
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
        if (c == '(') spaced += " ( ";
        else if (c == ')') spaced += " )";
        else spaced += c;
    }
    std::istringstream in(spaced);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// "( a b )*3 c" -> "a b a b a b c", nesting allowed.
std::vector<std::string> expand_groups(const std::vector<std::string>& words, std::size_t& i, int line,
                                       bool inner)
{
    std::vector<std::string> out;
    while (i < words.size()) {
        const std::string& w = words[i++];
        if (w == "(") {
            auto body = expand_groups(words, i, line, true);
            const std::string& close = words[i - 1];
            int times = 1;
            if (close.size() > 2 && close[1] == '*') times = std::stoi(close.substr(2));
            else if (close != ")") fail(line, "a group ends with ')' or ')*N', not '" + close + "'");
            for (int t = 0; t < times; ++t) out.insert(out.end(), body.begin(), body.end());
        } else if (w[0] == ')') {
            if (!inner) fail(line, "')' without '('");
            return out;
        } else {
            out.push_back(w);
        }
    }
    if (inner) fail(line, "'(' without ')'");
    return out;
}

// ------------------------------------------------------ pitches, chords ---

// "C4", "C#4", "Bb3", "c-4" -> XM note; -1 when the word is no note.
int parse_note(const std::string& w)
{
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (w.size() < 2) return -1;
    char letter = static_cast<char>(w[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return -1;
    int semi = semis[letter - 'A'];
    std::size_t i = 1;
    if (w[i] == '#') { ++semi; ++i; }
    else if (w[i] == 'b') { --semi; ++i; }
    else if (w[i] == '-') { ++i; }
    if (i + 1 != w.size() || w[i] < '0' || w[i] > '7') return -1;
    int note = 1 + 12 * (w[i] - '0') + semi;
    return note >= 1 && note <= 96 ? note : -1;
}

struct Chord {
    int root;       // pitch class 0..11
    int tones[4];   // semitones above the root for degrees 1, 3, 5, 7
};

Chord parse_chord(const std::string& w, int line)
{
    int root = parse_note(w.substr(0, w.size() > 1 && (w[1] == '#' || w[1] == 'b') ? 2 : 1) + "4");
    if (root < 0) fail(line, "no chord: '" + w + "'");
    std::string kind = w.substr(w.size() > 1 && (w[1] == '#' || w[1] == 'b') ? 2 : 1);
    static const std::map<std::string, Chord> kinds = {
        {"", {0, {0, 4, 7, 12}}},    {"m", {0, {0, 3, 7, 12}}},    {"7", {0, {0, 4, 7, 10}}},
        {"m7", {0, {0, 3, 7, 10}}},  {"maj7", {0, {0, 4, 7, 11}}}, {"sus4", {0, {0, 5, 7, 12}}},
        {"sus2", {0, {0, 2, 7, 12}}}, {"dim", {0, {0, 3, 6, 9}}},
    };
    auto it = kinds.find(kind);
    if (it == kinds.end()) fail(line, "unknown chord kind in '" + w + "'");
    Chord c = it->second;
    c.root = (root - 1) % 12;
    return c;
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
    while ((note - 1) % 12 != pc) ++note;
    return note + (window ? 0 : interval) + 12 * octaves;
}

// ---------------------------------------------------------------- tokens ---

// One written step: what it plays and how many rows it lasts.
struct Token {
    enum Kind { rest, off, note, hit, degree, set_instrument, set_volume } kind = rest;
    int value = 0;    // note, kit index, degree, instrument or volume
    int octaves = 0;  // degree only: ' up, , down
    bool window = false;  // degree only: written w1, w3, ...
    int volume = -1;  // /NN on the step, -1 = the line's
    int rows = 1;
};

struct Kit {
    std::string word;
    int instrument;
    int note;
};

struct Parsed {
    std::vector<SongInstrument> instruments;
    std::vector<Kit> kit;
    std::vector<std::string> channel_names;
    std::vector<int> channel_instrument;
    std::map<std::string, std::pair<int, std::vector<std::string>>> figures;  // base, words
    struct Echo { int dest, source, delay, volume; };
    std::vector<Echo> echoes;
};

int find_instrument(const Parsed& p, const std::string& name, int line)
{
    for (std::size_t i = 0; i < p.instruments.size(); ++i)
        if (p.instruments[i].name == name) return static_cast<int>(i) + 1;
    fail(line, "no instrument '" + name + "'");
}

int find_channel(const Parsed& p, const std::string& name, int line)
{
    for (std::size_t i = 0; i < p.channel_names.size(); ++i)
        if (p.channel_names[i] == name) return static_cast<int>(i);
    fail(line, "no channel '" + name + "'");
}

int parse_number(const std::string& w, int lo, int hi, int line)
{
    std::size_t used = 0;
    int v = -1;
    try { v = std::stoi(w, &used); } catch (...) { used = 0; }
    if (used != w.size() || v < lo || v > hi)
        fail(line, "'" + w + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

Token parse_token(const Parsed& p, const std::string& w, int line)
{
    Token t;
    if (w[0] == '@') {
        t.kind = Token::set_instrument;
        t.value = find_instrument(p, w.substr(1), line);
        t.rows = 0;
        return t;
    }
    if (w[0] == '/') {
        t.kind = Token::set_volume;
        t.value = parse_number(w.substr(1), 0, 64, line);
        t.rows = 0;
        return t;
    }
    std::size_t cut = w.find_first_of(":/");
    std::string body = w.substr(0, cut);
    while (cut != std::string::npos) {
        std::size_t next = w.find_first_of(":/", cut + 1);
        std::string arg = w.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
        if (w[cut] == ':') t.rows = parse_number(arg, 1, pattern_rows, line);
        else t.volume = parse_number(arg, 0, 64, line);
        cut = next;
    }
    if (body == ".") return t;
    if (body == "-") { t.kind = Token::off; return t; }
    for (std::size_t i = 0; i < p.kit.size(); ++i)
        if (p.kit[i].word == body) { t.kind = Token::hit; t.value = static_cast<int>(i); return t; }
    if (int n = parse_note(body); n > 0) { t.kind = Token::note; t.value = n; return t; }
    std::size_t d = !body.empty() && body[0] == 'w' ? 1 : 0;
    if (body.size() > d && (body[d] == '1' || body[d] == '3' || body[d] == '5' || body[d] == '7')) {
        t.kind = Token::degree;
        t.window = d == 1;
        t.value = body[d] - '0';
        for (std::size_t i = d + 1; i < body.size(); ++i) {
            if (body[i] == '\'') ++t.octaves;
            else if (body[i] == ',') --t.octaves;
            else fail(line, "bad degree '" + body + "'");
        }
        return t;
    }
    fail(line, "cannot read '" + w + "'");
}

// -------------------------------------------------------------- sections ---

using Track = std::array<Cell, pattern_rows>;

struct LineState {
    int instrument;
    int volume = -1;
};

Cell make_cell(int note, int instrument, int volume)
{
    Cell c;
    c.note = static_cast<std::uint8_t>(note);
    c.instrument = static_cast<std::uint8_t>(instrument);
    if (volume >= 0) c.volume = static_cast<std::uint8_t>(0x10 + volume);
    return c;
}

// A written volume is a share of the instrument's own (64 = all of it), so
// that the instruments' volumes alone set the mix.
int scaled(const Parsed& p, int instrument, int volume)
{
    return volume < 0 ? -1 : (p.instruments[instrument - 1].volume * volume + 32) / 64;
}

// Places one token at row pos, its length cut to end; returns rows used.
int place(const Parsed& p, const Token& t, LineState& st, Track& track, int pos, int end, const Chord* chord,
          int base, int line)
{
    int volume = t.volume >= 0 ? t.volume : st.volume;
    switch (t.kind) {
    case Token::set_instrument: st.instrument = t.value; return 0;
    case Token::set_volume: st.volume = t.value; return 0;
    default: break;
    }
    if (pos + t.rows > end && !chord) fail(line, "the line runs past row " + std::to_string(end));
    switch (t.kind) {
    case Token::off: track[pos] = make_cell(key_off, 0, -1); break;
    case Token::note: track[pos] = make_cell(t.value, st.instrument, scaled(p, st.instrument, volume)); break;
    case Token::hit:
        track[pos] = make_cell(p.kit[t.value].note, p.kit[t.value].instrument,
                               scaled(p, p.kit[t.value].instrument, volume));
        break;
    case Token::degree:
        if (!chord) fail(line, "a chord degree outside a figure");
        track[pos] = make_cell(place_degree(*chord, t.value, t.window, base, t.octaves), st.instrument,
                               scaled(p, st.instrument, volume));
        break;
    default: break;
    }
    return std::min(t.rows, end - pos);
}

void compile_explicit(const Parsed& p, const std::vector<std::string>& words, int instrument, Track& track,
                      int line)
{
    LineState st{instrument};
    int pos = 0;
    for (const auto& w : words) pos += place(p, parse_token(p, w, line), st, track, pos, pattern_rows, nullptr, 0, line);
    if (pos != pattern_rows) fail(line, "the line has " + std::to_string(pos) + " rows, not " + std::to_string(pattern_rows));
}

// "= figure [/vol] [@instrument]": the figure restarts on every chord.
void compile_follow(const Parsed& p, const std::vector<std::string>& words,
                    const std::vector<std::pair<Chord, int>>& chords, int instrument, Track& track, int line)
{
    if (words.size() < 2) fail(line, "'=' needs a figure name");
    auto fig = p.figures.find(words[1]);
    if (fig == p.figures.end()) fail(line, "no figure '" + words[1] + "'");
    if (chords.empty()) fail(line, "the section has no chords line before this");
    LineState st{instrument};
    for (std::size_t i = 2; i < words.size(); ++i) place(p, parse_token(p, words[i], line), st, track, 0, 0, nullptr, 0, line);
    std::vector<Token> steps;
    bool moves = false;
    for (const auto& w : fig->second.second) {
        steps.push_back(parse_token(p, w, line));
        moves = moves || steps.back().rows > 0;
    }
    if (!moves) fail(line, "figure '" + words[1] + "' has no steps");
    int pos = 0;
    for (const auto& [chord, rows] : chords) {
        int end = pos + rows;
        for (std::size_t s = 0; pos < end; s = (s + 1) % steps.size()) pos += place(p, steps[s], st, track, pos, end, &chord, fig->second.first, line);
    }
}

struct Section {
    std::array<Track, max_channels> tracks = {};
    std::array<bool, max_channels> given = {};
};

// A section line and the lines that go on with it, as written.
struct SectionLine {
    std::vector<std::string> words;
    int line;
};

void compile_section(const Parsed& p, const std::vector<SectionLine>& lines, Section& out)
{
    std::vector<std::pair<Chord, int>> chords;
    for (const auto& [w, number] : lines) {
        std::size_t i = 1;
        auto words = expand_groups(w, i, number, false);
        if (w[0] == "chords") {
            chords.clear();
            int rows = 0;
            for (const auto& c : words) {
                auto colon = c.find(':');
                if (colon == std::string::npos) fail(number, "a chord needs a length: '" + c + "'");
                int n = parse_number(c.substr(colon + 1), 1, pattern_rows, number);
                chords.push_back({parse_chord(c.substr(0, colon), number), n});
                rows += n;
            }
            if (rows != pattern_rows) fail(number, "the chords fill " + std::to_string(rows) + " rows");
            continue;
        }
        int ch = find_channel(p, w[0], number);
        if (out.given[ch]) fail(number, "channel '" + w[0] + "' twice in one section");
        out.given[ch] = true;
        if (!words.empty() && words[0] == "=")
            compile_follow(p, words, chords, p.channel_instrument[ch], out.tracks[ch], number);
        else
            compile_explicit(p, words, p.channel_instrument[ch], out.tracks[ch], number);
    }
}

} // namespace

// ------------------------------------------------------------------ file ---

bool compile_song(const char* path, Song& song)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return false;
    }
    Parsed p;
    std::map<std::string, Section> sections;
    std::vector<const Section*> order;
    Section* open = nullptr;
    std::vector<SectionLine> pending;
    int number = 0;
    try {
        for (std::string text; std::getline(in, text);) {
            ++number;
            auto w = split_words(text);
            if (w.empty()) continue;
            auto need = [&](std::size_t n) { if (w.size() < n) fail(number, "'" + w[0] + "' needs more words"); };
            if (open) {
                if (w[0] == "end") {
                    compile_section(p, pending, *open);
                    pending.clear();
                    open = nullptr;
                } else if (w[0] == "chords" || std::find(p.channel_names.begin(), p.channel_names.end(), w[0]) !=
                                                   p.channel_names.end()) {
                    pending.push_back({w, number});
                } else if (pending.empty()) {
                    fail(number, "no channel '" + w[0] + "'");
                } else {
                    // A line that names no channel goes on with the one above.
                    pending.back().words.insert(pending.back().words.end(), w.begin(), w.end());
                }
                continue;
            }
            if (w[0] == "title") {
                need(2);
                song.title = text.substr(text.find(w[1]));
                song.title = song.title.substr(0, song.title.find('#'));
                while (!song.title.empty() && song.title.back() == ' ') song.title.pop_back();
            } else if (w[0] == "speed") {
                need(2);
                song.speed = parse_number(w[1], 1, 31, number);
            } else if (w[0] == "bpm") {
                need(2);
                song.bpm = parse_number(w[1], 32, 255, number);
            } else if (w[0] == "instrument") {
                need(4);
                SongInstrument inst{w[1], w[2], parse_number(w[3], 0, 64, number), 128};
                if (w.size() > 4) inst.panning = parse_number(w[4], 0, 255, number);
                p.instruments.push_back(inst);
            } else if (w[0] == "kit") {
                need(4);
                int note = parse_note(w[3]);
                if (note < 0) fail(number, "no note '" + w[3] + "'");
                p.kit.push_back({w[1], find_instrument(p, w[2], number), note});
            } else if (w[0] == "channel") {
                need(3);
                if (p.channel_names.size() == max_channels) fail(number, "too many channels");
                p.channel_names.push_back(w[1]);
                p.channel_instrument.push_back(find_instrument(p, w[2], number));
            } else if (w[0] == "figure") {
                need(4);
                int base = parse_note(w[2]);
                if (base < 0) fail(number, "a figure needs a base note, not '" + w[2] + "'");
                std::size_t i = 3;
                p.figures[w[1]] = {base, expand_groups(w, i, number, false)};
            } else if (w[0] == "echo") {
                need(5);
                p.echoes.push_back({find_channel(p, w[1], number), find_channel(p, w[2], number),
                                    parse_number(w[3], 1, pattern_rows, number), parse_number(w[4], 0, 64, number)});
            } else if (w[0] == "section") {
                need(2);
                if (sections.count(w[1])) fail(number, "section '" + w[1] + "' twice");
                open = &sections[w[1]];
            } else if (w[0] == "order") {
                for (std::size_t i = 1; i < w.size(); ++i) {
                    auto it = sections.find(w[i]);
                    if (it == sections.end()) fail(number, "no section '" + w[i] + "'");
                    order.push_back(&it->second);
                }
            } else {
                fail(number, "unknown word '" + w[0] + "'");
            }
        }
        if (open) fail(number, "the last section has no 'end'");
        if (order.empty()) fail(number, "no order");
        if (p.channel_names.size() < 2 || p.channel_names.size() % 2) fail(number, "an even number of channels, 2 to 8");
    } catch (const SongError& e) {
        std::fprintf(stderr, "%s:%d: %s\n", path, e.line, e.what.c_str());
        return false;
    }

    song.channels = static_cast<int>(p.channel_names.size());
    song.instruments = p.instruments;
    song.rows.assign(order.size() * pattern_rows, Row{});
    for (std::size_t s = 0; s < order.size(); ++s)
        for (int r = 0; r < pattern_rows; ++r)
            for (int c = 0; c < song.channels; ++c) song.rows[s * pattern_rows + r][c] = order[s]->tracks[c][r];

    // An echo channel repeats its source later and softer wherever a section
    // leaves it unwritten; the delay carries across section boundaries.
    // Notes on the source channel's own instrument move to the echo channel's
    // (panned elsewhere); any other instrument is echoed as it is.
    for (const auto& e : p.echoes) {
        for (std::size_t r = 0; r < song.rows.size(); ++r) {
            if (order[r / pattern_rows]->given[e.dest]) continue;
            Cell out;
            if (r >= static_cast<std::size_t>(e.delay)) {
                Cell src = song.rows[r - e.delay][e.source];
                if (src.note == key_off) out.note = key_off;
                else if (src.note) {
                    int v = src.volume ? src.volume - 0x10 : song.instruments[src.instrument - 1].volume;
                    int inst = src.instrument == p.channel_instrument[e.source] ? p.channel_instrument[e.dest]
                                                                                : src.instrument;
                    out = make_cell(src.note, inst, (v * e.volume + 32) / 64);
                }
            }
            song.rows[r][e.dest] = out;
        }
    }
    return true;
}

// SPDX-License-Identifier: MIT
// The message text: its layout, found by splitting the built text at its blank
// runs rather than by trusting the counts it was built from. The counts and
// lengths of its parts are checked at compile time where the text is built;
// here the built text must show the parts in their places. Then
// docs/message.md, which gives the message as shown, in Turkish spelling and
// in English, against the built text, so that the page cannot drift from it.
//
// Index
//   The built text
//   docs/message.md
#include "data/scroll_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

//-----------------------------------------------------------------------------
// The built text
//-----------------------------------------------------------------------------

// Splits a stretch at its runs of exactly ten blanks. Any other run longer than
// three, or a blank at either end of a passage, is reported in *fault.
std::vector<std::string_view> passages_of(std::string_view stretch, std::string* fault)
{
    std::vector<std::string_view> passages;
    std::size_t start = 0, i = 0;
    while (i < stretch.size()) {
        if (stretch[i] != ' ') {
            ++i;
            continue;
        }
        std::size_t run = stretch.find_first_not_of(' ', i);
        if (run == std::string_view::npos)
            run = stretch.size();
        const std::size_t length = run - i;
        if (length == 10) {
            passages.push_back(stretch.substr(start, i - start));
            start = run;
        } else if (length > 3 || i == start || run == stretch.size()) {
            *fault += "run of " + std::to_string(length) + " blanks at " + std::to_string(i) + "; ";
        }
        i = run;
    }
    passages.push_back(stretch.substr(start));
    for (auto p : passages)
        if (p.empty())
            *fault += "empty passage; ";
    return passages;
}

// The built text's stretches: lead-in, message, gap and tail, told apart by
// the first non-blank and the first run of more than ten blanks.
struct Stretches {
    std::size_t message_start = 0, gap_start = 0, tail_start = 0;
    std::string_view message, tail;
};

Stretches stretches_of_text()
{
    const std::string_view text(scroll_text.data(), scroll_text_length);
    Stretches s;
    s.message_start = text.find_first_not_of(' ');
    s.gap_start = std::min(text.find(std::string(11, ' '), s.message_start), text.size());
    s.tail_start = std::min(text.find_first_not_of(' ', s.gap_start), text.size());
    s.message = text.substr(s.message_start, s.gap_start - s.message_start);
    s.tail = text.substr(s.tail_start);
    return s;
}

TEST(ScrollText, LayoutOfOnePass)
{
    const std::string_view text(scroll_text.data(), scroll_text.size());
    ASSERT_EQ(text.find('\0'), scroll_text_length) << "the terminator ends the text";

    const Stretches s = stretches_of_text();
    EXPECT_EQ(s.message_start, 30u) << "lead-in";
    ASSERT_LT(s.gap_start, scroll_text_length) << "no gap";
    EXPECT_EQ(s.tail_start - s.gap_start, 279u) << "gap";
    ASSERT_FALSE(s.tail.empty());
    EXPECT_NE(s.tail.back(), ' ') << "no blank before the terminator";

    std::string fault;
    const auto message_passages = passages_of(s.message, &fault);
    const auto tail_passages = passages_of(s.tail, &fault);
    EXPECT_EQ(fault, "");
    ASSERT_GE(message_passages.size(), 15u);
    ASSERT_EQ(tail_passages.size(), 5u);

    // The tail looks like the message starting over, then goes its own way.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tail_passages[i], message_passages[i]) << "tail passage " << i;
    EXPECT_NE(tail_passages[3], message_passages[3]);

    // The hearts: four ending passage 15, none anywhere else.
    EXPECT_TRUE(message_passages[14].ends_with("\3\3\3\3"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\3'), 4);

    // Only what the font draws plainly: printable ASCII without the backquote
    // and the tilde, and the heart.
    for (std::size_t i = 0; i < scroll_text_length; ++i) {
        const unsigned char c = text[i];
        const bool shown = (c >= 32 && c < 127 && c != '`' && c != '~') || c == 3;
        EXPECT_TRUE(shown) << "code " << int(c) << " at " << i;
    }
}

//-----------------------------------------------------------------------------
// docs/message.md
//-----------------------------------------------------------------------------

// A part of the page: the passages of its message and of its hidden tail.
struct PagePart {
    std::vector<std::string> message, tail;
};

// The page's parts under their "## " headings. In each, a "### The hidden
// tail" heading parts the message from the tail; passages are the lines of a
// fenced block, or the items of a numbered list (an item's continuation lines
// joined to it with one blank).
std::map<std::string, PagePart> read_message_page(const std::string& path, std::string* fault)
{
    std::map<std::string, PagePart> parts;
    std::ifstream in(path);
    if (!in) {
        *fault += "cannot read " + path + "; ";
        return parts;
    }
    std::string line, part;
    bool in_tail = false, in_fence = false, in_item = false;
    auto passages = [&]() -> std::vector<std::string>& {
        return in_tail ? parts[part].tail : parts[part].message;
    };
    while (std::getline(in, line)) {
        if (line.starts_with("```")) {
            in_fence = !in_fence;
            in_item = false;
        } else if (in_fence) {
            if (!part.empty())
                passages().push_back(line);
        } else if (line.starts_with("## ")) {
            part = line.substr(3);
            in_tail = in_item = false;
        } else if (line.starts_with("### ")) {
            in_tail = line == "### The hidden tail";
            in_item = false;
        } else if (const std::size_t dot = line.find(". ");
                   !part.empty() && dot != std::string::npos && dot > 0
                   && line.find_first_not_of("0123456789") == dot) {
            if (std::stoul(line.substr(0, dot)) != passages().size() + 1)
                *fault += "item " + line.substr(0, dot) + " out of order in " + part + "; ";
            passages().push_back(line.substr(dot + 2));
            in_item = true;
        } else if (in_item && line.starts_with("   ")) {
            passages().back() += " " + line.substr(line.find_first_not_of(' '));
        } else {
            in_item = false;
        }
    }
    return parts;
}

// Turkish spelling written as the message writes it: the letters without their
// marks, s-cedilla as "$", and the page's heart as the font's.
std::string without_turkish_letters(std::string_view text)
{
    static const std::pair<std::string_view, char> letters[] = {
        {"ç", 'c'}, {"Ç", 'C'}, {"ğ", 'g'}, {"Ğ", 'G'}, {"ı", 'i'}, {"İ", 'I'},  {"ö", 'o'},
        {"Ö", 'O'}, {"ü", 'u'}, {"Ü", 'U'}, {"ş", '$'}, {"Ş", '$'}, {"♥", '\3'},
    };
    std::string folded;
    for (std::size_t i = 0; i < text.size();) {
        bool found = false;
        for (const auto& [letter, plain] : letters)
            if (text.substr(i).starts_with(letter)) {
                folded += plain;
                i += letter.size();
                found = true;
                break;
            }
        if (!found)
            folded += text[i++];
    }
    return folded;
}

std::vector<std::string> folded(const std::vector<std::string>& passages)
{
    std::vector<std::string> out;
    for (const auto& p : passages)
        out.push_back(without_turkish_letters(p));
    return out;
}

// The page's heart as the font's, and nothing else changed.
std::vector<std::string> with_font_hearts(const std::vector<std::string>& passages)
{
    std::vector<std::string> out;
    for (std::string p : passages) {
        for (std::size_t at; (at = p.find("♥")) != std::string::npos;)
            p.replace(at, std::string_view("♥").size(), "\3");
        out.push_back(p);
    }
    return out;
}

// Where the page's passages first part from the program's, as one line naming
// the page's part, whether message or tail, the passage's number and both
// spellings; empty when they agree.
std::string first_difference(const std::vector<std::string>& page,
                             const std::vector<std::string>& program, const char* part,
                             const char* stretch)
{
    const std::string where =
        std::string("docs/message.md, \"## ") + part + "\", " + stretch + ", passage ";
    for (std::size_t i = 0; i < std::min(page.size(), program.size()); ++i)
        if (page[i] != program[i])
            return where + std::to_string(i + 1) + ": the page has \"" + page[i]
                 + "\" where the program has \"" + program[i] + "\"";
    if (page.size() < program.size())
        return where + std::to_string(page.size() + 1) + " is missing: the program has \""
             + program[page.size()] + "\"";
    if (page.size() > program.size())
        return where + std::to_string(program.size() + 1) + " is not in the program: \""
             + page[program.size()] + "\"";
    return "";
}

TEST(MessagePage, FirstDifferenceNamesThePassage)
{
    const std::vector<std::string> program = {"Bir", "Iki", "Uc"};
    EXPECT_EQ(first_difference({"Bir", "Iki", "Uc"}, program, "P", "the message"), "");
    EXPECT_EQ(first_difference({"Bir", "Ikl", "Dort"}, program, "P", "the message"),
              "docs/message.md, \"## P\", the message, passage 2: the page has \"Ikl\" where "
              "the program has \"Iki\"");
    EXPECT_EQ(first_difference({"Bir"}, program, "P", "the hidden tail"),
              "docs/message.md, \"## P\", the hidden tail, passage 2 is missing: the program "
              "has \"Iki\"");
    EXPECT_EQ(first_difference({"Bir", "Iki", "Uc", "Dort"}, program, "P", "the message"),
              "docs/message.md, \"## P\", the message, passage 4 is not in the program: "
              "\"Dort\"");
}

TEST(MessagePage, FoldingTurkishLetters)
{
    EXPECT_EQ(without_turkish_letters("Şimdi çayınızı için, İğne ÖÜ ♥"),
              "$imdi cayinizi icin, Igne OU \3");
    EXPECT_EQ(without_turkish_letters("plain $ text"), "plain $ text");
}

TEST(MessagePage, HoldsTheProgramsTextInThreeSpellings)
{
    std::string fault;
    const auto parts = read_message_page(TAVOLIN_SOURCE_DIR "/docs/message.md", &fault);
    EXPECT_EQ(fault, "");
    const Stretches s = stretches_of_text();
    std::vector<std::string> message, tail;
    for (auto p : passages_of(s.message, &fault))
        message.emplace_back(p);
    for (auto p : passages_of(s.tail, &fault))
        tail.emplace_back(p);

    for (const char* name : {"As the scroller shows it", "In Turkish spelling", "In English"})
        ASSERT_TRUE(parts.contains(name)) << "no part '## " << name << "'";
    const PagePart& shown = parts.at("As the scroller shows it");
    const PagePart& turkish = parts.at("In Turkish spelling");
    const PagePart& english = parts.at("In English");

    // As shown: the program's passages, the heart written as the page's. In
    // Turkish spelling: the same once its letters are written plain again.
    for (const auto& [page, program, part, stretch] : {
             std::tuple{with_font_hearts(shown.message), &message, "As the scroller shows it",
                        "the message"},
             std::tuple{with_font_hearts(shown.tail), &tail, "As the scroller shows it",
                        "the hidden tail"},
             std::tuple{folded(turkish.message), &message, "In Turkish spelling", "the message"},
             std::tuple{folded(turkish.tail), &tail, "In Turkish spelling", "the hidden tail"},
         }) {
        const std::string d = first_difference(page, *program, part, stretch);
        EXPECT_TRUE(d.empty()) << d;
    }

    // The Turkish spelling is spelt out: no "$" left standing for a letter.
    for (const auto* passages : {&turkish.message, &turkish.tail})
        for (const auto& p : *passages)
            EXPECT_EQ(p.find('$'), std::string::npos) << p;

    // In English: a passage for each, the tail opening as the message does.
    EXPECT_EQ(english.message.size(), message.size());
    ASSERT_EQ(english.tail.size(), tail.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(english.tail[i], english.message.at(i)) << "tail passage " << i;
    for (const auto* passages : {&english.message, &english.tail})
        for (const auto& p : *passages)
            EXPECT_FALSE(p.empty());
}

} // namespace

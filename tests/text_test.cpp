// SPDX-License-Identifier: MIT
// The message text: its layout, found by splitting the built text at its blank
// runs rather than by trusting the counts it was built from. The counts and
// lengths of its parts are checked at compile time where the text is built;
// here the built text must show the parts in their places.
#include "data/scroll_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

TEST(ScrollText, LayoutOfOnePass)
{
    const std::string_view text(scroll_text.data(), scroll_text.size());
    ASSERT_EQ(text.find('\0'), scroll_text_length) << "the terminator ends the text";

    // Lead-in, message, gap and tail, told apart by the first non-blank and the
    // first run of more than ten blanks.
    const std::size_t message_start = text.find_first_not_of(' ');
    EXPECT_EQ(message_start, 30u) << "lead-in";
    const std::size_t gap_start = text.find(std::string(11, ' '), message_start);
    ASSERT_NE(gap_start, std::string_view::npos);
    const std::size_t tail_start = text.find_first_not_of(' ', gap_start);
    const std::string_view message = text.substr(message_start, gap_start - message_start);
    const std::string_view tail = text.substr(tail_start, scroll_text_length - tail_start);
    EXPECT_EQ(tail_start - gap_start, 279u) << "gap";
    EXPECT_NE(tail.back(), ' ') << "no blank before the terminator";

    std::string fault;
    const auto message_passages = passages_of(message, &fault);
    const auto tail_passages = passages_of(tail, &fault);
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

} // namespace

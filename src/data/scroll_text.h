// SPDX-License-Identifier: MIT
// The message the scroller shows: 2,017 characters and a terminating zero,
// lead-in, message, a long gap and the hidden tail.
#pragma once

#include <array>
#include <cstddef>

constexpr std::size_t scroll_text_length = 2017;
extern const std::array<char, scroll_text_length + 1> scroll_text;

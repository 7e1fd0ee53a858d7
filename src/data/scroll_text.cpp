// SPDX-License-Identifier: MIT
// The scroller's message, in Turkish written without Turkish letters, as it was
// typed on machines that had none: c, g, i, o and u for their marked forms,
// and "$" for s with cedilla (small and capital), the font's plain dollar sign,
// whose stroke below reads as the cedilla. \3 is the heart. One pass runs, in
// this order:
//   30 lead-in blanks     the strip starts empty
//   the message           19 passages, 10 blanks between each two
//   279 gap blanks        about half a minute of empty strip
//   the hidden tail       5 passages, 10 blanks apart; the first three are the
//                         message's own, so the tail looks like it starting over
//   the terminator        directly after the tail's last character
// The scroller's timing rests on these counts, so they are checked below at
// compile time; change a word and the build says which part is off and by how
// much. The tail's first three passages are taken from the message itself, so
// they are written once, but a change to one of them changes both places.
#include "data/scroll_text.h"

#include <iterator>
#include <string_view>

namespace {

constexpr std::size_t lead_in_blanks = 30;
constexpr std::size_t separator_blanks = 10;
constexpr std::size_t gap_blanks = 279;

// One passage a line. Inside a passage blanks come singly or up to three in a
// row; a passage never starts or ends with one.
constexpr std::string_view message[] = {
    "Ho$ geldiniz! Karpuz Kabugu gururla sunar...",
    "TAVOLIN 2 - evet, ikincisi! Birincisi bize yetmedi.",
    "Arkaniza yaslanin, cayinizi tazeleyin ve keyfinize bakin.",
    "Soldaki resimler sirayla belirip kayboluyor. Hepsi kod, firca mirca yok!",
    "Sagdaki kayan yazi dalga dalga akiyor, aman gozunuz kaymasin!",
    "Muzik: Zozom. Hoparlorleri acin, kom$ulara bedava konser!",
    "Haberler: Zirzop askerden dondu, Pergel nihayet faresini degi$tirdi.",
    "Tarhana modem aldi, telefon faturasini gorunce iki gun konu$madi.",
    "Yaz partisine hazirlaniyoruz. Bu sefer otobusu kacirmayacagiz, soz!",
    "Selamlar: Mercimek Team, Gazoz Design, Leblebi Soft, Dolmu$ Crew!",
    "Kaplumbaga Hackers, Kuzu Sarma ve Firin Kebap Productions: sizi unutmadik!",
    "Memo, Ay$e, Sinan ve Uzun Cemil: disketlerinizi yakinda geri verecegiz.",
    "Kod: Zirzop.  Grafik: Pergel.  Muzik: Tarhana.  Font: Kalemtira$.",
    "Gece uclerde, bol cay ve simitle yazildi. Hatalar da bizim, kusura bakmayin.",
    "Gece yarisi cay demleyen annelerimize sonsuz te$ekkurler \3\3\3\3",
    "Gruba grafikci ve muzisyen ariyoruz. Bize yazin, cay bizden!",
    "Karpuz Kabugu'ndan sevgilerle, bir sonraki partide goru$mek uzere!",
    "Sabir acidir, meyvesi tatlidir. Bekleyen dervi$ muradina ermi$!",
    "$imdi yazi yarim dakika susacak. Bo$ ekrani gorunce bitti sanmayin...",
};

// The tail repeats this many of the message's passages before its own; the
// archive and its password are made up and guard nothing.
constexpr std::size_t tail_repeated_passages = 3;
constexpr std::string_view tail_own[] = {
    "Tebrikler! Gizli yaziyi buldunuz, sabriniz icin bir karpuz dilimi!",
    "Ar$iv: ftp.example.org/karpuz/gizli.zip  $ifresi: lahana42",
};

constexpr std::size_t joined_length(const std::string_view* passages, std::size_t count)
{
    std::size_t n = (count - 1) * separator_blanks;
    for (std::size_t i = 0; i < count; ++i)
        n += passages[i].size();
    return n;
}

// Each part's length is checked on its own, so that a change says which part
// is off: GCC adds "the comparison reduces to (N == M)", N being the new length.
// Passages one to three are counted apart from the rest because the hidden
// tail shows them again: a character there moves the tail too.
constexpr std::size_t opening_length = joined_length(message, tail_repeated_passages);
constexpr std::size_t rest_length =
    joined_length(message + tail_repeated_passages, std::size(message) - tail_repeated_passages);
constexpr std::size_t tail_own_length = joined_length(tail_own, std::size(tail_own));
constexpr std::size_t message_length = opening_length + separator_blanks + rest_length;
constexpr std::size_t tail_length = opening_length + separator_blanks + tail_own_length;

static_assert(std::size(message) == 19, "the message has 19 passages");
static_assert(opening_length == 172,
              "passages 1 to 3 with their separators must stay 172 characters: the hidden tail "
              "repeats them, so change another word among these three to match");
static_assert(rest_length == 1210,
              "passages 4 to 19 with their separators must stay 1,210 characters: change "
              "another word among them to match");
static_assert(tail_own_length == 134,
              "the tail's own two passages with their separator must stay 134 characters");
constexpr bool parts_fit =
    lead_in_blanks + message_length + gap_blanks + tail_length == scroll_text_length;
static_assert(parts_fit || opening_length != 172 || rest_length != 1210 || tail_own_length != 134,
              "lead-in, message, gap and tail fill the 2,017 characters of the text");

using ScrollText = std::array<char, scroll_text_length + 1>;

constexpr void put_blanks(ScrollText& text, std::size_t& at, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        text[at++] = ' ';
}

constexpr void put_passages(ScrollText& text, std::size_t& at, const std::string_view* passages,
                            std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            put_blanks(text, at, separator_blanks);
        for (char c : passages[i])
            text[at++] = c;
    }
}

// Zero-filled first, so the terminator is in place once the tail is written.
constexpr ScrollText build_scroll_text()
{
    ScrollText text = {};
    std::size_t at = 0;
    put_blanks(text, at, lead_in_blanks);
    put_passages(text, at, message, std::size(message));
    put_blanks(text, at, gap_blanks);
    put_passages(text, at, message, tail_repeated_passages);
    put_blanks(text, at, separator_blanks);
    put_passages(text, at, tail_own, std::size(tail_own));
    return text;
}

} // namespace

// Built only when the parts fit, so that a text of the wrong length stops the
// build with the checks above alone, not with an error from inside the build.
constexpr ScrollText scroll_text = parts_fit ? build_scroll_text() : ScrollText{};

static_assert(scroll_text[scroll_text_length] == 0 && scroll_text[scroll_text_length - 1] != ' ',
              "the tail's last character comes directly before the terminator");

// Placeholder message until the real text is written.
#include "data/scroll_text.h"

const char scroll_text[scroll_text_length + 1] =
    "                              AAA $$$ \3\3\3\3 AAA";

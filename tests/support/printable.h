// Text as it can be read in a failure message, whatever bytes it holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace novra_test {

// Printable ASCII as it stands; a line end as \n followed by a real line break, so that a
// transcript keeps its lines; every other byte as \xNN. Text past `longest` bytes is cut and
// ends in "...".
inline std::string printable(std::string_view text, std::size_t longest = std::string_view::npos) {
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (char c : text.substr(0, longest)) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n\n";
        } else if (u >= 0x20 && u < 0x7f) {
            shown += c;
        } else {
            shown += "\\x";
            shown += hex[u >> 4];
            shown += hex[u & 15];
        }
    }
    if (text.size() > longest) shown += "...";
    return shown;
}

}  // namespace novra_test

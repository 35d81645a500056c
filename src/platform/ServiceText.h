#pragma once
// Texts that come from a service (error messages, "msg" members) made fit for a toast or the log:
// control characters dropped, at most 200 bytes, never cutting a UTF-8 character in two.
#include <string>

namespace ServiceText {

inline std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
    if (out.size() > 200) {
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

} // namespace ServiceText

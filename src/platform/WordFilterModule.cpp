#include "platform/WordFilterModule.h"

#include "engine/Debug.h"
#include "engine/Resources.h"

void WordFilterModule::Ready() {
    auto text = Resources::LoadText("WordFilter");
    if (!text) {
        Debug::LogWarning("[WordFilter] the resource \"WordFilter\" is missing: no words are filtered");
        filterWords.clear();
        return;
    }
    filterWords = SplitLines(*text);
}

std::vector<std::string> WordFilterModule::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (true) {
        size_t next = text.find("\r\n", pos);
        if (next == std::string::npos) {
            lines.push_back(text.substr(pos));
            return lines;
        }
        lines.push_back(text.substr(pos, next - pos));
        pos = next + 2;
    }
}

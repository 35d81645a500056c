#pragma once
// The toast: a short message shown over everything for a moment. Until the toast screen exists the
// message goes to the log, so every caller already speaks to the one function that will show it.
#include <string>

class CommonTip {
public:
    static void Show(const std::string& text);
};

#pragma once
// The word list for text filtering, read from the text resource "WordFilter" (one word a line, lines
// split at "\r\n", empty lines kept) when every module is ready. No screen filters with it yet.
// Saves nothing.
#include "core/BaseModule.h"

#include <string>
#include <vector>

class WordFilterModule : public BaseModule {
  public:
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override {
        if (cb) cb();
    }
    void Ready() override;
    void Destroy() override { filterWords.clear(); }

    // Splits at "\r\n" only; empty lines are kept.
    static std::vector<std::string> SplitLines(const std::string& text);

    std::vector<std::string> filterWords;
};

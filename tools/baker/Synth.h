#pragma once
// Sounds synthesized by code: short effects (mono, 44.1 kHz) and looping music (stereo, 32 kHz),
// written as 16-bit PCM WAV files.
#include <functional>
#include <string>
#include <vector>

namespace baker {

// Bump when a sound recipe sounds different.
inline constexpr int AUDIO_RECIPE = 3;

struct Sound {
    int rate = 44100;
    int channels = 1;
    // Interleaved samples, -1..1.
    std::vector<float> samples;
    float seconds() const {
        return samples.empty() ? 0.f : static_cast<float>(samples.size()) / channels / rate;
    }
};

struct SoundRecipe {
    // Resource path without extension ("Audio/BtnClick").
    std::string path;
    bool music = false;
    std::function<Sound()> make;
};

// Every sound the game loads.
const std::vector<SoundRecipe>& SoundRecipes();

// Writes 16-bit PCM through a temporary file renamed over the target.
bool WriteWav(const std::string& file, const Sound& sound);

} // namespace baker

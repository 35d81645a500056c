#include "Synth.h"

#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace baker {

namespace {

constexpr float TAU = 2 * PI;
// Mono stamps this rate on the effects, so they have to be rendered at it; another rate would play
// back at the wrong pitch and speed.
constexpr int SFX_RATE = 44100;
constexpr int MUSIC_RATE = 32000;

// Loudness targets: the loudest 50 ms of an effect, and the whole of a music loop (RMS, dBFS): the
// music sits 6 dB under the effects.
constexpr float SFX_LOUDNESS_DB = -19.f;
constexpr float MUSIC_LOUDNESS_DB = -25.f;
// Every clip peaks at -10 dBFS at most, so the music and two effects at once (a flight over a
// match) still add up to less than full scale: the mix never clips.
constexpr float PEAK_LIMIT = 0.316f;

// Equal temperament around note 69 at 440 Hz: 12 notes more double the frequency, so 81 gives 880
// Hz.
float Midi(float note) {
    return 440.f * std::pow(2.f, (note - 69.f) / 12.f);
}

// A xorshift generator. Its state must not be zero, since shifts and xors would keep it there; the
// + 1 lets seed 0 start from state 1.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 1) {}
    float Next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        // States near the top round up to 2^32 as a float, so exactly 1 can come out; R in Melody
        // allows for that.
        return static_cast<float>(s) / 2147483648.f - 1.f;
    }
};

// A state-variable filter (Chamberlin, stable for cutoffs well below the rate).
struct Svf {
    float low = 0, band = 0;
    float Band(float in, float cutoff, float q, int rate) {
        // The cap at 0.16 of the rate keeps the filter stable. It is 7056 Hz at 44.1 kHz but 5120
        // Hz at 32 kHz, so the shaker's 7000 Hz becomes 5120 Hz in music.
        float f = 2 * std::sin(PI * std::min(cutoff, rate * 0.16f) / rate);
        low += f * band;
        float high = in - low - band / q;
        band += f * high;
        return band;
    }
    // Advances the same state as Band, so calling both for one sample would step the filter twice.
    float Low(float in, float cutoff, float q, int rate) {
        Band(in, cutoff, q, rate);
        return low;
    }
};

// A sine by rotation: one complex multiply per sample instead of a sine call.
struct Osc {
    double c, s, x = 1, y = 0;
    Osc(float freq, int rate, float phase = 0)
        : c(std::cos(TAU * freq / rate)), s(std::sin(TAU * freq / rate)) {
        x = std::cos(phase), y = std::sin(phase);
    }
    // Returns the value before turning, so the first sample is sin(phase) and phase 0 starts from
    // silence.
    float Next() {
        float v = static_cast<float>(y);
        double nx = x * c - y * s, ny = x * s + y * c;
        x = nx, y = ny;
        return v;
    }
};

// Adds a bell or mallet tone: partials at ratios with amplitudes and decay times (seconds).
struct Partial {
    float ratio, amp, decay;
};
// Adds to what the buffer holds, so notes can overlap. Samples outside the buffer are dropped
// while the oscillator and envelope still advance, which keeps the rest of the note in shape.
void Tone(std::vector<float>& out, int rate, float start, float freq, float gain,
          const std::vector<Partial>& partials, float attack = 0.002f) {
    int i0 = static_cast<int>(start * rate);
    int attackN = std::max(1, static_cast<int>(attack * rate));
    for (const auto& p : partials) {
        float f = freq * p.ratio;
        // Partials near or above half the rate would fold back as wrong pitches. For Midi(100),
        // 2637 Hz, the bell's 8.93 partial lies near 23549 Hz, over the 19845 Hz limit at 44.1
        // kHz.
        if (f > rate * 0.45f) continue;
        // Down to -60 dB of the partial.
        int n = static_cast<int>(p.decay * 6.9f * rate);
        Osc osc(f, rate);
        // The level falls by 1/e every `decay` seconds; n covers 6.9 such falls, and e^-6.9 is
        // about 0.001.
        float env = p.amp * gain, fall = std::exp(-1.f / (p.decay * rate));
        for (int i = 0; i < n; i++) {
            int o = i0 + i;
            float v = osc.Next() * env;
            env *= fall;
            if (o < 0 || o >= static_cast<int>(out.size())) continue;
            out[o] += i < attackN ? v * i / attackN : v;
        }
    }
}

// Higher notes die sooner: the main partial decays in 0.55 s at 262 Hz and in 0.275 s at 1048 Hz.
// The returned list is one per thread and the next call overwrites it, so use it up before asking
// for another.
const std::vector<Partial>& Marimba(float freq) {
    static thread_local std::vector<Partial> p;
    float d = 0.55f * std::sqrt(262.f / freq);
    p = {{1, 1, d}, {3.93f, 0.18f, d * 0.22f}, {9.2f, 0.05f, d * 0.08f}, {2.0f, 0.05f, d * 0.5f}};
    return p;
}

// The decay follows len alone, whatever the pitch, and the higher partials fade faster. The list
// is reused per thread as in Marimba.
const std::vector<Partial>& Bell(float freq, float len) {
    static thread_local std::vector<Partial> p;
    (void)freq;
    p = {{1, 1, len},
         {2.0f, 0.35f, len * 0.6f},
         {2.76f, 0.25f, len * 0.4f},
         {5.4f, 0.12f, len * 0.2f},
         {8.93f, 0.05f, len * 0.1f}};
    return p;
}

// A plucked string (Karplus-Strong with a soft pick).
void Pluck(std::vector<float>& out, int rate, float start, float freq, float gain, float decay,
           uint32_t seed) {
    float period = rate / freq;
    // The two spare samples are needed because tap(i - 1) reads back to i - p - 2, which must not
    // go below zero at i = len. At 196 Hz and 32 kHz the period is 163.27, so len is 165, p is 162
    // and the lowest index read is 1.
    int len = static_cast<int>(period) + 2;
    std::vector<float> line(len);
    Noise nz(seed);
    float prev = 0;
    for (int i = 0; i < len; i++) {
        float v = nz.Next();
        prev = prev * 0.6f + v * 0.4f; // a softer pick: less bright noise
        line[i] = prev;
    }
    // The two-point average in the loop adds half a sample of delay.
    float delay = period - 0.5f;
    int p = static_cast<int>(std::floor(delay));
    float frac = delay - p;
    int i0 = static_cast<int>(start * rate);
    int n = static_cast<int>(decay * 5 * rate);
    // Loss per period so the string falls by 1/e in `decay` seconds.
    float loss = std::exp(-1.f / (decay * freq));
    std::vector<float> buf(static_cast<size_t>(n) + len, 0.f);
    for (int i = 0; i < len; i++)
        buf[i] = line[i];
    // Reads p + frac samples back by linear interpolation; a delay of whole samples would put
    // notes out of tune, high ones most.
    auto tap = [&](int i) { return buf[i - p] + (buf[i - p - 1] - buf[i - p]) * frac; };
    // Averaging two neighbouring taps takes a little treble away on each trip round the loop, so
    // the string grows duller as it rings.
    for (int i = len; i < static_cast<int>(buf.size()); i++)
        buf[i] = loss * 0.5f * (tap(i) + tap(i - 1));
    // Output starts len samples in, past the raw pick noise, with a 3 ms ramp against a click.
    for (int i = 0; i < n; i++) {
        int o = i0 + i;
        if (o < 0 || o >= static_cast<int>(out.size())) continue;
        float env = std::min(1.f, i / (0.003f * rate));
        out[o] += gain * env * buf[i + len];
    }
}

// A soft pad voice: detuned sines with a slow swell and release.
void Pad(std::vector<float>& out, int rate, float start, float length, float freq, float gain) {
    int i0 = static_cast<int>(start * rate);
    // The swell takes 30% of the note, at most 0.9 s: a 2.61 s bar at 92 BPM swells for 0.78 s, a
    // 3.33 s bar at 72 BPM reaches the cap. The release comes on top of length, so a chord fades
    // under the next one's swell.
    float attack = std::min(0.9f, length * 0.3f), release = 1.2f;
    int n = static_cast<int>((length + release) * rate);
    // The voices 0.4% to either side beat slowly against the main one, and their different phases
    // keep the three from starting in step.
    Osc o1(freq, rate), o2(freq * 1.004f, rate, 1.f), o3(freq * 0.996f, rate, 2.f), o4(freq * 2, rate),
        o5(freq * 3, rate);
    float tail = 1.f, fall = std::exp(-3.f / (release * rate));
    for (int i = 0; i < n; i++) {
        float t = static_cast<float>(i) / rate;
        float env;
        if (t < attack)
            env = 0.5f - 0.5f * std::cos(PI * t / attack);
        else if (t < length)
            env = 1.f;
        else
            env = (tail *= fall);
        float v = o1.Next() + 0.8f * o2.Next() + 0.8f * o3.Next() + 0.22f * o4.Next() + 0.08f * o5.Next();
        int o = i0 + i;
        if (o >= 0 && o < static_cast<int>(out.size())) out[o] += gain * env * v * 0.3f;
    }
}

// A soft round bass note.
void Bass(std::vector<float>& out, int rate, float start, float length, float freq, float gain) {
    int i0 = static_cast<int>(start * rate);
    int n = static_cast<int>((length + 0.2f) * rate);
    Osc o1(freq, rate), o2(freq * 2, rate);
    // Two falls multiply: a slow one for the whole note, and a fast one once length has passed,
    // which leaves e^-4, about 2%, after the extra 0.2 s.
    float decay = 1.f, fall = std::exp(-1.4f / rate), stop = 1.f, stopFall = std::exp(-20.f / rate);
    int attackN = static_cast<int>(0.01f * rate), lengthN = static_cast<int>(length * rate);
    for (int i = 0; i < n; i++) {
        decay *= fall;
        if (i >= lengthN) stop *= stopFall;
        float env = std::min(1.f, static_cast<float>(i) / attackN) * decay * stop;
        float v = o1.Next() + 0.25f * o2.Next();
        int o = i0 + i;
        if (o >= 0 && o < static_cast<int>(out.size())) out[o] += gain * env * v;
    }
}

// A very soft shaker tick.
void Shaker(std::vector<float>& out, int rate, float start, float gain, uint32_t seed) {
    Noise nz(seed);
    Svf f;
    int i0 = static_cast<int>(start * rate), n = static_cast<int>(0.06f * rate);
    for (int i = 0; i < n; i++) {
        int o = i0 + i;
        if (o < 0 || o >= static_cast<int>(out.size())) continue;
        float t = static_cast<float>(i) / rate;
        float env = std::min(1.f, t / 0.004f) * std::exp(-t / 0.018f);
        out[o] += gain * env * f.Band(nz.Next(), 7000, 1.2f, rate);
    }
}

// ---- Loudness ----

float PeakOf(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// Slides a window along by adding the newest square and taking off the one that leaves. For an
// effect the window is 0.05 * 44100 = 2205 samples; a shorter sound counts as one window.
float LoudestWindowRms(const Sound& s, float window) {
    size_t w = static_cast<size_t>(window * s.rate) * s.channels;
    if (s.samples.size() <= w) w = s.samples.size();
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.samples.size(); i++) {
        sum += s.samples[i] * s.samples[i];
        if (i >= w) sum -= s.samples[i - w] * s.samples[i - w];
        if (i + 1 >= w) best = std::max(best, sum / w);
    }
    // The floor gives silent or empty input a level of 1e-6 instead of 0, so the gain in Normalize
    // stays finite.
    return static_cast<float>(std::sqrt(std::max(best, 1e-12)));
}

float RmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s)
        sum += v * v;
    return static_cast<float>(std::sqrt(sum / std::max<size_t>(1, s.size())));
}

// An effect with level 0.1 and peak 0.6 aims at -15 dB, or 0.178, which asks for a gain of 1.78.
// The peak would then reach 1.07, so the gain drops to 1.48 and the level ends at 0.148.
void Normalize(Sound& s, float loudnessDb, bool music) {
    float target = std::pow(10.f, loudnessDb / 20.f);
    float level = music ? RmsOf(s.samples) : LoudestWindowRms(s, 0.05f);
    float gain = level > 0 ? target / level : 1.f;
    float peak = PeakOf(s.samples) * gain;
    if (peak > PEAK_LIMIT) gain *= PEAK_LIMIT / peak;
    for (float& v : s.samples)
        v *= gain;
}

// Short fades so no effect starts or ends with a click.
void Fades(std::vector<float>& s, int rate, float in, float out) {
    // A fade of zero samples skips its loop and so its division. The size checks allow a sound
    // shorter than its fades.
    int a = static_cast<int>(in * rate), b = static_cast<int>(out * rate);
    for (int i = 0; i < a && i < static_cast<int>(s.size()); i++)
        s[i] *= static_cast<float>(i) / a;
    for (int i = 0; i < b && i < static_cast<int>(s.size()); i++)
        s[s.size() - 1 - i] *= static_cast<float>(i) / b;
}

// `softer` dB under the effects' loudness (a sound that consoles rather than rewards).
Sound Mono(std::vector<float> s, float softer = 0) {
    Fades(s, SFX_RATE, 0.001f, 0.01f);
    Sound out;
    out.rate = SFX_RATE;
    out.channels = 1;
    out.samples = std::move(s);
    Normalize(out, SFX_LOUDNESS_DB - softer, false);
    return out;
}

// ---- Effects ----

Sound Whoosh() {
    const float len = 0.32f;
    std::vector<float> s(static_cast<size_t>(len * SFX_RATE));
    Noise nz(7);
    Svf f1, f2;
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / SFX_RATE, x = t / len;
        // The band rises from 500 Hz to 3100 Hz at x = 0.56 and is back near 1300 Hz at the end.
        float cutoff = 500 + 2600 * std::sin(PI * std::min(1.f, x * 0.9f));
        // The power of 0.7 moves the loudest point forward to x = 0.37, ahead of the brightest
        // one.
        float env = std::sin(PI * std::pow(x, 0.7f));
        env *= env;
        float n = nz.Next();
        s[i] = env *
               (0.7f * f1.Band(n, cutoff, 1.6f, SFX_RATE) + 0.3f * f2.Band(n, cutoff * 1.9f, 2.5f, SFX_RATE));
    }
    return Mono(std::move(s));
}

Sound Chime() {
    std::vector<float> s(static_cast<size_t>(0.9f * SFX_RATE));
    float notes[] = {84, 88, 91, 96}; // C6 E6 G6 C7
    for (int i = 0; i < 4; i++)
        Tone(s, SFX_RATE, i * 0.018f, Midi(notes[i]), i == 3 ? 0.4f : 0.7f, Bell(Midi(notes[i]), 0.16f));
    return Mono(std::move(s));
}

Sound WinArpeggio() {
    std::vector<float> s(static_cast<size_t>(2.2f * SFX_RATE));
    float notes[] = {72, 76, 79, 84, 88, 91, 96};
    for (int i = 0; i < 7; i++) {
        float f = Midi(notes[i]);
        Tone(s, SFX_RATE, i * 0.085f, f, 0.6f, Marimba(f));
        Tone(s, SFX_RATE, i * 0.085f, f, 0.18f, Bell(f, 0.25f));
    }
    // The closing chord enters just after the last arpeggio note, which starts at 6 * 0.085 = 0.51
    // s.
    for (float n : {72.f, 76.f, 79.f, 84.f})
        Tone(s, SFX_RATE, 0.62f, Midi(n), 0.32f, Bell(Midi(n), 0.45f));
    // The chord's bells would ring until 0.62 + 0.45 * 6.9 = 3.7 s, but the buffer ends at 2.2 s.
    // This long fade covers the cut; the one in Mono lasts only 10 ms.
    Fades(s, SFX_RATE, 0.001f, 0.25f);
    return Mono(std::move(s));
}

Sound CoinJingle() {
    std::vector<float> s(static_cast<size_t>(0.55f * SFX_RATE));
    std::vector<Partial> coin{{1, 1, 0.09f}, {3, 0.22f, 0.05f}, {5.04f, 0.08f, 0.03f}};
    Tone(s, SFX_RATE, 0.0f, Midi(83), 0.7f, coin);                                                      // B5
    Tone(s, SFX_RATE, 0.07f, Midi(88), 0.8f, {{1, 1, 0.16f}, {3, 0.2f, 0.06f}, {5.04f, 0.08f, 0.03f}}); // E6
    Tone(s, SFX_RATE, 0.07f, Midi(100), 0.12f, Bell(Midi(100), 0.08f));
    return Mono(std::move(s));
}

// A hollow wooden knock: an impulse through two resonators.
Sound WoodClick(float f1, float f2, float decay, uint32_t seed) {
    std::vector<float> s(static_cast<size_t>(0.12f * SFX_RATE));
    Noise nz(seed);
    Svf a, b, c;
    for (size_t i = 0; i < s.size(); i++) {
        float t = static_cast<float>(i) / SFX_RATE;
        // The push is a 40-sample ramp, about 0.9 ms, plus a noise burst that fades within
        // milliseconds. The narrow bands at f1 and f2 ring as the body of the knock, and the wide
        // one at 4200 Hz adds the contact.
        float exc = (i < 40 ? 1.f - i / 40.f : 0.f) + 0.15f * nz.Next() * std::exp(-t / 0.004f);
        float env = std::exp(-t / decay);
        s[i] = env * (a.Band(exc, f1, 14, SFX_RATE) + 0.5f * b.Band(exc, f2, 18, SFX_RATE)) +
               0.2f * c.Band(exc, 4200, 2, SFX_RATE) * std::exp(-t / 0.005f);
    }
    return Mono(std::move(s));
}

Sound Unlock() {
    std::vector<float> s(static_cast<size_t>(1.6f * SFX_RATE));
    float notes[] = {79, 84, 88};
    for (int i = 0; i < 3; i++) {
        float f = Midi(notes[i]);
        Tone(s, SFX_RATE, i * 0.1f, f, 0.6f, Marimba(f));
    }
    for (float n : {84.f, 88.f, 91.f, 96.f})
        Tone(s, SFX_RATE, 0.3f, Midi(n), 0.25f, Bell(Midi(n), 0.35f));
    for (int i = 0; i < 10; i++) {
        // Climbs in whole tones, 96 98 100 102 104, and then once more, over the held chord.
        float f = Midi(96 + (i % 5) * 2.f);
        Tone(s, SFX_RATE, 0.32f + i * 0.035f, f, 0.08f, Bell(f, 0.08f));
    }
    Fades(s, SFX_RATE, 0.001f, 0.3f);
    return Mono(std::move(s));
}

// The tray filled: a soft falling "oh-oh" on muted mallets (G4, E4, then C4 bent a little flat)
// over a low pad, no harsh attack.
Sound LoseSigh() {
    std::vector<float> s(static_cast<size_t>(1.3f * SFX_RATE));
    const float notes[] = {67, 64};
    for (int i = 0; i < 2; i++) {
        float f = Midi(notes[i]);
        Tone(s, SFX_RATE, i * 0.16f, f, 0.55f, Marimba(f), 0.008f);
    }
    // The last note sinks by a quarter tone as it fades.
    const float f0 = Midi(60), len = 0.9f, start = 0.34f;
    Svf soft;
    double phase = 0;
    for (int i = 0; i < static_cast<int>(len * SFX_RATE); i++) {
        float t = static_cast<float>(i) / SFX_RATE;
        float f = f0 * std::pow(2.f, -0.5f / 12 * std::min(1.f, t / len));
        phase += TAU * f / SFX_RATE;
        float env = std::min(1.f, t / 0.02f) * std::exp(-t / 0.28f);
        float v = static_cast<float>(std::sin(phase) + 0.2 * std::sin(2 * phase));
        size_t o = static_cast<size_t>(start * SFX_RATE) + i;
        if (o < s.size()) s[o] += 0.5f * env * soft.Low(v, 1800, 0.7f, SFX_RATE);
    }
    Pad(s, SFX_RATE, 0.0f, 0.5f, Midi(48), 0.35f);
    Fades(s, SFX_RATE, 0.005f, 0.3f);
    return Mono(std::move(s), 4);
}

// A star sits down: a short bright pop rising into a bell.
Sound StarPop() {
    std::vector<float> s(static_cast<size_t>(0.45f * SFX_RATE));
    double phase = 0;
    for (int i = 0; i < static_cast<int>(0.06f * SFX_RATE); i++) {
        float t = static_cast<float>(i) / SFX_RATE;
        phase += TAU * (700 + 9000 * t) / SFX_RATE;
        s[i] += 0.5f * static_cast<float>(std::sin(phase)) * std::exp(-t / 0.018f);
    }
    Tone(s, SFX_RATE, 0.02f, Midi(93), 0.6f, Bell(Midi(93), 0.09f));
    Tone(s, SFX_RATE, 0.05f, Midi(100), 0.3f, Bell(Midi(100), 0.07f));
    return Mono(std::move(s), 2);
}

// ---- Music ----

// A gentle stereo room: four combs and two all-passes per side.
struct Reverb {
    struct Comb {
        std::vector<float> buf;
        size_t at = 0;
        float store = 0;
        // The store is a low-pass inside the feedback, so each repeat returns duller as well as
        // quieter. The buffer must not be empty, because of the modulo, and feedback has to stay
        // below 1 or the echoes would grow.
        float Run(float in, float feedback, float damp) {
            float out = buf[at];
            store = out * (1 - damp) + store * damp;
            buf[at] = in + store * feedback;
            at = (at + 1) % buf.size();
            return out;
        }
    };
    struct AllPass {
        std::vector<float> buf;
        size_t at = 0;
        float Run(float in) {
            float b = buf[at];
            buf[at] = in + b * 0.5f;
            at = (at + 1) % buf.size();
            return b - in;
        }
    };
    Comb combs[2][4];
    AllPass passes[2][2];
    explicit Reverb(int rate) {
        // Delays in samples at 44.1 kHz, scaled to the rate: 1116 becomes 809 at 32 kHz. The
        // second side gets 23 more before scaling, 826 here, so one mono input comes back
        // different in each ear.
        const int c[4] = {1116, 1188, 1277, 1356}, a[2] = {556, 441};
        float k = rate / 44100.f;
        for (int ch = 0; ch < 2; ch++) {
            for (int i = 0; i < 4; i++)
                combs[ch][i].buf.assign(static_cast<size_t>((c[i] + ch * 23) * k), 0.f);
            for (int i = 0; i < 2; i++)
                passes[ch][i].buf.assign(static_cast<size_t>((a[i] + ch * 23) * k), 0.f);
        }
    }
    // Returns the room sound without the input. A steady input builds up by 1 / (1 - 0.84) = 6.25
    // in each comb, and the 0.03 brings the sum of the four back to 0.75.
    float Run(int ch, float in) {
        float out = 0;
        for (auto& c : combs[ch])
            out += c.Run(in * 0.03f, 0.84f, 0.3f);
        for (auto& a : passes[ch])
            out = a.Run(out);
        return out;
    }
};

struct Song {
    float bpm;
    // Melody writes whole phrases of four bars, so bars past a multiple of 4 would get no lead.
    int bars;
    int root;                             // MIDI note of the key's tonic
    // The list repeats when the song is longer. Neither it nor a chord may be empty, since bars
    // index it modulo its size and the bass reads the first tone.
    std::vector<std::vector<int>> chords; // per bar: chord tones as semitones above the root
    int lead;                             // 0 marimba, 1 pluck, 2 bell
    int accomp;                           // 0 marimba arpeggio, 1 plucked arpeggio, 2 pad only
    uint32_t seed;
    bool shaker;
};

const int MAJOR_PENTA[] = {0, 2, 4, 7, 9};

// A melody of four-bar phrases A A' B A, on the major pentatonic, leaning on chord tones; each
// sixteen bars take new phrases, so a long piece does not say the same thing twice.
struct Note {
    // Counted in beats, four to a bar, with beat measured from the start of the song.
    float beat, length;
    // Semitones above the root; RenderSong plays the lead another octave higher.
    int pitch;
};
std::vector<Note> Melody(const Song& song) {
    Noise rng(song.seed);
    auto R = [&](int n) { return static_cast<int>((rng.Next() * 0.5f + 0.5f) * n) % n; };
    static const std::vector<std::vector<float>> RHYTHMS = {{1, 1, 1, 1},
                                                            {1.5f, 0.5f, 1, 1},
                                                            {1, 0.5f, 0.5f, 2},
                                                            {0.5f, 0.5f, 1, 0.5f, 0.5f, 1},
                                                            {2, 1, 1},
                                                            {1, 1, 2},
                                                            {3, 1}};
    auto phrase = [&](int firstBar, bool cadence) {
        std::vector<Note> out;
        int degree = 5 + R(3); // index into a two-octave pentatonic ladder
        for (int bar = 0; bar < 4; bar++) {
            const auto& chord = song.chords[(firstBar + bar) % song.chords.size()];
            const auto& rhythm =
                RHYTHMS[bar == 3 ? (cadence ? 6 : 4) : R(static_cast<int>(RHYTHMS.size()) - 1)];
            float beat = 0;
            for (size_t k = 0; k < rhythm.size(); k++) {
                int step = R(5) - 2;
                degree = std::clamp(degree + step, 2, 11);
                int pitch = (degree / 5) * 12 + MAJOR_PENTA[degree % 5];
                if (beat == 0 || (bar == 3 && k + 1 == rhythm.size())) {
                    // Strong beats take the nearest chord tone.
                    int best = pitch, bestDist = 99;
                    for (int tone : chord)
                        for (int oct = 0; oct < 3; oct++) {
                            int c = tone + oct * 12;
                            if (std::abs(c - pitch) < bestDist) bestDist = std::abs(c - pitch), best = c;
                        }
                    pitch = best;
                }
                bool rest = k > 0 && R(7) == 0;
                if (!rest) out.push_back({(firstBar + bar) * 4 + beat, rhythm[k], pitch});
                beat += rhythm[k];
            }
        }
        return out;
    };
    std::vector<Note> a, b, a2;
    std::vector<Note> all;
    auto add = [&](const std::vector<Note>& p, int fromBar, int atBar) {
        for (auto n : p) {
            n.beat += (atBar - fromBar) * 4;
            all.push_back(n);
        }
    };
    int phrases = song.bars / 4;
    for (int i = 0; i < phrases; i++) {
        int at = i * 4;
        if (i % 4 == 0) {
            a = phrase(0, false), b = phrase(8, false), a2 = phrase(4, true);
        }
        if (i % 4 == 0)
            add(a, 0, at);
        else if (i % 4 == 1) {
            // A' : A with its last bar taken from the cadence phrase.
            for (auto n : a)
                if (n.beat < 12) {
                    n.beat += at * 4;
                    all.push_back(n);
                }
            for (auto n : a2)
                if (n.beat >= 28) {
                    n.beat += (at - 4) * 4;
                    all.push_back(n);
                }
        } else if (i % 4 == 2)
            add(b, 8, at);
        else
            add(a2, 4, at);
    }
    return all;
}

Sound RenderSong(const Song& song) {
    const int rate = MUSIC_RATE;
    float beat = 60.f / song.bpm, barLen = beat * 4, total = barLen * song.bars;
    const float tail = 5.f;
    // Five extra seconds let the last notes ring; the voices drop whatever runs past the end.
    size_t n = static_cast<size_t>((total + tail) * rate);
    std::vector<float> lead(n), acc(n), pad(n), low(n), perc(n);
    // Each pluck and shaker tick takes the next seed, so repeated notes do not share the same
    // noise.
    uint32_t seed = song.seed;

    for (const Note& m : Melody(song)) {
        float t = m.beat * beat, f = Midi(static_cast<float>(song.root + 12 + m.pitch));
        if (song.lead == 0)
            Tone(lead, rate, t, f, 0.5f, Marimba(f));
        else if (song.lead == 1)
            Pluck(lead, rate, t, f, 0.55f, 0.5f + m.length * beat * 0.3f, ++seed);
        else
            Tone(lead, rate, t, f, 0.35f, Bell(f, 0.35f + m.length * beat * 0.15f));
    }
    for (int bar = 0; bar < song.bars; bar++) {
        const auto& chord = song.chords[bar % song.chords.size()];
        float t0 = bar * barLen;
        for (int tone : chord)
            Pad(pad, rate, t0, barLen, Midi(static_cast<float>(song.root - 12 + tone)), 0.16f);
        // Two bass notes fill the bar, the chord's first tone and then its third: root 60 with {0,
        // 4, 7} gives notes 36 and 43.
        Bass(low, rate, t0, beat * 2, Midi(static_cast<float>(song.root - 24 + chord[0])), 0.5f);
        Bass(low, rate, t0 + beat * 2, beat * 2,
             Midi(static_cast<float>(song.root - 24 +
                                     chord[song.chords[bar % song.chords.size()].size() > 2 ? 2 : 0])),
             0.4f);
        if (song.accomp != 2) {
            // A broken chord in eighths: 1 3 5 8 5 3 ...
            int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
            for (int e = 0; e < 8; e++) {
                int idx = pattern[e];
                // A chord of three tones borrows its first tone an octave up for the fourth step,
                // so {0, 4, 7} plays 0 4 7 12 7 4 7 4.
                int tone = idx < static_cast<int>(chord.size()) ? chord[idx] : chord[0] + 12;
                float f = Midi(static_cast<float>(song.root + tone));
                float t = t0 + e * beat / 2;
                if (song.accomp == 0)
                    Tone(acc, rate, t, f, e % 2 ? 0.16f : 0.22f, Marimba(f));
                else
                    Pluck(acc, rate, t, f, e % 2 ? 0.2f : 0.26f, 0.6f, ++seed);
            }
        }
        if (song.shaker)
            for (int e = 0; e < 8; e++)
                Shaker(perc, rate, t0 + e * beat / 2, e % 2 ? 0.25f : 0.12f, ++seed);
    }

    // Fold the tail onto the start, so the loop has no seam.
    size_t loop = static_cast<size_t>(total * rate);
    // The resize has to follow the folding, or the tail would be lost. The song must be longer
    // than the tail for all of it to fit.
    for (auto* buf : {&lead, &acc, &pad, &low, &perc}) {
        for (size_t i = loop; i < n; i++)
            (*buf)[i - loop] += (*buf)[i];
        buf->resize(loop);
    }

    // Stereo mix with a room; the reverb runs twice around the loop so its tail wraps as well.
    Sound out;
    out.rate = rate;
    out.channels = 2;
    out.samples.assign(loop * 2, 0.f);
    for (size_t i = 0; i < loop; i++) {
        // Pad and bass sit in the centre, the accompaniment leans left and the shaker right.
        float l = lead[i] * 0.9f + acc[i] * 0.75f + pad[i] * 0.8f + low[i] * 0.8f + perc[i] * 0.6f;
        float r = lead[i] * 0.8f + acc[i] * 0.45f + pad[i] * 0.8f + low[i] * 0.8f + perc[i] * 0.8f;
        out.samples[i * 2] = l;
        out.samples[i * 2 + 1] = r;
    }
    Reverb rev(rate);
    for (int pass = 0; pass < 2; pass++)
        for (size_t i = 0; i < loop; i++) {
            // Bass and shaker stay out of the room, and one mono mix feeds both sides.
            float m = (lead[i] + acc[i] * 0.8f + pad[i] * 0.5f) * 0.5f;
            float wl = rev.Run(0, m), wr = rev.Run(1, m);
            if (pass == 1) {
                out.samples[i * 2] += wl * 0.9f;
                out.samples[i * 2 + 1] += wr * 0.9f;
            }
        }
    // Remove any offset so the loop point carries no step.
    for (int ch = 0; ch < 2; ch++) {
        // Taken out before Normalize, so an offset does not count as loudness.
        double mean = 0;
        for (size_t i = ch; i < out.samples.size(); i += 2)
            mean += out.samples[i];
        mean /= loop;
        for (size_t i = ch; i < out.samples.size(); i += 2)
            out.samples[i] -= static_cast<float>(mean);
    }
    Normalize(out, MUSIC_LOUDNESS_DB, true);
    return out;
}

Sound MusicMarimba() {
    // C major, I vi IV V / I iii IV V, an unhurried 92 BPM: 32 bars, about 83 s.
    return RenderSong(
        {92,
         32,
         60,
         {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}, {4, 7, 11}, {5, 9, 12}, {7, 11, 14}},
         0,
         0,
         11,
         true});
}

Sound MusicStrings() {
    // G major plucked strings over a pad, 84 BPM: 32 bars, about 91 s.
    return RenderSong(
        {84,
         32,
         55,
         {{0, 4, 7}, {5, 9, 12}, {9, 12, 16}, {7, 11, 14}, {0, 4, 7}, {5, 9, 12}, {2, 5, 9}, {7, 11, 14}},
         1,
         1,
         23,
         false});
}

Sound MusicPads() {
    // F major soft pads with bells, 72 BPM: 24 bars, 80 s.
    return RenderSong(
        {72, 24, 65, {{0, 4, 7, 11}, {5, 9, 12, 16}, {9, 12, 16}, {7, 11, 14, 17}}, 2, 2, 37, false});
}

} // namespace

const std::vector<SoundRecipe>& SoundRecipes() {
    static const std::vector<SoundRecipe> recipes = {
        {"Audio/Block_Fly", false, Whoosh},
        {"Audio/Block_Destroy", false, Chime},
        {"Audio/Game_Win", false, WinArpeggio},
        {"Audio/GetCoin", false, CoinJingle},
        {"Audio/Game_Lose", false, LoseSigh},
        {"Audio/StarPop", false, StarPop},
        {"Audio/BtnClick", false, [] { return WoodClick(1150, 2750, 0.03f, 3); }},
        {"Audio/button", false, [] { return WoodClick(820, 2100, 0.035f, 5); }},
        {"Audio/click", false, [] { return WoodClick(1650, 3900, 0.018f, 9); }},
        {"Audio/sound_dc_unlock_cup", false, Unlock},
        // The ball-sort rings settling into place and the switch clicking over.
        {"Audio/Ball_Snap", false, [] { return WoodClick(620, 1500, 0.045f, 11); }},
        {"Audio/Ball_Switch", false, [] { return WoodClick(950, 2300, 0.03f, 13); }},
        {"Audio/backgroundmusic", true, MusicMarimba},
        {"Audio/music_1", true, MusicStrings},
        {"Audio/music_2", true, MusicPads},
    };
    return recipes;
}

bool WriteWav(const std::string& file, const Sound& s) {
    std::string wav;
    // Copies the bytes in the machine's own order; WAV fields are little-endian, so this relies on
    // a little-endian machine.
    auto u32 = [&](uint32_t v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(s.samples.size() * 2);
    wav.reserve(44 + dataBytes);
    wav.append("RIFF", 4);
    // The size leaves out the first 8 bytes of the file: 1000 mono samples make 2000 data bytes,
    // 2036 here and 2044 on disk.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(s.channels));
    u32(static_cast<uint32_t>(s.rate));
    u32(static_cast<uint32_t>(s.rate * s.channels * 2));
    u16(static_cast<uint16_t>(s.channels * 2));
    u16(16);
    wav.append("data", 4);
    u32(dataBytes);
    // The clamp stops a sample beyond full scale from wrapping to the opposite sign; 1 becomes
    // 32766.
    for (float sample : s.samples)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(std::lround(std::clamp(sample, -1.f, 1.f) * 32766.f))));
    return WriteFileBytes(file, wav);
}

} // namespace baker

/*
 * Turns a kind and a length into the bytes of a WAV file. The kind's name picks a recipe from a
 * fixed table, the recipe adds tones and filtered noise to one shared buffer of samples, and the
 * buffer is then clamped, scaled and packed behind a header. Layers add up rather than replace
 * each other, and anything that falls past the end of the buffer is dropped.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace artgen {
namespace {

constexpr double kTau = 6.28318530717959;

// A small linear congruential source: noise that is the same on every run.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    double next() {
        // Unsigned overflow wraps and serves as the modulus. The top 24 bits divided by 2^23, less
        // 1, give a value from -1 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

struct Voice {
    std::vector<double>& out;
    // A tone from `at` seconds, for `len` seconds, sliding from f0 to f1 Hz, with an attack/decay
    // envelope; `square` mixes in a square wave for a brighter timbre.
    void tone(double at, double len, double f0, double f1, double gain, double square = 0) {
        size_t from = size_t(at * kSampleRate), n = size_t(len * kSampleRate);
        double phase = 0;
        for (size_t i = 0; i < n && from + i < out.size(); ++i) {
            double t = double(i) / kSampleRate, u = double(i) / std::max<size_t>(1, n);
            double f = f0 + (f1 - f0) * u;
            // The phase is summed sample by sample, since sin(kTau * f * t) with a changing f
            // would bend the pitch further than f1.
            phase += kTau * f / kSampleRate;
            // The rise over the first 5 ms, about 110 samples, and the fall towards zero at the
            // end keep the note from clicking at its edges.
            double env = std::min(1.0, t / 0.005) * std::pow(1 - u, 1.5);
            double s = std::sin(phase) * (1 - square) + (std::sin(phase) >= 0 ? 1 : -1) * square * 0.6;
            out[from + i] += s * env * gain;
        }
    }
    void noise(double at, double len, double gain, uint32_t seed, double smooth) {
        Noise rnd(seed);
        size_t from = size_t(at * kSampleRate), n = size_t(len * kSampleRate);
        double low = 0;
        for (size_t i = 0; i < n && from + i < out.size(); ++i) {
            double u = double(i) / std::max<size_t>(1, n);
            // A one-pole low-pass: at smooth = 1 the noise passes unchanged, while near 0.08, as
            // in an explosion, the fast changes are damped and a rumble is left.
            low += (rnd.next() - low) * smooth;
            out[from + i] += low * std::pow(1 - u, 2) * gain;
        }
    }
};

// Maps an id to a factor within span / 2 of 1. For id 1 and span 0.6, 37 % 17 is 3, so the factor
// is 1 + 0.6 * (3 / 16 - 0.5) = 0.8125 and a shot starts near 731 Hz instead of 900. Ids 0 and 17
// share a factor.
double vary(int id, double span) { return 1.0 + span * (double((unsigned(id) * 37u) % 17u) / 16.0 - 0.5); }

using Synth = std::function<void(Voice&, int id, double seconds)>;

const std::map<std::string, Synth>& synths() {
    static const std::map<std::string, Synth> table = {
        {"shot", [](Voice& v, int id, double s) {
             v.noise(0, s * 0.6, 0.5, id, 0.5);
             v.tone(0, s, 900 * vary(id, 0.6), 180, 0.5, 0.4);
         }},
        {"hit", [](Voice& v, int id, double s) {
             v.noise(0, s, 0.6, id, 0.25);
             v.tone(0, s * 0.7, 260 * vary(id, 0.5), 120, 0.4);
         }},
        {"explosion", [](Voice& v, int id, double s) {
             v.noise(0, s, 0.9, id, 0.08 * vary(id, 0.5));
             v.tone(0, s * 0.8, 110 * vary(id, 0.4), 40, 0.5);
         }},
        {"pickup", [](Voice& v, int id, double s) {
             double f = 660 * vary(id, 0.4);
             v.tone(0, s * 0.5, f, f, 0.4, 0.2);
             v.tone(s * 0.4, s * 0.6, f * 1.5, f * 1.5, 0.4, 0.2);
         }},
        {"click", [](Voice& v, int id, double s) { v.tone(0, s, 1800 * vary(id, 0.4), 1200, 0.5, 0.5); }},
        {"beep", [](Voice& v, int id, double s) {
             double f = 880 * vary(id, 0.3);
             v.tone(0, s, f, f, 0.5, 0.3);
         }},
        {"win", [](Voice& v, int id, double s) {
             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
             // A step is 0.19 to 0.21 of the length, so the last note, which fills what three
             // steps leave, is the longest and ends at s. Earlier notes overlap the next by a
             // fifth of a step.
             double step = s / 5 * vary(id, 0.1);
             for (int i = 0; i < 4; ++i) v.tone(i * step, i == 3 ? s - 3 * step : step * 1.2, notes[i], notes[i], 0.4, 0.3);
         }},
        {"lose", [](Voice& v, int id, double s) {
             const double notes[] = {392.0, 369.99, 349.23, 293.66};
             double step = s / 5 * vary(id, 0.1);
             for (int i = 0; i < 4; ++i) v.tone(i * step, i == 3 ? s - 3 * step : step * 1.2, notes[i], notes[i] * (i == 3 ? 0.94 : 1), 0.4, 0.1);
         }},
        // A loop: whole bars of bass and a melody drawn from the id; every note ends inside the
        // loop, so it restarts without a click.
        {"music", [](Voice& v, int id, double s) {
             const double scale[] = {261.63, 293.66, 329.63, 392.0, 440.0, 523.25};
             const double root = vary(id, 0.4);
             const double beat = 0.25;
             const int beats = int(s / beat);
             Noise pick{uint32_t(id)};
             for (int b = 0; b < beats; ++b) {
                 int bar = b / 4;
                 double bass = scale[(bar * 3 + id) % 4] / 2 * root;
                 if (b % 2 == 0) v.tone(b * beat, beat * 1.8, bass, bass, 0.3, 0.2);
                 // next() + 1 lies in [0, 2), so the index stays within 0 to 5. The silent fourth
                 // beat of a bar uses up a value too.
                 double m = scale[size_t((pick.next() + 1) * 2.99)] * root;
                 if (b % 4 != 3) v.tone(b * beat, beat * 0.9, m, m, 0.2, 0.35);
                 if (b % 4 == 2) v.noise(b * beat, 0.05, 0.15, uint32_t(id + b), 0.6);
             }
         }},
    };
    return table;
}

std::string wav(const std::vector<double>& samples) {
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::string w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { w.push_back(char(v & 0xff)); w.push_back(char(v >> 8)); };
    w += "RIFF";
    u32(36 + bytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(bytes);
    // Layers can add up beyond 1, and without the clamp the product could leave the range of
    // int16_t.
    for (double s : samples) u16(uint16_t(int16_t(std::clamp(s, -1.0, 1.0) * 30000)));
    return w;
}

}  // namespace

bool knownSoundKind(const std::string& name) { return name.empty() || synths().count(name) != 0; }

std::string synthesise(const Kind& kind, double seconds) {
    std::vector<double> samples(size_t(seconds * kSampleRate), 0.0);
    auto it = synths().find(kind.name);
    if (it != synths().end()) {
        Voice v{samples};
        it->second(v, kind.number(0), seconds);
    }
    return wav(samples);
}

}  // namespace artgen

// Synthesises the game's sound effects into 16-bit PCM WAV files at 44.1 kHz, mono or stereo: the
// UI click and panel whoosh, the coin steps, the three engine voices in three layers each, tyres,
// wind, landing, crash, the rolling ball, respawn and checkpoint. Everything comes from oscillators
// and seeded noise, so every run writes the same bytes. make_audio.py runs it, renders the music
// and encodes everything to OGG Vorbis for the game.
//
//   make_sounds OUT_DIR          write the effects as OUT_DIR/<name>.wav
//   make_sounds --check DIR      check those files: header, length, level, silent ends, loop seam

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

// ------------------------------------------------------------------ building blocks

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mono buffer. A looping track wraps what runs past its end (release tails) around to its start,
// so the last sample flows into the first and the seam cannot click.
struct Track {
    std::vector<double> samples;
    bool loop = false;

    Track(double seconds, bool looping)
        : samples(static_cast<std::size_t>(std::lround(seconds * kRate))), loop(looping) {}
    explicit Track(std::size_t length, bool looping) : samples(length), loop(looping) {}

    void add(long index, double v) {
        const long n = static_cast<long>(samples.size());
        if (loop) index = ((index % n) + n) % n;
        else if (index < 0 || index >= n) return;
        samples[static_cast<std::size_t>(index)] += v;
    }
};

// xorshift32 with a fixed seed: white noise that is the same on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

class LowPass {
public:
    explicit LowPass(double cutoff_hz) : a_(cutoff_hz > 0 ? 1 - std::exp(-kTwoPi * cutoff_hz / kRate) : 1) {}
    double operator()(double x) { return y_ += a_ * (x - y_); }

private:
    double a_;
    double y_ = 0;
};

class HighPass {
public:
    explicit HighPass(double cutoff_hz) : low_(cutoff_hz) {}
    double operator()(double x) { return x - low_(x); }

private:
    LowPass low_;
};

enum class Wave { Sine, Triangle, Square, Saw };

// Smooths the jump of a square or saw wave over one sample, which keeps the upper harmonics from
// folding back as harsh aliases.
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double oscillator(Wave wave, double phase, double dt) {
    switch (wave) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            if (phase < 0.25) return 4 * phase;
            if (phase < 0.75) return 2 - 4 * phase;
            return 4 * phase - 4;
        case Wave::Square: {
            double s = phase < 0.5 ? 1 : -1;
            return s + poly_blep(phase, dt) - poly_blep(std::fmod(phase + 0.5, 1.0), dt);
        }
        case Wave::Saw: return 2 * phase - 1 - poly_blep(phase, dt);
    }
    return 0;
}

// Attack to full level, decay (time constant) toward the sustain level while held, then a release
// that reaches exactly zero.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.05;

    [[nodiscard]] double held(double t) const {
        if (t < attack) return t / attack;
        return sustain + (1 - sustain) * std::exp(-(t - attack) / decay);
    }
    [[nodiscard]] double level(double t, double hold) const {
        if (t < hold) return held(t);
        double r = (t - hold) / release;
        if (r >= 1) return 0;
        return held(hold) * (1 - r) * (1 - r);
    }
};

struct Note {
    double start = 0;   // seconds
    double hold = 0.1;  // seconds until the release begins
    double pitch = 69;  // MIDI note number (fractions allowed)
    Wave wave = Wave::Sine;
    double gain = 0.2;
    Envelope env;
    double lowpass_hz = 0;      // 0: none
    double vibrato_hz = 0;
    double vibrato_semitones = 0;
    double bend_semitones = 0;  // glides this far over the held part
};

void play(Track& track, const Note& n) {
    const long first = std::lround(n.start * kRate);
    const long count = static_cast<long>(std::ceil((n.hold + n.env.release) * kRate));
    LowPass filter(n.lowpass_hz);
    double phase = 0;
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double bend = n.hold > 0 ? n.bend_semitones * std::min(t / n.hold, 1.0) : 0;
        double vibrato = n.vibrato_semitones * std::sin(kTwoPi * n.vibrato_hz * t);
        double dt = midi_hz(n.pitch + bend + vibrato) / kRate;
        double s = oscillator(n.wave, phase, dt);
        phase += dt;
        if (phase >= 1) phase -= 1;
        if (n.lowpass_hz > 0) s = filter(s);
        track.add(first + i, s * n.gain * n.env.level(t, n.hold));
    }
}

// ------------------------------------------------------------------ finishing and writing

// Scales the whole sound so its loudest sample sits at `peak` of full scale.
void normalise(Track& track, double peak) {
    double loudest = 0;
    for (double s : track.samples) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0) return;
    for (double& s : track.samples) s *= peak / loudest;
}

// Five milliseconds of fade at the end of a one-shot sound, so that it stops on silence however
// its last notes ring. (The starts are silent already: every envelope begins at zero.)
void fade_out(Track& track) {
    const std::size_t n = std::min<std::size_t>(track.samples.size() / 4, kRate / 200);
    for (std::size_t i = 0; i < n; ++i)
        track.samples[track.samples.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

void put16(std::ofstream& out, std::uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Writes one track (mono) or two (left, right) as 16-bit PCM.
void write_wav(const std::filesystem::path& file, std::vector<const Track*> tracks) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    const auto channels = static_cast<std::uint16_t>(tracks.size());
    const std::size_t frames = tracks.front()->samples.size();
    const auto data_bytes = static_cast<std::uint32_t>(frames * 2 * channels);
    out.write("RIFF", 4);
    put32(out, 36 + data_bytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, kRate);
    put32(out, kRate * 2u * channels);                  // bytes per second
    put16(out, static_cast<std::uint16_t>(2 * channels));  // bytes per frame
    put16(out, 16);                                      // bits per sample
    out.write("data", 4);
    put32(out, data_bytes);
    for (std::size_t i = 0; i < frames; ++i) {
        for (const Track* t : tracks) {
            long v = std::lround(std::clamp(t->samples[i], -1.0, 1.0) * 32767.0);
            put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
        }
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// ------------------------------------------------------------------ the sounds

// A short, dry tick for buttons.
Track make_click() {
    Track t(0.06, false);
    Noise noise(0xC11C4u);
    HighPass hp(3000);
    for (long i = 0; i < static_cast<long>(t.samples.size()); ++i) {
        double s = static_cast<double>(i) / kRate;
        double tone = std::sin(kTwoPi * 1750 * s) * 0.8 + std::sin(kTwoPi * 3500 * s) * 0.25;
        double amp = std::min(s / 0.0007, 1.0) * std::exp(-s / 0.007);
        double snap = hp(noise.next()) * std::min(s / 0.0003, 1.0) * std::exp(-s / 0.0015);
        t.add(i, amp * tone + 0.5 * snap);
    }
    normalise(t, 0.6);
    fade_out(t);
    return t;
}

// A stereo sound: two tracks of the same length.
struct Stereo {
    Track left, right;
    Stereo(double seconds, bool looping) : left(seconds, looping), right(seconds, looping) {}
    // Adds a mono sample at a position from -1 (left) to 1 (right), at equal power.
    void add(long index, double v, double pan) {
        const double a = (std::clamp(pan, -1.0, 1.0) + 1) * kPi / 4;
        left.add(index, v * std::cos(a));
        right.add(index, v * std::sin(a));
    }
};

void normalise(Stereo& s, double peak) {
    double loudest = 0;
    for (const Track* t : {&s.left, &s.right})
        for (double v : t->samples) loudest = std::max(loudest, std::abs(v));
    if (loudest <= 0) return;
    for (Track* t : {&s.left, &s.right})
        for (double& v : t->samples) v *= peak / loudest;
}

void fade_out(Stereo& s) {
    fade_out(s.left);
    fade_out(s.right);
}

// Runs a filter over a loop as if the loop had been playing for ever: a first pass leaves the
// filter in the state the loop's end puts it in, so the kept second pass flows across the seam.
template <class Filter>
void filter_loop(Track& track, Filter filter) {
    for (double s : track.samples) filter(s);
    for (double& s : track.samples) s = filter(s);
}

// A band of noise, for hiss and air: white noise between two cutoffs.
class Band {
public:
    Band(double low_hz, double high_hz) : hp_(low_hz), lp1_(high_hz), lp2_(high_hz) {}
    double operator()(double x) { return lp2_(lp1_(hp_(x))); }

private:
    HighPass hp_;
    LowPass lp1_, lp2_;
};

// A loop of noise in one band: `seconds` of the generator's next values, filtered round the loop.
Track band_noise(double seconds, Noise& noise, Band band) {
    Track t(seconds, true);
    for (auto& s : t.samples) s = noise.next();
    filter_loop(t, band);
    return t;
}

// The coin chime, transposed up `semitones`: B5 then a ringing E6, with a quiet octave shimmer.
// A quick streak of coins plays the steps one after another, climbing a major scale.
Track make_pickup(int semitones) {
    Track t(0.5, false);
    Envelope blip{0.002, 0.05, 0.6, 0.01};
    Envelope ring{0.002, 0.12, 0.0, 0.06};
    const double up = semitones;
    play(t, {0.0, 0.065, 83 + up, Wave::Square, 0.3, blip, 7000});
    play(t, {0.07, 0.36, 88 + up, Wave::Square, 0.3, ring, 7000});
    play(t, {0.07, 0.36, 100 + up, Wave::Sine, 0.12, ring});
    normalise(t, 0.7);
    fade_out(t);
    return t;
}

// ------------------------------------------------------------------ engines

// One layer of a car's engine: a second that loops, recorded as if at a steady engine speed. The
// game plays three of them (idle, mid, high) and crossfades them by the engine's speed, each pitched
// from the speed it was made at. Every firing is a pressure bump that rings the exhaust and the
// body; the cylinders differ a little in strength and timing, which gives the lumpy idle instead of
// a clean buzz. Every periodic part fits a whole number of times into the second and the tails wrap
// round, so the loop cannot click.
struct EngineLayer {
    int firings;       // per second: rpm / 60 * cylinders / 2
    int cylinders;
    struct Ring {
        double hz, tau, gain;
    };
    std::vector<Ring> rings;  // the exhaust's boom, the body's drone, rattles
    double hiss;              // air through the intake and exhaust, relative to the pulses
    double hiss_low, hiss_high;
    double hum;               // the firing rate as a plain tone
    double rasp;              // a sawtooth at the firing rate: the hard edge of a working engine
    double lowpass;
    double clatter = 0;       // a diesel's injector tick on every firing
    std::uint32_t seed = 1;
};

Track make_engine(const EngineLayer& e) {
    Track t(1.0, true);
    Noise noise(0xE4617Eu ^ e.seed);
    Track hiss(1.0, true);
    const double period = 1.0 / e.firings;
    const double bump_tau = std::min(0.0012, period * 0.18);
    const long length = static_cast<long>(std::min(0.1, 8 * period) * kRate);
    std::vector<double> strength(static_cast<std::size_t>(e.cylinders)), late(strength.size());
    for (std::size_t c = 0; c < strength.size(); ++c) {
        strength[c] = 0.8 + 0.2 * (noise.next() * 0.5 + 0.5);
        late[c] = period * 0.04 * noise.next();
    }
    for (int k = 0; k < e.firings; ++k) {
        const auto cyl = static_cast<std::size_t>(k % e.cylinders);
        const double start = k * period + late[cyl];
        const long first = static_cast<long>(std::ceil(start * kRate));
        for (long i = 0; i < length; ++i) {
            const double s = static_cast<double>(first + i) / kRate - start;  // >= 0
            const double bump = (s / bump_tau) * std::exp(1 - s / bump_tau);
            double ring = 0;
            for (const auto& r : e.rings) ring += r.gain * std::exp(-s / r.tau) * std::sin(kTwoPi * r.hz * s);
            double tick = 0;
            if (e.clatter > 0 && s < 0.004) tick = e.clatter * std::exp(-s / 0.0006) * noise.next();
            t.add(first + i, strength[cyl] * (0.8 * bump + ring) + tick);
            hiss.add(first + i, strength[cyl] * std::min(s / 0.0005, 1.0) * std::exp(-s / (period * 0.6)) * noise.next());
        }
    }
    filter_loop(hiss, Band(e.hiss_low, e.hiss_high));
    for (long i = 0; i < static_cast<long>(t.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        const double phase = std::fmod(s * e.firings, 1.0);
        const double hum = e.hum * (std::sin(kTwoPi * e.firings * s) + 0.5 * std::sin(kTwoPi * e.firings / 2.0 * s + 0.7));
        const double rasp = e.rasp * oscillator(Wave::Saw, phase, static_cast<double>(e.firings) / kRate);
        const double sway = 1 + 0.05 * std::sin(kTwoPi * 2 * s);
        auto& out = t.samples[static_cast<std::size_t>(i)];
        out = sway * (out + hum + rasp) + e.hiss * hiss.samples[static_cast<std::size_t>(i)];
    }
    // The pulses are one-sided: take out their mean, and round off the top.
    filter_loop(t, HighPass(25));
    filter_loop(t, LowPass(e.lowpass));
    filter_loop(t, LowPass(e.lowpass * 1.5));
    normalise(t, 0.8);
    return t;
}

// The three voices, each at three engine speeds. The speeds the layers are made at are the
// reference speeds the game pitches them from (vehicle/EngineSound.h keeps the same figures).
struct EngineVoice {
    const char* name;
    EngineLayer idle, mid, high;
};

std::vector<EngineVoice> engine_voices() {
    // The truck: a six-cylinder diesel, 700 / 1500 / 2500 rpm: a deep boom, injector clatter, a
    // turbo's breath in the upper layers.
    EngineVoice truck{"truck",
                      {35, 6, {{70, 0.02, 0.6}, {160, 0.012, 0.5}, {420, 0.005, 0.25}}, 0.35, 200, 1500, 0.25, 0.0,
                       1800, 0.5, 11},
                      {75, 6, {{80, 0.016, 0.6}, {190, 0.01, 0.5}, {520, 0.004, 0.3}}, 0.5, 300, 2500, 0.25, 0.08,
                       2200, 0.35, 12},
                      {125, 6, {{90, 0.012, 0.6}, {230, 0.008, 0.5}, {640, 0.003, 0.3}}, 0.8, 500, 3500, 0.2, 0.15,
                       2600, 0.25, 13}};
    // The everyday car: a four-cylinder, 900 / 3000 / 5500 rpm.
    EngineVoice car{"car",
                    {30, 4, {{118, 0.012, 0.5}, {265, 0.008, 0.45}, {610, 0.005, 0.35}, {1150, 0.0025, 0.15}}, 0.5,
                     300, 2500, 0.2, 0.0, 3000, 0, 21},
                    {100, 4, {{140, 0.008, 0.5}, {320, 0.006, 0.45}, {760, 0.004, 0.35}, {1400, 0.002, 0.2}}, 0.6,
                     400, 3500, 0.2, 0.12, 4000, 0, 22},
                    {183, 4, {{160, 0.006, 0.5}, {380, 0.004, 0.45}, {900, 0.003, 0.35}, {1800, 0.0015, 0.25}}, 0.8,
                     600, 5000, 0.2, 0.22, 5500, 0, 23}};
    // The supercar: a V10, 1100 / 4500 / 8000 rpm: a tight snarl that screams at the top.
    EngineVoice super_car{"super",
                          {92, 10, {{210, 0.008, 0.55}, {470, 0.005, 0.45}, {1100, 0.003, 0.3}}, 0.4, 500, 3500, 0.25,
                           0.1, 4000, 0, 31},
                          {375, 10, {{420, 0.004, 0.5}, {900, 0.003, 0.45}, {2100, 0.0015, 0.3}}, 0.5, 800, 5000, 0.3,
                           0.3, 6500, 0, 32},
                          {667, 10, {{700, 0.003, 0.5}, {1500, 0.002, 0.4}, {3200, 0.001, 0.3}}, 0.6, 1200, 8000, 0.3,
                           0.45, 9000, 0, 33}};
    return {truck, car, super_car};
}

// ------------------------------------------------------------------ driving sounds

// Tyres sliding on tarmac: a wavering screech around 1 kHz over a hiss, a second that loops.
Track make_tyres() {
    Track t(1.0, true);
    Noise noise(0x7E5u);
    Track air = band_noise(1.0, noise, Band(700, 3500));
    // Whole-numbered frequencies and wobble rates, and the phase worked out from the wobble, so the
    // second closes on itself exactly.
    const double partials[][2] = {{980, 0.5}, {1310, 0.35}, {1960, 0.2}, {2620, 0.1}};
    for (long i = 0; i < static_cast<long>(t.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        // The screech wanders in pitch and level as the rubber grips and lets go.
        const double drift = -0.025 / (kTwoPi * 3) * std::cos(kTwoPi * 3 * s) -
                             0.012 / (kTwoPi * 7) * std::cos(kTwoPi * 7 * s + 1.3);
        const double level = 0.75 + 0.25 * std::sin(kTwoPi * 5 * s + 0.4) * std::sin(kTwoPi * 2 * s);
        double v = 0;
        for (const auto& p : partials) v += p[1] * std::sin(kTwoPi * p[0] * (s + drift));
        t.samples[static_cast<std::size_t>(i)] = level * v + 0.5 * air.samples[static_cast<std::size_t>(i)];
    }
    normalise(t, 0.7);
    return t;
}

// Air rushing past: two seconds of low, gusting noise, different in each ear.
Stereo make_wind() {
    Stereo w(2.0, true);
    Noise noise(0x3117Du);
    for (Track* side : {&w.left, &w.right}) {
        // The body draws its noise first, then the whistle: the order is part of the sound.
        Track body = band_noise(2.0, noise, Band(60, 500));
        Track whistle = band_noise(2.0, noise, Band(900, 1800));
        const double offset = side == &w.left ? 0 : 1.7;
        for (long i = 0; i < static_cast<long>(side->samples.size()); ++i) {
            const double s = static_cast<double>(i) / kRate;
            const double gust = 0.75 + 0.15 * std::sin(kTwoPi * 0.5 * s + offset) + 0.1 * std::sin(kTwoPi * 1.5 * s);
            side->samples[static_cast<std::size_t>(i)] =
                gust * (body.samples[static_cast<std::size_t>(i)] + 0.25 * gust * whistle.samples[static_cast<std::size_t>(i)]);
        }
    }
    normalise(w, 0.7);
    return w;
}

// The car coming down on its wheels: a low thump, the springs bottoming out, a short rattle.
Track make_land() {
    Track t(0.6, false);
    Noise noise(0x1A4Du);
    LowPass lp(500);
    double phase = 0;
    for (long i = 0; i < static_cast<long>(t.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        phase += (38 + 70 * std::exp(-s / 0.04)) / kRate;
        const double thump = std::min(s / 0.002, 1.0) * std::exp(-s / 0.12) * std::sin(kTwoPi * phase);
        const double body = lp(noise.next()) * std::min(s / 0.001, 1.0) * std::exp(-s / 0.05);
        const double clunk = 0.3 * std::exp(-std::max(s - 0.03, 0.0) / 0.03) * (s > 0.03) * std::sin(kTwoPi * 190 * s);
        const double rattle = 0.08 * noise.next() * std::min(s / 0.002, 1.0) * std::exp(-s / 0.1) * (0.5 + 0.5 * std::sin(kTwoPi * 31 * s));
        t.add(i, 0.9 * thump + 1.4 * body + clunk + rattle);
    }
    normalise(t, 0.8);
    fade_out(t);
    return t;
}

// The car slamming into something: a crunch of noise, bent metal ringing, bits falling.
Stereo make_crash() {
    Stereo c(1.4, false);
    Noise noise(0xC2A54u);
    LowPass crunch_lp(3500);
    double phase = 0;
    struct Metal {
        double hz, tau, gain, pan;
    };
    const Metal metal[] = {{311, 0.35, 0.25, -0.4}, {587, 0.28, 0.2, 0.3}, {1243, 0.18, 0.15, -0.1},
                           {2113, 0.12, 0.1, 0.5},  {3371, 0.08, 0.06, -0.6}};
    for (long i = 0; i < static_cast<long>(c.left.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        phase += (45 + 90 * std::exp(-s / 0.03)) / kRate;
        const double attack = std::min(s / 0.0015, 1.0);
        const double thump = attack * std::exp(-s / 0.09) * std::sin(kTwoPi * phase);
        const double crunch = attack * crunch_lp(noise.next()) * (std::exp(-s / 0.06) + 0.3 * std::exp(-s / 0.3));
        c.add(i, 0.9 * thump + 1.2 * crunch, 0);
        for (const Metal& m : metal) c.add(i, attack * m.gain * std::exp(-s / m.tau) * std::sin(kTwoPi * m.hz * s), m.pan);
    }
    // Debris: a dozen small ticks scattered after the hit.
    for (int k = 0; k < 12; ++k) {
        const double at = 0.15 + 0.07 * k + 0.03 * noise.next();
        const double pan = noise.next();
        const double gain = 0.25 * (1 - k / 14.0);
        const double hz = 1800 + 900 * noise.next();
        const long first = std::lround(at * kRate);
        for (long i = 0; i < static_cast<long>(0.03 * kRate); ++i) {
            const double s = static_cast<double>(i) / kRate;
            c.add(first + i, gain * std::exp(-s / 0.006) * std::sin(kTwoPi * hz * s), pan);
        }
    }
    normalise(c, 0.85);
    fade_out(c);
    return c;
}

// A heavy ball rolling: a low rumble that throbs as it turns, two seconds that loop.
Track make_ball() {
    Track t(2.0, true);
    Noise noise(0xBA11u);
    Track rumble = band_noise(2.0, noise, Band(30, 160));
    Track grit = band_noise(2.0, noise, Band(400, 1500));
    for (long i = 0; i < static_cast<long>(t.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        const double turn = 0.7 + 0.3 * std::sin(kTwoPi * 1.5 * s);  // three turns in the loop
        t.samples[static_cast<std::size_t>(i)] = turn * (rumble.samples[static_cast<std::size_t>(i)] +
                                                         0.35 * std::sin(kTwoPi * 41 * s)) +
                                                 0.12 * grit.samples[static_cast<std::size_t>(i)];
    }
    normalise(t, 0.8);
    return t;
}

// Back on the road after a fall: a soft rising shimmer.
Stereo make_respawn() {
    Stereo r(0.9, false);
    Envelope swell{0.25, 0.3, 0.6, 0.3};
    for (int v = 0; v < 3; ++v) {
        Track voice(0.9, false);
        const double detune = (v - 1) * 0.12;
        play(voice, {0.0, 0.55, 60 + detune, Wave::Triangle, 0.2, swell, 0, 0, 0, 24});
        play(voice, {0.0, 0.55, 67 + detune, Wave::Sine, 0.12, swell, 0, 0, 0, 24});
        for (std::size_t i = 0; i < voice.samples.size(); ++i) r.add(static_cast<long>(i), voice.samples[i], (v - 1) * 0.6);
    }
    Envelope sparkle{0.002, 0.06, 0.0, 0.1};
    const double keys[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k) {
        Track voice(0.9, false);
        play(voice, {0.35 + 0.08 * k, 0.1, keys[k], Wave::Sine, 0.1, sparkle});
        for (std::size_t i = 0; i < voice.samples.size(); ++i) r.add(static_cast<long>(i), voice.samples[i], -0.5 + k / 3.0);
    }
    normalise(r, 0.6);
    fade_out(r);
    return r;
}

// A checkpoint passed: two bright bell notes, a fifth apart.
Stereo make_checkpoint() {
    Stereo c(0.9, false);
    Envelope bell{0.002, 0.18, 0.0, 0.2};
    const double notes[][2] = {{0.0, 88}, {0.11, 95}};
    for (int n = 0; n < 2; ++n) {
        Track voice(0.9, false);
        const double at = notes[n][0], key = notes[n][1];
        play(voice, {at, 0.45, key, Wave::Sine, 0.3, bell});
        play(voice, {at, 0.3, key + 12, Wave::Sine, 0.1, bell});
        play(voice, {at, 0.2, key + 19.02, Wave::Sine, 0.05, bell});
        play(voice, {at, 0.06, key, Wave::Square, 0.05, {0.001, 0.02, 0.0, 0.02}, 6000});
        for (std::size_t i = 0; i < voice.samples.size(); ++i) c.add(static_cast<long>(i), voice.samples[i], n ? 0.35 : -0.35);
    }
    normalise(c, 0.7);
    fade_out(c);
    return c;
}

// A panel sliding in: a short breath of noise that brightens and passes from left to right.
Stereo make_whoosh() {
    Stereo w(0.4, false);
    Noise noise(0x400511u);
    LowPass lp1(1), lp2(1);
    double y1 = 0, y2 = 0;
    for (long i = 0; i < static_cast<long>(w.left.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        const double x = s / 0.4;
        const double cutoff = 300 + 3500 * std::sin(kPi * x) * std::sin(kPi * x);
        const double a = 1 - std::exp(-kTwoPi * cutoff / kRate);
        y1 += a * (noise.next() - y1);
        y2 += a * (y1 - y2);
        const double level = std::sin(kPi * x) * std::sin(kPi * x) * (1 - x * 0.3);
        w.add(i, level * y2, -0.7 + 1.4 * x);
    }
    normalise(w, 0.5);
    fade_out(w);
    return w;
}

// ------------------------------------------------------------------ checking

// A streak of coins climbs a major scale: "pickup" is its first step, "pickup_1" the next and so on.
constexpr int kPickupSteps = 8;
constexpr int kPickupScale[kPickupSteps] = {0, 2, 4, 5, 7, 9, 11, 12};
std::string pickup_name(int step) { return step == 0 ? "pickup" : "pickup_" + std::to_string(step); }

struct Expected {
    std::string name;
    double min_seconds, max_seconds;
    bool loop;
};

// What the synthesised sounds must look like; the engine layers are added from the voices.
std::vector<Expected> expected_sounds() {
    std::vector<Expected> e = {
        {"click", 0.02, 0.2, false},     {"whoosh", 0.2, 0.6, false},   {"tyres", 0.5, 2.0, true},
        {"wind", 1.0, 3.0, true},        {"land", 0.3, 1.0, false},     {"crash", 0.8, 2.0, false},
        {"ball_roll", 1.0, 3.0, true},   {"respawn", 0.5, 1.5, false},  {"checkpoint", 0.4, 1.2, false},
        {"pickup", 0.2, 1.0, false},
    };
    for (int step = 1; step < kPickupSteps; ++step) e.push_back({pickup_name(step), 0.2, 1.0, false});
    for (const auto& v : engine_voices())
        for (const char* layer : {"idle", "mid", "high"})
            e.push_back({std::string("engine_") + v.name + "_" + layer, 0.5, 2.0, true});
    return e;
}
constexpr std::uintmax_t kMaxBytes = 1'000'000;

std::uint32_t get32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t get16(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Returns the faults of one file; empty when it is fine. Prints a one-line summary.
std::vector<std::string> check_file(const std::filesystem::path& file, const Expected& e) {
    std::vector<std::string> faults;
    std::ifstream in(file, std::ios::binary);
    if (!in) return {"cannot be read"};
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxBytes) faults.push_back("larger than " + std::to_string(kMaxBytes) + " bytes");
    if (bytes.size() < 12 || std::string_view(reinterpret_cast<char*>(bytes.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(bytes.data()) + 8, 4) != "WAVE")
        return {"not a RIFF WAVE file"};
    if (get32(bytes, 4) != bytes.size() - 8) faults.push_back("the RIFF size does not match the file size");

    std::uint16_t format = 0, channels = 0, bits = 0, align = 0;
    std::uint32_t rate = 0, byte_rate = 0;
    std::size_t data_at = 0, data_size = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string_view id(reinterpret_cast<char*>(bytes.data()) + at, 4);
        std::size_t size = get32(bytes, at + 4);
        if (at + 8 + size > bytes.size()) return {"chunk '" + std::string(id) + "' runs past the end of the file"};
        if (id == "fmt " && size >= 16) {
            format = get16(bytes, at + 8);
            channels = get16(bytes, at + 10);
            rate = get32(bytes, at + 12);
            byte_rate = get32(bytes, at + 16);
            align = get16(bytes, at + 20);
            bits = get16(bytes, at + 22);
        } else if (id == "data") {
            data_at = at + 8;
            data_size = size;
        }
        at += 8 + size + (size & 1);
    }
    if (format != 1) return {"not PCM (format " + std::to_string(format) + ")"};
    if (bits != 16) faults.push_back("not 16-bit");
    if (channels != 1 && channels != 2) faults.push_back("neither mono nor stereo");
    if (rate < 8000 || rate > 48000) faults.push_back("odd sample rate " + std::to_string(rate));
    if (align != channels * 2 || byte_rate != rate * align) faults.push_back("inconsistent block align or byte rate");
    if (!data_at || data_size == 0 || align == 0 || data_size % align) return {"no whole data chunk"};
    if (!faults.empty()) return faults;

    // Mix to mono for the level checks.
    const std::size_t frames = data_size / align;
    std::vector<double> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += static_cast<std::int16_t>(get16(bytes, data_at + i * align + 2 * c)) / 32768.0;
        s[i] = sum / channels;
    }
    double seconds = static_cast<double>(frames) / rate;
    double peak = 0, biggest_step = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        peak = std::max(peak, std::abs(s[i]));
        if (i) biggest_step = std::max(biggest_step, std::abs(s[i] - s[i - 1]));
    }
    if (seconds < e.min_seconds || seconds > e.max_seconds)
        faults.push_back("lasts " + std::to_string(seconds) + " s, expected " + std::to_string(e.min_seconds) + " to " +
                         std::to_string(e.max_seconds));
    if (peak >= 0.9) faults.push_back("peaks at " + std::to_string(peak) + " of full scale (keep it below 0.9)");
    if (peak < 0.1) faults.push_back("nearly silent");
    double seam = std::abs(s.front() - s.back());
    if (e.loop) {
        // A click at the seam would be a step bigger than any inside the music.
        if (seam > biggest_step) faults.push_back("the loop seam jumps by " + std::to_string(seam));
    } else if (std::abs(s.front()) > 0.01 || std::abs(s.back()) > 0.01) {
        faults.push_back("does not start and end on silence");
    }
    std::printf("%-18s %u Hz, %s, 16-bit, %.3f s, peak %.2f%s, %zu bytes: %s\n", e.name.c_str(), rate,
                channels == 1 ? "mono" : "stereo", seconds, peak,
                e.loop ? (", seam step " + std::to_string(seam).substr(0, 6)).c_str() : "", bytes.size(),
                faults.empty() ? "ok" : "FAULTY");
    return faults;
}

int check(const std::filesystem::path& dir) {
    int bad = 0;
    for (const Expected& e : expected_sounds()) {
        const auto file = dir / (e.name + ".wav");
        for (const auto& f : check_file(file, e)) {
            std::fprintf(stderr, "%s: %s\n", file.string().c_str(), f.c_str());
            ++bad;
        }
    }
    return bad ? 1 : 0;
}

int generate(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    auto mono = [&](const std::string& name, const Track& t) {
        write_wav(dir / (name + ".wav"), {&t});
        std::printf("wrote %s\n", (dir / (name + ".wav")).string().c_str());
    };
    auto stereo = [&](const std::string& name, const Stereo& s) {
        write_wav(dir / (name + ".wav"), {&s.left, &s.right});
        std::printf("wrote %s\n", (dir / (name + ".wav")).string().c_str());
    };
    mono("click", make_click());
    stereo("whoosh", make_whoosh());
    for (int step = 0; step < kPickupSteps; ++step) mono(pickup_name(step), make_pickup(kPickupScale[step]));
    for (const auto& v : engine_voices()) {
        mono(std::string("engine_") + v.name + "_idle", make_engine(v.idle));
        mono(std::string("engine_") + v.name + "_mid", make_engine(v.mid));
        mono(std::string("engine_") + v.name + "_high", make_engine(v.high));
    }
    mono("tyres", make_tyres());
    stereo("wind", make_wind());
    mono("land", make_land());
    stereo("crash", make_crash());
    mono("ball_roll", make_ball());
    stereo("respawn", make_respawn());
    stereo("checkpoint", make_checkpoint());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: make_sounds OUT_DIR | make_sounds --check DIR\n";
    try {
        if (argc == 2 && std::string_view(argv[1]) != "--check" && !std::string_view(argv[1]).starts_with("-"))
            return generate(argv[1]);
        if (argc == 3 && std::string_view(argv[1]) == "--check") return check(argv[2]);
        if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
            std::cout << usage;
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "make_sounds: " << e.what() << "\n";
        return 1;
    }
    std::cerr << usage;
    return 2;
}

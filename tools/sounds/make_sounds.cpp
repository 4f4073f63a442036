// Synthesises the game's sounds into 16-bit PCM mono WAV files: the UI click, the coin pickup, the
// win and fail jingles, the background music loop and the car's engine loop. Everything comes from
// oscillators and seeded noise, so every run writes the same bytes.
//
//   make_sounds OUT_DIR          write click.wav, pickup.wav, win.wav, fail.wav, music.wav, engine.wav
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

constexpr int kRate = 22050;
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
// folding back as harsh aliases at this low sample rate.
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

// ------------------------------------------------------------------ drums

void kick(Track& track, double start, double gain) {
    const long first = std::lround(start * kRate);
    double phase = 0;
    for (long i = 0; i < static_cast<long>(0.3 * kRate); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = 45 + 110 * std::exp(-t / 0.03);  // the thump: a fast downward sweep
        phase += hz / kRate;
        double amp = std::min(t / 0.002, 1.0) * std::exp(-t / 0.09);
        track.add(first + i, gain * amp * std::sin(kTwoPi * phase));
    }
}

void snare(Track& track, double start, double gain, Noise& noise) {
    const long first = std::lround(start * kRate);
    HighPass hp(900);
    LowPass lp(6000);
    double phase = 0;
    for (long i = 0; i < static_cast<long>(0.25 * kRate); ++i) {
        double t = static_cast<double>(i) / kRate;
        double attack = std::min(t / 0.001, 1.0);
        double rattle = lp(hp(noise.next())) * std::exp(-t / 0.06);
        phase += 190.0 / kRate;
        double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.03);
        track.add(first + i, gain * attack * (0.8 * rattle + 0.5 * body));
    }
}

void hat(Track& track, double start, double gain, bool open, Noise& noise) {
    const long first = std::lround(start * kRate);
    HighPass hp1(5000), hp2(5000);
    const double tau = open ? 0.09 : 0.018;
    for (long i = 0; i < static_cast<long>((open ? 0.4 : 0.1) * kRate); ++i) {
        double t = static_cast<double>(i) / kRate;
        double amp = std::min(t / 0.0005, 1.0) * std::exp(-t / tau);
        track.add(first + i, gain * amp * hp2(hp1(noise.next())));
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

void write_wav(const std::filesystem::path& file, const Track& track) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    const auto data_bytes = static_cast<std::uint32_t>(track.samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + data_bytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);  // bytes per second
    put16(out, 2);          // bytes per frame
    put16(out, 16);         // bits per sample
    out.write("data", 4);
    put32(out, data_bytes);
    for (double s : track.samples) {
        long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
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

// The classic two-note coin chime: B5 then a ringing E6, with a quiet octave shimmer.
Track make_pickup() {
    Track t(0.5, false);
    Envelope blip{0.002, 0.05, 0.6, 0.01};
    Envelope ring{0.002, 0.12, 0.0, 0.06};
    play(t, {0.0, 0.065, 83, Wave::Square, 0.3, blip, 5000});
    play(t, {0.07, 0.36, 88, Wave::Square, 0.3, ring, 5000});
    play(t, {0.07, 0.36, 100, Wave::Sine, 0.12, ring});
    normalise(t, 0.7);
    fade_out(t);
    return t;
}

// A rising C major fanfare that lands on a bright held chord, about two seconds.
Track make_win() {
    Track t(2.1, false);
    Noise noise(0x5EEDu);
    Envelope stab{0.004, 0.08, 0.55, 0.05};
    const double run[] = {67, 72, 76, 79};  // G4 C5 E5 G5
    for (int i = 0; i < 4; ++i) {
        double start = 0.11 * i;
        play(t, {start, 0.09, run[i], Wave::Square, 0.16, stab, 3500});
        play(t, {start, 0.09, run[i] - 12, Wave::Triangle, 0.18, stab});
    }
    // The landing: C6 over a C major chord and a C3 bass, with a gentle vibrato on the top note.
    Envelope hold{0.01, 0.4, 0.65, 0.45};
    const double land = 0.46;
    play(t, {land, 1.1, 84, Wave::Square, 0.15, hold, 4000, 5.5, 0.12});
    for (double p : {72.0, 76.0, 79.0}) play(t, {land, 1.1, p, Wave::Triangle, 0.14, hold});
    play(t, {land, 1.1, 48, Wave::Saw, 0.22, hold, 600});
    kick(t, land, 0.5);
    // A soft cymbal swell under the landing.
    HighPass hp(4000);
    for (long i = 0; i < static_cast<long>(1.4 * kRate); ++i) {
        double s = static_cast<double>(i) / kRate;
        t.add(std::lround(land * kRate) + i, 0.12 * std::min(s / 0.003, 1.0) * std::exp(-s / 0.35) * hp(noise.next()));
    }
    // Sparkles: a quick high arpeggio as the chord rings.
    Envelope sparkle{0.002, 0.05, 0.0, 0.08};
    const double high[] = {91, 96, 100, 103};
    for (int i = 0; i < 4; ++i) play(t, {land + 0.25 + 0.07 * i, 0.08, high[i], Wave::Sine, 0.08, sparkle});
    normalise(t, 0.8);
    fade_out(t);
    return t;
}

// A falling "womp womp womp wommmp": four brassy notes a semitone apart, the last one sagging and wobbling.
Track make_fail() {
    Track t(1.55, false);
    Envelope womp{0.025, 0.12, 0.6, 0.06};
    const double steps[] = {67, 66, 65};  // G4 F#4 F4
    for (int i = 0; i < 3; ++i) {
        double start = 0.26 * i;
        play(t, {start, 0.19, steps[i] - 12, Wave::Saw, 0.3, womp, 900, 0, 0, -0.3});
        play(t, {start, 0.19, steps[i] - 24, Wave::Triangle, 0.25, womp});
    }
    Envelope last{0.03, 0.3, 0.7, 0.25};
    play(t, {0.78, 0.5, 52, Wave::Saw, 0.3, last, 800, 6.0, 0.35, -1.5});  // E3, bending down
    play(t, {0.78, 0.5, 40, Wave::Triangle, 0.25, last, 0, 6.0, 0.35, -1.5});
    normalise(t, 0.8);
    fade_out(t);
    return t;
}

// The driving loop: 12 bars at 126 beats a minute in A minor (Am F C G), four-on-the-floor drums, an
// eighth-note bass, a sixteenth arpeggio, a soft pad and, from bar 5, a lead tune. A drum fill in the
// last bar leads back into the first. Every tail wraps round, so the loop is seamless.
Track make_music() {
    constexpr int kBars = 12;
    constexpr long kSixteenth = kRate * 15 / 126;  // 2625 samples: every step falls on a sample
    static_assert(kRate * 15 % 126 == 0);
    constexpr long kBar = 16 * kSixteenth;
    Track t(static_cast<std::size_t>(kBar * kBars), true);
    Noise noise(0xD21FEu);
    auto at = [](long sixteenths) { return static_cast<double>(sixteenths * kSixteenth) / kRate; };
    const double step = at(1);

    struct Chord {
        double bass;
        double tones[3];
    };
    const Chord chords[4] = {
        {45, {57, 60, 64}},  // Am: A2 | A3 C4 E4
        {41, {57, 60, 65}},  // F:  F2 | A3 C4 F4
        {48, {55, 60, 64}},  // C:  C3 | G3 C4 E4
        {43, {55, 59, 62}},  // G:  G2 | G3 B3 D4
    };

    Envelope bass_env{0.004, 0.12, 0.55, 0.03};
    Envelope pluck{0.003, 0.07, 0.0, 0.04};
    Envelope pad_env{0.25, 0.6, 0.75, 0.35};
    const int bass_line[8] = {0, 0, 12, 0, 0, 0, 7, 12};  // semitones above the root, in eighths
    const int arp_order[8] = {0, 1, 2, 3, 2, 1, 0, 1};   // chord tones, 3 = the root an octave up

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = chords[bar % 4];
        const long b = bar * 16L;
        // Drums.
        for (int beat = 0; beat < 4; ++beat) kick(t, at(b + beat * 4), 0.9);
        bool fill = bar == kBars - 1;
        snare(t, at(b + 4), 0.45, noise);
        if (!fill) snare(t, at(b + 12), 0.45, noise);
        else
            for (int i = 0; i < 4; ++i) snare(t, at(b + 12 + i), 0.2 + 0.08 * i, noise);
        for (int s = 0; s < 16; ++s) {
            bool offbeat = s % 4 == 2;
            bool open = offbeat && s == 14 && bar % 2 == 1;
            hat(t, at(b + s), offbeat ? 0.16 : 0.06, open, noise);
        }
        // Bass.
        for (int e = 0; e < 8; ++e) {
            double p = c.bass + bass_line[e];
            play(t, {at(b + e * 2), step * 1.6, p, Wave::Saw, 0.28, bass_env, 700});
            play(t, {at(b + e * 2), step * 1.6, p, Wave::Sine, 0.18, bass_env});
        }
        // Arpeggio in the chord's register, below the lead.
        for (int s = 0; s < 16; ++s) {
            int k = arp_order[s % 8];
            double p = k == 3 ? c.tones[0] + 12 : c.tones[k];
            double accent = s % 4 == 0 ? 1.0 : 0.75;
            play(t, {at(b + s), step * 0.7, p, Wave::Square, 0.07 * accent, pluck, 2200});
        }
        // Pad: the chord held for the bar, two slightly detuned voices for width.
        for (double p : c.tones) {
            play(t, {at(b), at(15), p, Wave::Triangle, 0.045, pad_env});
            play(t, {at(b), at(15), p + 0.07, Wave::Triangle, 0.035, pad_env});
        }
    }

    // The lead: a four-bar tune, played twice (bars 5-8 and 9-12) with a different last bar.
    struct Tone {
        int at;   // sixteenths from the phrase start
        int len;  // sixteenths
        int pitch;
    };
    const std::vector<Tone> phrase = {
        {0, 4, 76},  {4, 2, 72},  {6, 2, 74},  {8, 4, 76},  {12, 2, 79}, {14, 2, 76},   // Am
        {16, 4, 77}, {20, 2, 76}, {22, 2, 74}, {24, 6, 72}, {30, 2, 69},                 // F
        {32, 2, 67}, {34, 2, 72}, {36, 4, 76}, {40, 4, 79}, {44, 2, 76}, {46, 2, 72},   // C
    };
    const std::vector<Tone> ending_a = {{48, 6, 74}, {54, 2, 71}, {56, 4, 74}, {60, 4, 79}};
    const std::vector<Tone> ending_b = {{48, 4, 74}, {52, 2, 67}, {54, 2, 71}, {56, 2, 74}, {58, 2, 76}, {60, 4, 74}};
    Envelope lead_env{0.01, 0.2, 0.7, 0.06};
    auto lead = [&](long phrase_start, const std::vector<Tone>& tones) {
        for (const Tone& n : tones) {
            double start = at(phrase_start + n.at);
            double hold = step * (n.len - 0.4);
            play(t, {start, hold, static_cast<double>(n.pitch), Wave::Square, 0.09, lead_env, 2600, 5.0, 0.08});
            play(t, {start, hold, static_cast<double>(n.pitch), Wave::Triangle, 0.10, lead_env, 0, 5.0, 0.08});
        }
    };
    for (long start : {4L * 16, 8L * 16}) {
        lead(start, phrase);
        lead(start, start == 4 * 16 ? ending_a : ending_b);
    }
    normalise(t, 0.8);
    return t;
}

// Runs a filter over a loop as if the loop had been playing for ever: a first pass leaves the
// filter in the state the loop's end puts it in, so the kept second pass flows across the seam.
template <class Filter>
void filter_loop(Track& track, Filter filter) {
    for (double s : track.samples) filter(s);
    for (double& s : track.samples) s = filter(s);
}

// A small four-cylinder engine ticking over, one second that loops; the car raises its pitch with
// the load. The firing pulses come at 48 Hz (1440 rpm; the idle the car plays it at, 0.6, is about
// 860 rpm). Each pulse is a pressure bump that rings the exhaust and the body; the four cylinders
// differ a little in strength and timing and each firing hisses a little, which gives the rough,
// lumpy idle instead of a clean buzz. Every periodic part fits a whole number of times into the
// second (48 firings, 12 engine cycles, 24 turns of the crank, the 2 Hz sway), the noise and the
// ringing tails wrap round, and the filters run as on a loop, so the wrap cannot click.
Track make_engine() {
    constexpr int kFirings = 48;  // a second's worth
    Track t(1.0, true);
    Noise noise(0xE4617Eu);
    // Per cylinder, in firing order: strength and how late it fires (seconds).
    const double strength[4] = {1.0, 0.86, 0.95, 0.8};
    const double late[4] = {0.0, 0.0004, -0.0002, 0.0006};
    // Ringing after each pulse: the exhaust's boom, the body's drone and a higher rattle.
    struct Ring {
        double hz, tau, gain;
    };
    const Ring rings[] = {{118, 0.012, 0.5}, {265, 0.008, 0.45}, {610, 0.005, 0.35}, {1150, 0.0025, 0.15}};
    Track hiss(1.0, true);
    const long length = static_cast<long>(0.1 * kRate);  // long enough for the rings to die away
    for (int k = 0; k < kFirings; ++k) {
        const int cyl = k % 4;
        const double start = static_cast<double>(k) / kFirings + late[cyl];
        const long first = static_cast<long>(std::ceil(start * kRate));
        for (long i = 0; i < length; ++i) {
            const double s = static_cast<double>(first + i) / kRate - start;  // >= 0
            const double bump = (s / 0.0012) * std::exp(1 - s / 0.0012);
            double ring = 0;
            for (const Ring& r : rings) ring += r.gain * std::exp(-s / r.tau) * std::sin(kTwoPi * r.hz * s);
            t.add(first + i, strength[cyl] * (0.8 * bump + ring));
            hiss.add(first + i, strength[cyl] * std::min(s / 0.0005, 1.0) * std::exp(-s / 0.004) * noise.next());
        }
    }
    // The hiss is air, not rumble: keep the band between the rumble and the fizz.
    filter_loop(hiss, HighPass(300));
    filter_loop(hiss, LowPass(2500));
    for (long i = 0; i < static_cast<long>(t.samples.size()); ++i) {
        const double s = static_cast<double>(i) / kRate;
        // The firing rate's tone and the crank's half of it, for body.
        const double hum = 0.2 * std::sin(kTwoPi * kFirings * s) + 0.1 * std::sin(kTwoPi * kFirings / 2.0 * s + 0.7);
        const double sway = 1 + 0.05 * std::sin(kTwoPi * 2 * s);
        auto& out = t.samples[static_cast<std::size_t>(i)];
        out = sway * (out + hum) + hiss.samples[static_cast<std::size_t>(i)];
    }
    // The pulses are one-sided: take out their mean, and round off the top so it hums, not buzzes.
    filter_loop(t, HighPass(20));
    filter_loop(t, LowPass(3000));
    normalise(t, 0.8);
    return t;
}

// ------------------------------------------------------------------ checking

struct Expected {
    const char* name;
    double min_seconds, max_seconds;
    bool loop;
};

constexpr Expected kSounds[] = {
    {"click.wav", 0.02, 0.2, false},
    {"pickup.wav", 0.2, 1.0, false},
    {"win.wav", 1.5, 2.5, false},
    {"fail.wav", 1.0, 2.0, false},
    {"music.wav", 16.0, 30.0, true},
    {"engine.wav", 0.5, 2.0, true},
};
constexpr std::uintmax_t kMaxBytes = 2'500'000;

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
    std::printf("%-11s %u Hz, %s, 16-bit, %.3f s, peak %.2f%s, %zu bytes: %s\n", e.name, rate,
                channels == 1 ? "mono" : "stereo", seconds, peak,
                e.loop ? (", seam step " + std::to_string(seam).substr(0, 6)).c_str() : "", bytes.size(),
                faults.empty() ? "ok" : "FAULTY");
    return faults;
}

int check(const std::filesystem::path& dir) {
    int bad = 0;
    for (const Expected& e : kSounds) {
        for (const auto& f : check_file(dir / e.name, e)) {
            std::fprintf(stderr, "%s: %s\n", (dir / e.name).string().c_str(), f.c_str());
            ++bad;
        }
    }
    return bad ? 1 : 0;
}

int generate(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::pair<const char*, std::function<Track()>> makers[] = {
        {"click.wav", make_click}, {"pickup.wav", make_pickup}, {"win.wav", make_win},
        {"fail.wav", make_fail},   {"music.wav", make_music}, {"engine.wav", make_engine},
    };
    for (const auto& [name, make] : makers) {
        write_wav(dir / name, make());
        std::printf("wrote %s\n", (dir / name).string().c_str());
    }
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

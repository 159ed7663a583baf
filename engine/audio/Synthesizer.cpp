/*
 * Turns a JSON recipe into 16-bit mono samples in two steps. Read checks the recipe and flattens
 * its voices and patterns into a list of timed sounds, each pointing at a tone, and fixes the
 * clip's length in frames. Render then adds the sounds one after another into a float buffer and
 * scales, clamps and converts the total. The split lets a caller know the length at once and
 * render later, while Build does both in one go. The noise generator is seeded from the score and
 * shared by its sounds in order, so the same score renders to the same samples.
 */
#include "engine/audio/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double MAX_FREQUENCY = 20000;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Loudness over a note's life: attack, decay and release are in seconds, sustain is a level from 0
// to 1. Held covers the first three; RenderSound does the release.
struct Envelope {
    double attack = 0.005;
    double decay = 0;
    double sustain = 1;
    double release = 0.02;

    // The level while the note is held, `t` seconds after it began.
    double Held(double t) const {
        // An attack of 0 never gets here, as t is not negative, so there is no division by zero.
        // The same goes for a decay of 0 on the next line.
        if (t < attack) return t / attack;
        // Falls in a straight line from 1 to sustain: with attack 0.1, decay 0.2 and sustain 0.5,
        // the level at 0.2 s is 0.75.
        if (t < attack + decay) return 1 - (1 - sustain) * (t - attack) / decay;
        return sustain;
    }
};

// What the notes of one voice or pattern have in common. The initial values stand for keys the
// recipe leaves out.
struct Tone {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double volume = 1;
    double lowpass = 0;  // cutoff in Hz; 0 is off
    Envelope envelope;
};

// One note to render, with times in seconds from the start of the clip and frequencies in Hz.
struct Sound {
    // An index rather than a pointer, because the list of tones moves in memory as it grows.
    std::size_t tone;  // in the score's tones
    double start;
    double duration;
    double frequency;
    double slideTo;  // 0: no slide
    bool exponential;
};

// Deterministic noise, independent of the standard library's generators.
struct Noise {
    std::uint32_t state;
    double Next() {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, 0 to 16777215, and maps them to the range from -1 up to just
        // below 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Reads recipe members, reporting the first problem and refusing everything after it, so a bad
// file gives exactly one line.
class Reader {
public:
    explicit Reader(LoadContext& ctx) : m_ctx(ctx) {}

    // Returns false so that callers can report and leave in one statement. The single error line
    // depends on callers stopping at the first false.
    bool Fail(std::string_view message) {
        m_ctx.Error(message);
        return false;
    }

    // Refuses keys outside the list, so a misspelt key is reported instead of being silently
    // ignored.
    bool Object(const nlohmann::json& value, std::initializer_list<std::string_view> keys, const char* what) {
        if (!value.is_object()) return Fail(std::string("expected ") + what);
        for (const auto& [key, item] : value.items()) {
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                auto scope = m_ctx.Key(key);
                return Fail("unknown key");
            }
        }
        return true;
    }

    // A missing key counts as success and leaves `out` alone, so callers put the default there
    // first.
    bool Number(const nlohmann::json& object, const char* key, double& out, double min, double max) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        auto scope = m_ctx.Key(key);
        if (!it->is_number()) return Fail("expected a number");
        const double v = it->get<double>();
        // Phrased as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(v >= min && v <= max)) return Fail(fmt::format("expected a number from {} to {}", min, max));
        out = v;
        return true;
    }

    bool ReadWave(const nlohmann::json& object, engine::Wave& out) {
        auto it = object.find("wave");
        if (it == object.end()) return true;
        auto scope = m_ctx.Key("wave");
        static constexpr std::pair<std::string_view, engine::Wave> waves[] = {{"sine", Wave::Sine},
                                                                              {"square", Wave::Square},
                                                                              {"triangle", Wave::Triangle},
                                                                              {"saw", Wave::Saw},
                                                                              {"noise", Wave::Noise}};
        if (it->is_string()) {
            for (const auto& [name, wave] : waves) {
                if (name == it->get_ref<const std::string&>()) {
                    out = wave;
                    return true;
                }
            }
        }
        return Fail("expected one of sine, square, triangle, saw, noise");
    }

    bool ReadTone(const nlohmann::json& object, Tone& tone) {
        if (!ReadWave(object, tone.wave)) return false;
        if (!Number(object, "duty", tone.duty, 0.01, 0.99)) return false;
        if (!Number(object, "volume", tone.volume, 0, 4)) return false;
        if (!Number(object, "lowpass", tone.lowpass, 0, MAX_FREQUENCY)) return false;
        auto it = object.find("envelope");
        if (it == object.end()) return true;
        auto scope = m_ctx.Key("envelope");
        if (!Object(*it, {"attack", "decay", "sustain", "release"}, "an envelope object")) return false;
        Envelope& e = tone.envelope;
        return Number(*it, "attack", e.attack, 0, 10) && Number(*it, "decay", e.decay, 0, 10) &&
               Number(*it, "sustain", e.sustain, 0, 1) && Number(*it, "release", e.release, 0, 10);
    }

    // Takes a note name or a number in Hz. Like Number, it leaves `out` unchanged when the key is
    // missing.
    bool Frequency(const nlohmann::json& object, const char* key, double& out) {
        auto it = object.find(key);
        if (it == object.end()) return true;
        if (it->is_string()) {
            auto scope = m_ctx.Key(key);
            if (!NoteFrequency(it->get_ref<const std::string&>(), out))
                return Fail("expected a note like \"A4\"");
            return true;
        }
        return Number(object, key, out, 1, MAX_FREQUENCY);
    }

    // Reads a capital letter, an optional # or b, and an octave. `out` may already be written when
    // the result is false, so callers must not use it then.
    static bool NoteFrequency(std::string_view note, double& out) {
        static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return false;
        int semitone = SEMITONES[note[0] - 'A'];
        std::size_t i = 1;
        if (note[i] == '#') {
            ++semitone;
            ++i;
        } else if (note[i] == 'b') {
            --semitone;
            ++i;
        }
        const std::string_view octaveText = note.substr(i);
        // Two characters allow octaves such as "10" or "-1" but not "-10", and keep the arithmetic
        // below small.
        if (octaveText.empty() || octaveText.size() > 2) return false;
        int octave = 0;
        bool negative = false;
        std::size_t j = 0;
        if (octaveText[0] == '-') {
            negative = true;
            j = 1;
        }
        if (j >= octaveText.size()) return false;
        for (; j < octaveText.size(); ++j) {
            if (octaveText[j] < '0' || octaveText[j] > '9') return false;
            octave = octave * 10 + (octaveText[j] - '0');
        }
        if (negative) octave = -octave;
        // Numbers semitones as MIDI does. A4 is 12 * 5 + 9 = 69, giving 440 Hz; Bb2 is 12 * 3 + 10
        // = 46, about 116.5 Hz. Cb4 has semitone -1 and lands on 59, the same as B3.
        const int midi = 12 * (octave + 1) + semitone;
        out = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
        // Very high notes are refused here: C10 is about 16744 Hz and passes, G10 is about 25088
        // Hz and does not.
        return out <= MAX_FREQUENCY;
    }

    LoadContext& ctx() { return m_ctx; }

private:
    LoadContext& m_ctx;
};

// Gives one sample from -1 to 1 for a `phase` from 0 up to 1, one full cycle. The caller keeps
// phase in that range and supplies the current noise value.
double Oscillator(Wave wave, double phase, double duty, double noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(TWO_PI * phase);
        case Wave::Square:
            // `duty` is the high share of the cycle: 0.25 is high for the first quarter and low
            // for the rest.
            return phase < duty ? 1.0 : -1.0;
        case Wave::Triangle:
            // Starts at 1, reaches -1 at phase 0.5 and climbs back.
            return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0;
        case Wave::Noise:
            return noise;
    }
    return 0;
}

// Adds one sound on top of what `mix` already holds, so sounds may overlap freely.
void RenderSound(const Sound& sound, const Tone& tone, Noise& noise, std::vector<float>& mix) {
    const Envelope& env = tone.envelope;
    const double rate = AudioClip::SAMPLE_RATE;
    const auto first = static_cast<std::size_t>(std::llround(sound.start * rate));
    const auto count = static_cast<std::size_t>(std::llround((sound.duration + env.release) * rate));
    // The fade starts from the level the note had reached. With attack 0.1 and duration 0.05 that
    // is 0.5, so a short note does not jump to full level as it ends.
    const double releaseFrom = env.Held(sound.duration);
    // Weight of a one-pole low-pass filter. At 1, when the filter is off, `filtered` simply equals
    // the input.
    const double alpha = tone.lowpass > 0 ? 1.0 - std::exp(-TWO_PI * tone.lowpass / rate) : 1.0;
    double phase = 0;
    // Drawn for tonal sounds too, so adding, removing or reordering sounds changes the noise of
    // those after them.
    double held = noise.Next();
    double filtered = 0;
    // Sounds reaching past the clip's end are cut there, which happens when the recipe sets a
    // shorter duration.
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double frequency = sound.frequency;
        if (sound.slideTo > 0 && sound.duration > 0) {
            // Stops at 1, so the pitch stays on slideTo during the release.
            const double u = std::min(1.0, t / sound.duration);
            // Exponential slides cover equal musical intervals in equal times: halfway from 200 to
            // 800 Hz is 400, where the linear slide gives 500.
            frequency = sound.exponential ? sound.frequency * std::pow(sound.slideTo / sound.frequency, u)
                                          : sound.frequency + (sound.slideTo - sound.frequency) * u;
        }
        double level;
        if (t < sound.duration) {
            level = env.Held(t);
        } else {
            level =
                env.release > 0 ? releaseFrom * std::max(0.0, 1.0 - (t - sound.duration) / env.release) : 0;
        }
        double v = Oscillator(tone.wave, phase, tone.duty, held) * level * tone.volume;
        filtered += alpha * (v - filtered);
        mix[first + i] += static_cast<float>(filtered);
        // Phase is accumulated rather than computed from t, so a sliding frequency bends the wave
        // without jumps.
        phase += frequency / rate;
        if (phase >= 1) {
            phase -= std::floor(phase);
            // Noise holds one value per cycle, so its frequency sets how often the value changes,
            // at most once a sample.
            if (tone.wave == Wave::Noise) held = noise.Next();
        }
    }
}

bool ReadVoices(Reader& r, const nlohmann::json& voices, std::vector<Tone>& tones,
                std::vector<Sound>& sounds) {
    if (!voices.is_array()) return r.Fail("expected a list of voices");
    for (std::size_t i = 0; i < voices.size(); ++i) {
        auto scope = r.ctx().Index(i);
        const nlohmann::json& v = voices[i];
        if (!r.Object(v,
                      {"wave", "duty", "frequency", "note", "slideTo", "slideCurve", "start", "duration",
                       "volume", "envelope", "lowpass"},
                      "a voice object"))
            return false;
        Tone& tone = tones.emplace_back();
        // Without further keys a voice is 0.1 s of 440 Hz from the start, with no slide.
        Sound sound{tones.size() - 1, 0, 0.1, 440, 0, true};
        if (!r.ReadTone(v, tone)) return false;
        // Comes after ReadTone, which sets the wave, and before the frequency keys, which may
        // override it.
        if (tone.wave == Wave::Noise) sound.frequency = 8000;
        // "note" is read after "frequency" into the same value, so it wins when both are given.
        if (!r.Frequency(v, "frequency", sound.frequency) || !r.Frequency(v, "note", sound.frequency) ||
            !r.Frequency(v, "slideTo", sound.slideTo) ||
            !r.Number(v, "start", sound.start, 0, Synthesizer::MAX_LENGTH) ||
            !r.Number(v, "duration", sound.duration, 0, Synthesizer::MAX_LENGTH))
            return false;
        if (auto curve = v.find("slideCurve"); curve != v.end()) {
            auto curveScope = r.ctx().Key("slideCurve");
            if (*curve == "linear") {
                sound.exponential = false;
            } else if (*curve != "exponential") {
                return r.Fail("expected linear or exponential");
            }
        }
        sounds.push_back(sound);
    }
    return true;
}

// `end` grows to where the last pattern ends, rests included, so a loop keeps its beat.
bool ReadPatterns(Reader& r, const nlohmann::json& patterns, std::vector<Tone>& tones,
                  std::vector<Sound>& sounds, double& end) {
    if (!patterns.is_array()) return r.Fail("expected a list of patterns");
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        auto scope = r.ctx().Index(i);
        const nlohmann::json& p = patterns[i];
        if (!r.Object(p,
                      {"wave", "duty", "volume", "envelope", "lowpass", "tempo", "start", "gate", "repeat",
                       "notes", "frequency"},
                      "a pattern object"))
            return false;
        // The reference is valid only until the next emplace_back, so it is used within this round
        // alone; the sounds keep toneIndex instead.
        Tone& tone = tones.emplace_back();
        const std::size_t toneIndex = tones.size() - 1;
        if (!r.ReadTone(p, tone)) return false;
        // `hit` is the frequency of an "x" in the notes, taken from the pattern's "frequency" when
        // there is one.
        double tempo = 120, start = 0, gate = 0.9, repeat = 1, hit = tone.wave == Wave::Noise ? 8000 : 440;
        if (!r.Number(p, "tempo", tempo, 20, 400) ||
            !r.Number(p, "start", start, 0, Synthesizer::MAX_LENGTH) || !r.Number(p, "gate", gate, 0.05, 1) ||
            !r.Number(p, "repeat", repeat, 1, 64) || !r.Frequency(p, "frequency", hit))
            return false;
        auto notes = p.find("notes");
        auto notesScope = r.ctx().Key("notes");
        if (notes == p.end() || !notes->is_string())
            return r.Fail("expected a string of notes like \"C4 E4:2 -\"");
        const std::string& text = notes->get_ref<const std::string&>();
        // Seconds per beat: tempo 120 gives 0.5.
        const double beat = 60.0 / tempo;
        double t = start;
        // A fractional repeat is cut down, so 2.7 plays twice.
        for (int round = 0; round < static_cast<int>(repeat); ++round) {
            std::size_t pos = 0;
            while (pos < text.size()) {
                if (text[pos] == ' ') {
                    ++pos;
                    continue;
                }
                // For the last token find returns npos, which the minimum turns into the end of
                // the text.
                const std::size_t end = std::min(text.find(' ', pos), text.size());
                const std::string_view token = std::string_view(text).substr(pos, end - pos);
                pos = end;
                const std::size_t colon = token.find(':');
                const std::string_view name = token.substr(0, colon);
                double beats = 1;
                if (colon != std::string_view::npos) {
                    // strtod needs a terminated string, which a view into the text does not
                    // provide.
                    const std::string count(token.substr(colon + 1));
                    char* parsedEnd = nullptr;
                    beats = std::strtod(count.c_str(), &parsedEnd);
                    // The end pointer catches trailing characters, as in "2q". strtod also accepts
                    // "inf" and "nan", and the range test refuses both.
                    if (count.empty() || *parsedEnd != '\0' || !(beats > 0 && beats <= 64)) {
                        return r.Fail("bad note length in \"" + std::string(token) + "\"");
                    }
                }
                double frequency = hit;
                if (name != "-" && name != "x" && !Reader::NoteFrequency(name, frequency)) {
                    return r.Fail("bad note \"" + std::string(token) +
                                  "\" (expected like C4, F#3, Bb2, x or -)");
                }
                // The gate shortens the sound but not the step. At tempo 120 and gate 0.9, "E4:2"
                // sounds for 0.9 s and the next note comes after 1 s. A "-" moves the time on
                // without a sound.
                if (name != "-") sounds.push_back({toneIndex, t, beats * beat * gate, frequency, 0, true});
                t += beats * beat;
            }
        }
        if (t > Synthesizer::MAX_LENGTH) return r.Fail("the pattern runs past 60 seconds");
        end = std::max(end, t);
    }
    return true;
}

}  // namespace

// The checked result of Read, holding all that Render needs, so the JSON is not used again.
struct Synthesizer::Score::Data {
    std::vector<Tone> tones;
    std::vector<Sound> sounds;
    double volume = 1;
    std::uint32_t seed = 1;
    std::size_t frames = 0;
};

// Data is complete only from here on, so the members that may have to destroy one are defined
// after it.
Synthesizer::Score::Score() = default;
Synthesizer::Score::~Score() = default;
Synthesizer::Score::Score(Score&&) noexcept = default;
Synthesizer::Score& Synthesizer::Score::operator=(Score&&) noexcept = default;

std::size_t Synthesizer::Score::frames() const {
    return m_data ? m_data->frames : 0;
}

// `out` is assigned only at the very end, so a failed read leaves the caller's score as it was.
bool Synthesizer::Read(const nlohmann::json& recipe, LoadContext& ctx, Score& out) {
    Reader r(ctx);
    if (!r.Object(recipe, {"volume", "seed", "duration", "voices", "patterns"}, "a recipe object"))
        return false;
    double volume = 1, seed = 1, duration = 0;
    // The upper limit is the largest 32-bit value, so the cast to uint32_t below cannot overflow;
    // it drops a fraction.
    if (!r.Number(recipe, "volume", volume, 0, 4) || !r.Number(recipe, "seed", seed, 0, 4294967295.0) ||
        !r.Number(recipe, "duration", duration, 0, MAX_LENGTH))
        return false;
    auto voices = recipe.find("voices");
    auto patterns = recipe.find("patterns");
    if (voices == recipe.end() && patterns == recipe.end())
        return r.Fail("a recipe needs \"voices\" or \"patterns\"");

    auto score = std::make_unique<Score::Data>();
    double end = 0;
    if (voices != recipe.end()) {
        auto scope = ctx.Key("voices");
        if (!ReadVoices(r, *voices, score->tones, score->sounds)) return false;
    }
    if (patterns != recipe.end()) {
        auto scope = ctx.Key("patterns");
        if (!ReadPatterns(r, *patterns, score->tones, score->sounds, end)) return false;
    }

    // Release tails count towards the length, so the last note can fade out. `end` already holds
    // the patterns' rests.
    for (const Sound& s : score->sounds)
        end = std::max(end, s.start + s.duration + score->tones[s.tone].envelope.release);
    // A given duration replaces the measured length both ways: a shorter one cuts sounds off, a
    // longer one adds silence.
    if (duration > 0) end = duration;
    // Needed although starts and durations are limited one by one: a voice from 50 s lasting 20 s
    // passes those checks and ends past 60.
    if (end > MAX_LENGTH) return r.Fail("the sound runs past 60 seconds");
    // Reached, for example, with an empty list of voices and no patterns.
    if (end <= 0) return r.Fail("the sound is empty");
    score->volume = volume;
    score->seed = static_cast<std::uint32_t>(seed);
    score->frames = static_cast<std::size_t>(std::llround(end * AudioClip::SAMPLE_RATE));
    out.m_data = std::move(score);
    return true;
}

// `stop` may be null. When it is set during rendering, `out` is left empty rather than half
// filled.
void Synthesizer::Render(const Score& score, std::vector<std::int16_t>& out, const std::atomic<bool>* stop) {
    out.clear();
    if (!score.m_data) return;
    const Score::Data& data = *score.m_data;
    // Single precision is far finer than the 16-bit result, and halves what a long track holds.
    std::vector<float> mix(data.frames, 0.0f);
    Noise noise{data.seed};
    for (const Sound& s : data.sounds) {
        // Checked between sounds, so a long one is finished first. Relaxed order is enough because
        // the flag guards no other data.
        if (stop && stop->load(std::memory_order_relaxed)) return;
        RenderSound(s, data.tones[s.tone], noise, mix);
    }
    out.resize(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Clamped after summing, so loud overlaps flatten instead of wrapping round: two sounds at
        // 0.8 add up to 1.6 and become 32767.
        const double v = std::clamp(static_cast<double>(mix[i]) * data.volume, -1.0, 1.0);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
}

// Reads and renders on the calling thread; on a false result `out` is untouched.
bool Synthesizer::Build(const nlohmann::json& recipe, LoadContext& ctx, AudioClip& out) {
    Score score;
    if (!Read(recipe, ctx, score)) return false;
    Render(score, out.samples);
    out.frames = score.frames();
    return true;
}

}  // namespace engine

/*
 * Turns an Ease value and a time fraction into an eased fraction, and converts between Ease values
 * and their names. Evaluate settles both ends itself and leaves what lies between to Curve, which
 * hands it to the tweeny library. The name functions use NAMES with the enum value as index, so
 * the table and the enum must keep the same order.
 */
#include "engine/tween/Ease.h"

#include <tweeny/easing.h>

#include <array>
#include <cctype>

namespace engine {
namespace {

using tweeny::easing;

// The same order as the enum.
constexpr std::array<std::string_view, 31> NAMES = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};
// Catches a missing or extra name when compiling, but not two names in the wrong order.
static_assert(NAMES.size() == static_cast<std::size_t>(Ease::InOutBounce) + 1);

// Each curve runs from 0 to 1, so the result is the share of the way covered, which a caller can
// scale to its own range.
float Curve(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return easing::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return easing::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return easing::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return easing::sinusoidalInOut.run(t, 0.0f, 1.0f);
        // At t = 0.5 InQuad gives 0.25 and OutQuad gives 0.75: In curves start slowly, Out curves
        // end slowly, and InOut curves do both.
        case Ease::InQuad:
            return easing::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return easing::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return easing::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return easing::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return easing::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return easing::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return easing::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return easing::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return easing::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint:
            return easing::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint:
            return easing::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint:
            return easing::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return easing::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return easing::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return easing::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc:
            return easing::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc:
            return easing::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc:
            return easing::circularInOut.run(t, 0.0f, 1.0f);
        // The Back and Elastic curves leave the range 0 to 1 on the way, so callers must not count
        // on a clamped result.
        case Ease::InBack:
            return easing::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return easing::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return easing::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return easing::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return easing::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutElastic:
            return easing::elasticInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce:
            return easing::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return easing::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return easing::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // Reached only by a value outside the enum, which then behaves as linear. With no default
    // label, compilers can warn when a new Ease has no case.
    return t;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range below, and mean that a mere prefix does not match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The test is written as a negation so that NaN, which fails every comparison, also gives 0.
float Evaluate(Ease ease, float t) {
    // The exponential curves stop 2^-10 short of their ends; a tween must land exactly.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i) {
        // The position in the table is the enum value: "outquad" matches entry 5, Ease::OutQuad.
        if (SameIgnoringCase(NAMES[i], name)) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    const auto index = static_cast<std::size_t>(ease);
    // A negative value turns into a huge index, so one test covers both ends. The view points at a
    // string literal and stays valid for the whole run.
    return index < NAMES.size() ? NAMES[index] : std::string_view{};
}

}  // namespace engine

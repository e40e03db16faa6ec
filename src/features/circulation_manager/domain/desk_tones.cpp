#include "features/circulation_manager/domain/desk_tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shelvora::desk_tones {
namespace {

constexpr double kToneAmplitude = 0.35 * 32767.0;
constexpr double kToneFadeSeconds = 0.005;

// Appends one sine note of `seconds`, faded in and out, then `silence` seconds of silence.
void appendToneNote(std::vector<std::int16_t>& out, int sampleRate, double frequency, double seconds, double silence) {
    const int count = static_cast<int>(seconds * sampleRate);
    const int fade = std::max(1, static_cast<int>(kToneFadeSeconds * sampleRate));
    for (int i = 0; i < count; ++i) {
        const double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(count - 1 - i) / fade});
        const double value = std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
        out.push_back(static_cast<std::int16_t>(std::lround(kToneAmplitude * std::max(0.0, envelope) * value)));
    }
    out.insert(out.end(), static_cast<std::size_t>(silence * sampleRate), 0);
}

}  // namespace

std::vector<std::int16_t> samples(Tone tone, int sampleRate) {
    std::vector<std::int16_t> out;
    if (sampleRate <= 0) return out;
    if (tone == Tone::Click) {
        appendToneNote(out, sampleRate, 1760.0, 0.035, 0.0);
    } else {
        appendToneNote(out, sampleRate, 523.0, 0.12, 0.06);
        appendToneNote(out, sampleRate, 392.0, 0.16, 0.0);
    }
    return out;
}

}  // namespace shelvora::desk_tones

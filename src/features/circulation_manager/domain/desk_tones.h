#pragma once

#include <cstdint>
#include <vector>

namespace shelvora::desk_tones {

// The desk's own two tones as 16-bit mono samples: a short high click for an accepted scan and
// two lower beeps for a refused one. Each note fades in and out so the speaker does not pop.
enum class Tone { Click, Alert };

constexpr int kSampleRate = 22050;

std::vector<std::int16_t> samples(Tone tone, int sampleRate = kSampleRate);

}  // namespace shelvora::desk_tones

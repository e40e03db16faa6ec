#include "features/circulation_manager/domain/desk_tones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace shelvora {
namespace SHELVORA_UNIT_ID {

TEST(DeskTonesTest, TheClickIsShortTheAlertLongerAndBothFadeInAndOut) {
    using desk_tones::Tone;
    const auto click = desk_tones::samples(Tone::Click, 22050);
    const auto alert = desk_tones::samples(Tone::Alert, 22050);
    EXPECT_EQ(click.size(), 771u);  // 35 ms
    EXPECT_EQ(alert.size(), 2646u + 1323u + 3528u);  // 120 ms, 60 ms of silence, 160 ms
    for (const auto& tone : {click, alert}) {
        const auto loudest = std::max_element(tone.begin(), tone.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(*loudest), 10000);
        EXPECT_LE(std::abs(*loudest), 11469);  // never louder than about a third of full scale
        EXPECT_LT(std::abs(tone.front()), 50);
        EXPECT_LT(std::abs(tone.back()), 50);
    }
    // The gap between the alert's two beeps is silent.
    EXPECT_TRUE(std::all_of(alert.begin() + 2646, alert.begin() + 2646 + 1323, [](auto s) { return s == 0; }));
    EXPECT_TRUE(desk_tones::samples(Tone::Click, 0).empty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "features/circulation_manager/presentation/desk_sounds.h"

#include <gtest/gtest.h>

#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {

// Scans arrive faster than a tone lasts: each sound cuts the last, with or without an audio
// output on the machine.
TEST(SystemDeskSoundsTest, QuickSoundsInARowPlayWithOrWithoutAnOutput) {
    SystemDeskSounds sounds;
    for (int i = 0; i < 3; ++i) {
        sounds.click();
        sounds.alert();
    }
    testing::processEventsFor(50);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

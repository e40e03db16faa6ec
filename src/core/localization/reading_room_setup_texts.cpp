#include "core/localization/reading_room_setup_texts.h"

namespace shelvora {

const ReadingRoomSetupTexts& readingRoomSetupTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return readingRoomSetupTextsEnglish();
        case AppLanguage::Bengali: return readingRoomSetupTextsBengali();
        default: return readingRoomSetupTextsArabic();
    }
}

}  // namespace shelvora

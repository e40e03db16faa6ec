#include "core/localization/reading_room_in_house_texts.h"

namespace shelvora {

const ReadingRoomInHouseTexts& readingRoomInHouseTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return readingRoomInHouseTextsEnglish();
        case AppLanguage::Bengali: return readingRoomInHouseTextsBengali();
        default: return readingRoomInHouseTextsArabic();
    }
}

}  // namespace shelvora

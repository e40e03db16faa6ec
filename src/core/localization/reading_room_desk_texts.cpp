#include "core/localization/reading_room_desk_texts.h"

namespace shelvora {

const ReadingRoomDeskTexts& readingRoomDeskTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return readingRoomDeskTextsEnglish();
        case AppLanguage::Bengali: return readingRoomDeskTextsBengali();
        default: return readingRoomDeskTextsArabic();
    }
}

}  // namespace shelvora

#include "core/localization/reading_room_booking_texts.h"

namespace shelvora {

const ReadingRoomBookingTexts& readingRoomBookingTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return readingRoomBookingTextsEnglish();
        case AppLanguage::Bengali: return readingRoomBookingTextsBengali();
        default: return readingRoomBookingTextsArabic();
    }
}

}  // namespace shelvora

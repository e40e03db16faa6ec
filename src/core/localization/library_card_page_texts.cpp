#include "core/localization/library_card_page_texts.h"

namespace shelvora {

const LibraryCardPageTexts& libraryCardPageTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return libraryCardPageTextsEnglish();
        case AppLanguage::Bengali: return libraryCardPageTextsBengali();
        default: return libraryCardPageTextsArabic();
    }
}

}  // namespace shelvora

#include "core/localization/library_card_setup_texts.h"

namespace shelvora {

const LibraryCardSetupTexts& libraryCardSetupTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return libraryCardSetupTextsEnglish();
        case AppLanguage::Bengali: return libraryCardSetupTextsBengali();
        default: return libraryCardSetupTextsArabic();
    }
}

}  // namespace shelvora

#include "core/localization/library_card_texts.h"

namespace shelvora {

const LibraryCardTexts& libraryCardTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return libraryCardTextsEnglish();
        case AppLanguage::Bengali: return libraryCardTextsBengali();
        default: return libraryCardTextsArabic();
    }
}

std::string libraryCardBarcodeTooNarrow(const LibraryCardTexts& texts, int minWidth) {
    const std::string_view text = texts.barcodeTooNarrow;
    constexpr std::string_view kPlaceholder = "{width}";
    const std::size_t at = text.find(kPlaceholder);
    if (at == std::string_view::npos) return std::string(text);
    std::string filled(text.substr(0, at));
    filled += std::to_string(minWidth);
    filled += text.substr(at + kPlaceholder.size());
    return filled;
}

}  // namespace shelvora

#include "core/domain/library_cards/card_scan_safety.h"

#include <algorithm>

#include "core/localization/library_card_texts.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {

std::string normalizedCodeData(std::string_view text) {
    std::string trimmed = trim(text);
    return trimmed.empty() ? std::string("*") : trimmed;
}

std::string normalizedBarcodeData(std::string_view text) {
    std::string data = normalizedCodeData(text);
    const bool printable = std::all_of(data.begin(), data.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7E;
    });
    return printable ? data : std::string("*");
}

BarcodeSafety barcodeSafetyForElement(std::string_view data, const CardElement& element) {
    const std::size_t length = normalizedBarcodeData(data).size();
    const int minHeight = kBarcodeMinBarHeight + (element.showText ? kBarcodeShownTextHeight : 0);
    BarcodeSafety safety;
    safety.tooShort = element.height < minHeight;
    safety.minWidth = kBarcodeWidthStep * (length > 3 ? static_cast<int>(length / 2) : 1);
    safety.tooNarrow = element.width < safety.minWidth;
    return safety;
}

std::string barcodeSafetyMessage(AppLanguage language, const BarcodeSafety& safety) {
    const LibraryCardTexts& texts = libraryCardTexts(language);
    if (safety.tooShort) return std::string(texts.barcodeTooShort);
    if (safety.tooNarrow) return libraryCardBarcodeTooNarrow(texts, safety.minWidth);
    return {};
}

std::vector<std::string> barcodeSafetyMessagesForTemplate(AppLanguage language, const PreviewSample& sample,
                                                          const CardTemplate& cardTemplate) {
    std::vector<std::string> messages;
    const auto check = [&](const CardElements& elements) {
        for (const auto& element : *elements) {
            if (element.type != "barcode") continue;
            const std::string data = resolvePreviewBinding(element.value, sample);
            std::string message = barcodeSafetyMessage(language, barcodeSafetyForElement(data, element));
            if (message.empty() || std::find(messages.begin(), messages.end(), message) != messages.end()) continue;
            messages.push_back(std::move(message));
        }
    };
    check(cardTemplate.elements);
    if (cardTemplate.hasBack) check(cardTemplate.backElements);
    return messages;
}

}  // namespace shelvora::library_cards

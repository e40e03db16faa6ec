#include "core/domain/library_cards/card_element_labels.h"

#include <algorithm>
#include <cmath>

#include "core/localization/library_card_texts.h"
#include "core/utils/text.h"
#include "core/domain/library_cards/card_binding.h"

namespace shelvora::library_cards {

std::string elementTypeLabel(AppLanguage language, std::string_view type) {
    const LibraryCardTexts& texts = libraryCardTexts(language);
    switch (elementIcon(type)) {
        case CardElementIcon::DataField: return std::string(texts.elementDataField);
        case CardElementIcon::MemberPhoto: return std::string(texts.elementMemberPhoto);
        case CardElementIcon::OrganizationLogo: return std::string(texts.elementOrganizationLogo);
        case CardElementIcon::QrCode: return std::string(texts.elementQrCode);
        case CardElementIcon::Barcode: return std::string(texts.elementBarcode);
        case CardElementIcon::Shape: return std::string(texts.elementShape);
        case CardElementIcon::StaticImage: return std::string(texts.elementStaticImage);
        case CardElementIcon::Text: break;
    }
    return std::string(texts.elementText);
}

std::string elementObjectLabel(AppLanguage language, const CardElement& element) {
    if (element.type == "text" && !isBlank(element.value)) return trim(element.value);
    if (element.type == "data_field") {
        return elementTypeLabel(language, element.type) + ": " + bindingKey(std::string_view(element.value));
    }
    return elementTypeLabel(language, element.type);
}

CardElementIcon elementIcon(std::string_view type) {
    if (type == "data_field") return CardElementIcon::DataField;
    if (type == "member_photo") return CardElementIcon::MemberPhoto;
    if (type == "organization_logo") return CardElementIcon::OrganizationLogo;
    if (type == "qr_code") return CardElementIcon::QrCode;
    if (type == "barcode") return CardElementIcon::Barcode;
    if (type == "shape") return CardElementIcon::Shape;
    if (type == "static_image") return CardElementIcon::StaticImage;
    return CardElementIcon::Text;
}

int fontWeightFromInt(int weight) {
    const long long step = std::llround(static_cast<double>(weight) / 100.0);
    return static_cast<int>(std::clamp(step, 1LL, 9LL)) * 100;
}

CardPadding scaledPadding(const CardPadding& padding, double scale) {
    CardPadding scaled = parsePaddingList(padding);
    for (double& part : scaled) part *= scale;
    return scaled;
}

}  // namespace shelvora::library_cards

#include "core/domain/library_cards/card_template.h"

#include "core/domain/library_cards/card_binding.h"

namespace shelvora::library_cards {

CardElements makeCardElements(std::vector<CardElement> elements) {
    return std::make_shared<const std::vector<CardElement>>(std::move(elements));
}

CardTemplate CardTemplate::copyWith(const Changes& c) const {
    CardTemplate copy = *this;
    if (c.name) copy.name = *c.name;
    if (c.backgroundColor) copy.backgroundColor = *c.backgroundColor;
    if (c.backBackgroundColor) copy.backBackgroundColor = *c.backBackgroundColor;
    if (c.description) copy.description = *c.description;
    if (c.cardWidthCm) copy.cardWidthCm = *c.cardWidthCm;
    if (c.cardHeightCm) copy.cardHeightCm = *c.cardHeightCm;
    if (c.cardUnit) copy.cardUnit = *c.cardUnit;
    if (c.roundedCorners) copy.roundedCorners = *c.roundedCorners;
    if (c.cornerRadiusCm) copy.cornerRadiusCm = *c.cornerRadiusCm;
    if (c.safeMargin) copy.safeMargin = *c.safeMargin;
    if (c.hasBack) copy.hasBack = *c.hasBack;
    if (c.elements && *c.elements) copy.elements = *c.elements;
    if (c.backElements && *c.backElements) copy.backElements = *c.backElements;
    if (c.isSelectedDefault) copy.isSelectedDefault = *c.isSelectedDefault;
    return copy;
}

CardTemplate CardTemplate::copyWithElementsForSide(PreviewSide side, CardElements list) const {
    return side == PreviewSide::Back ? copyWith({.backElements = std::move(list)})
                                     : copyWith({.elements = std::move(list)});
}

CardTemplate CardTemplate::copyWithBackgroundForSide(PreviewSide side, CardColor color) const {
    return side == PreviewSide::Back ? copyWith({.backBackgroundColor = color}) : copyWith({.backgroundColor = color});
}

CardTemplate CardTemplate::userDefined(std::string id, std::string name) {
    CardTemplate blank;
    blank.id = std::move(id);
    blank.name = std::move(name);
    blank.sizeLabel = "CR80 - 300 DPI";
    blank.previewFields = baseBindingKeys();
    return blank;
}

CardTemplate CardTemplate::copyAsUserDefined(std::string newId, std::string newName) const {
    CardTemplate copy = *this;
    copy.id = std::move(newId);
    copy.name = std::move(newName);
    copy.isProtected = false;
    copy.status = "active";
    copy.isPersisted = false;
    copy.isSelectedDefault = false;
    return copy;
}

double CardTemplate::designHeight() const {
    const double aspect = cardWidthCm > 0 && cardHeightCm > 0 ? cardWidthCm / cardHeightCm : kCardFallbackAspect;
    return kCardDesignWidth / aspect;
}

bool CardTemplate::operator==(const CardTemplate& other) const {
    const auto sameList = [](const CardElements& a, const CardElements& b) {
        return a == b || (a && b && *a == *b);
    };
    return id == other.id && name == other.name && isProtected == other.isProtected &&
           sizeLabel == other.sizeLabel && accentColor == other.accentColor &&
           backgroundColor == other.backgroundColor && backBackgroundColor == other.backBackgroundColor &&
           status == other.status && isPersisted == other.isPersisted &&
           isSelectedDefault == other.isSelectedDefault && description == other.description &&
           cardWidthCm == other.cardWidthCm && cardHeightCm == other.cardHeightCm && cardUnit == other.cardUnit &&
           roundedCorners == other.roundedCorners && cornerRadiusCm == other.cornerRadiusCm &&
           safeMargin == other.safeMargin && hasBack == other.hasBack && previewFields == other.previewFields &&
           sameList(elements, other.elements) && sameList(backElements, other.backElements);
}

}  // namespace shelvora::library_cards

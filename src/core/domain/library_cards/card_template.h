#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/utils/clock.h"
#include "core/domain/library_cards/card_element.h"

namespace shelvora::library_cards {

// An element list shared between template copies; a changed list is a new list.
using CardElements = std::shared_ptr<const std::vector<CardElement>>;
CardElements makeCardElements(std::vector<CardElement> elements = {});

enum class PreviewSide { Front, Back };

// A library card template: card size and corners in centimetres, a front and an optional back,
// each with a background and an ordered element list (the first lies lowest). An immutable value:
// changes go through the copy operations.
struct CardTemplate {
    std::string id;
    std::string name;
    bool isProtected = false;
    std::string sizeLabel;
    CardColor accentColor = 0xFF14B8A6u;
    CardColor backgroundColor = 0xFFDFF3F2u;
    CardColor backBackgroundColor = kCardWhite;
    std::string status = "active";
    bool isPersisted = false;
    bool isSelectedDefault = false;
    std::string description;
    double cardWidthCm = 8.56;
    double cardHeightCm = 5.4;
    std::string cardUnit = "cm";
    bool roundedCorners = true;
    double cornerRadiusCm = 0.2;
    double safeMargin = 0.2;
    bool hasBack = true;
    // The binding keys the template uses, for picking preview sample values.
    std::vector<std::string> previewFields;
    CardElements elements = makeCardElements();
    CardElements backElements = makeCardElements();

    // Only the values given change; id, protection, size label, accent, status, persistence and
    // preview fields are always carried over.
    struct Changes {
        std::optional<std::string> name{};
        std::optional<CardColor> backgroundColor{};
        std::optional<CardColor> backBackgroundColor{};
        std::optional<std::string> description{};
        std::optional<double> cardWidthCm{};
        std::optional<double> cardHeightCm{};
        std::optional<std::string> cardUnit{};
        std::optional<bool> roundedCorners{};
        std::optional<double> cornerRadiusCm{};
        std::optional<double> safeMargin{};
        std::optional<bool> hasBack{};
        std::optional<CardElements> elements{};
        std::optional<CardElements> backElements{};
        std::optional<bool> isSelectedDefault{};
    };
    CardTemplate copyWith(const Changes& changes) const;
    CardTemplate copyWithElementsForSide(PreviewSide side, CardElements list) const;
    CardTemplate copyWithBackgroundForSide(PreviewSide side, CardColor color) const;

    // A blank CR80 template the organization owns, with no elements on either side.
    static CardTemplate userDefined(std::string id, std::string name);
    // A copy the organization owns: new id and name, not protected, persisted or default, active.
    CardTemplate copyAsUserDefined(std::string id, std::string name) const;

    // The card height in design pixels (400 x height / width, the fallback aspect when a
    // dimension is not positive).
    double designHeight() const;
    bool isPortrait() const { return cardWidthCm < cardHeightCm; }

    // The stored record (card_template_record.cpp). toMap throws FormatError for a card width of
    // 0; fromMap throws FormatError for a record of the wrong shape and nothing else.
    Json toMap() const;
    // `clock` names elements stored without an id.
    static CardTemplate fromMap(const Json& record, const Clock& clock = systemClockInstance());

    bool operator==(const CardTemplate& other) const;
};

}  // namespace shelvora::library_cards

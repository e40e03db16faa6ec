#include "core/domain/library_cards/card_print_enums.h"

#include <array>
#include <string>

#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 10> kCardPageSizeWords = {"A3",     "A4",    "A5",        "A6",      "B5",
                                                                 "Letter", "Legal", "Executive", "Tabloid", "Custom"};
constexpr std::array<std::string_view, 4> kCardStartPositionWords = {"top_left", "top_right", "bottom_left",
                                                                     "bottom_right"};

// The lower-cased text form of a stored value; null, lists and objects read as no word.
std::string cardStoredWordOf(const Json& value) {
    if (value.is_string()) return toLowerAscii(value.get_ref<const std::string&>());
    if (value.is_number() || value.is_boolean()) return value.dump();
    return {};
}

template <typename Enum, std::size_t N>
Enum cardEnumFromWords(const Json& value, const std::array<std::string_view, N>& words, Enum fallback) {
    const std::string word = cardStoredWordOf(value);
    for (std::size_t index = 0; index < N; ++index) {
        if (toLowerAscii(words[index]) == word) return static_cast<Enum>(index);
    }
    return fallback;
}

}  // namespace

std::string_view storedWord(CardPrintMediaType value) {
    return value == CardPrintMediaType::Continuous ? "continuous" : "finite";
}
std::string_view storedWord(CardPrintPageSize value) { return kCardPageSizeWords[static_cast<std::size_t>(value)]; }
std::string_view storedWord(CardPrintOrientation value) {
    return value == CardPrintOrientation::Landscape ? "landscape" : "portrait";
}
std::string_view storedWord(CardMeasurementUnit value) {
    switch (value) {
        case CardMeasurementUnit::Cm:
            return "cm";
        case CardMeasurementUnit::Inch:
            return "inch";
        case CardMeasurementUnit::Mm:
            break;
    }
    return "mm";
}
std::string_view storedWord(CardStartPosition value) {
    return kCardStartPositionWords[static_cast<std::size_t>(value)];
}
std::string_view storedWord(CardDuplexMode value) {
    return value == CardDuplexMode::DoubleSided ? "double_sided" : "single_sided";
}
std::string_view storedWord(CardFlipDirection value) {
    return value == CardFlipDirection::Vertical ? "vertical" : "horizontal";
}

CardPrintMediaType mediaTypeFromStorage(const Json& value) {
    return cardStoredWordOf(value) == "continuous" ? CardPrintMediaType::Continuous : CardPrintMediaType::Finite;
}
CardPrintPageSize printPageSizeFromStorage(const Json& value) {
    // A3 heads the list, but an unknown word stands for the default A4.
    return cardEnumFromWords(value, kCardPageSizeWords, CardPrintPageSize::A4);
}
CardPrintOrientation orientationFromStorage(const Json& value) {
    return cardStoredWordOf(value) == "landscape" ? CardPrintOrientation::Landscape : CardPrintOrientation::Portrait;
}
CardMeasurementUnit measurementUnitFromStorage(const Json& value) {
    const std::string word = cardStoredWordOf(value);
    if (word == "cm") return CardMeasurementUnit::Cm;
    if (word == "in" || word == "inch") return CardMeasurementUnit::Inch;
    return CardMeasurementUnit::Mm;
}
CardStartPosition startPositionFromStorage(const Json& value) {
    return cardEnumFromWords(value, kCardStartPositionWords, CardStartPosition::TopLeft);
}
CardDuplexMode duplexModeFromStorage(const Json& value) {
    return cardStoredWordOf(value) == "double_sided" ? CardDuplexMode::DoubleSided : CardDuplexMode::SingleSided;
}
CardFlipDirection flipDirectionFromStorage(const Json& value) {
    return cardStoredWordOf(value) == "vertical" ? CardFlipDirection::Vertical : CardFlipDirection::Horizontal;
}

}  // namespace shelvora::library_cards

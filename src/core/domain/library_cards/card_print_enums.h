#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

// The choices of a card print layout and printer profile, with the words stored in settings maps,
// files and the preset catalogue. Reading lower-cases the value's text form and falls back to the
// first value of each list for any other word, a missing value included.
namespace shelvora::library_cards {

enum class CardPrintMediaType { Finite, Continuous };
enum class CardPrintPageSize { A3, A4, A5, A6, B5, Letter, Legal, Executive, Tabloid, Custom };
enum class CardPrintOrientation { Portrait, Landscape };
enum class CardMeasurementUnit { Mm, Cm, Inch };
enum class CardStartPosition { TopLeft, TopRight, BottomLeft, BottomRight };
enum class CardDuplexMode { SingleSided, DoubleSided };
enum class CardFlipDirection { Horizontal, Vertical };

std::string_view storedWord(CardPrintMediaType value);
std::string_view storedWord(CardPrintPageSize value);
std::string_view storedWord(CardPrintOrientation value);
std::string_view storedWord(CardMeasurementUnit value);
std::string_view storedWord(CardStartPosition value);
std::string_view storedWord(CardDuplexMode value);
std::string_view storedWord(CardFlipDirection value);

CardPrintMediaType mediaTypeFromStorage(const nlohmann::ordered_json& value);
// Any letter case: "a4", "A4" and "Letter" all read; anything else is A4.
CardPrintPageSize printPageSizeFromStorage(const nlohmann::ordered_json& value);
CardPrintOrientation orientationFromStorage(const nlohmann::ordered_json& value);
// "in" and "inch" both read as inch.
CardMeasurementUnit measurementUnitFromStorage(const nlohmann::ordered_json& value);
CardStartPosition startPositionFromStorage(const nlohmann::ordered_json& value);
CardDuplexMode duplexModeFromStorage(const nlohmann::ordered_json& value);
CardFlipDirection flipDirectionFromStorage(const nlohmann::ordered_json& value);

}  // namespace shelvora::library_cards

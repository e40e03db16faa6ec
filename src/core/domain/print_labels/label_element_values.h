#pragma once

#include <optional>
#include <string>

#include "core/domain/print_labels/label_value_readers.h"

// The values a label element is drawn with: the row value its binding names, colours, opacity,
// alignment, image fit and numbers.
namespace shelvora::print_labels {

// The row value the binding names (aliases such as "accessionNumber" included, compared exactly);
// "-" when it is absent, null or blank.
std::string boundLabelValue(const Json& row, const std::string& binding);
// The row's text under `key` untrimmed, or "-" when it is absent or blank.
std::string labelRowText(const Json& row, const std::string& key);
// "barcode_value", else "accession_number", else "-".
std::string labelBarcodeValue(const Json& row);

struct LabelColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    friend bool operator==(const LabelColor&, const LabelColor&) = default;
};
inline constexpr LabelColor kLabelBlack{0, 0, 0};
inline constexpr LabelColor kLabelWhite{1, 1, 1};
// "#RRGGBB" or "RRGGBB" (either case, blanks around); anything else gives the fallback.
LabelColor labelColorFromHex(const Json& value, LabelColor fallback);
// Nothing for empty text; an unreadable colour is white.
std::optional<LabelColor> nullableLabelColor(const Json& value);

// `opacity` (default 1) clamped to 0.05 ... 1.
double labelElementOpacity(const Json& element);
double labelElementNum(const Json& element, const char* key, double fallback);

enum class LabelTextAlign { Left, Center, Right };
enum class LabelImageFit { Contain, Cover, Fill };
LabelTextAlign labelTextAlign(const Json& value);
LabelImageFit labelImageFit(const Json& value);

}  // namespace shelvora::print_labels

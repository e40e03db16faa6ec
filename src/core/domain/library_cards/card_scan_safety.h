#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

// Whether a Code 128 barcode on a card stays readable: bars at least 25 design pixels high (35
// with the value printed under them) and 14 design pixels of width for every two characters. The
// test only warns; it never blocks a design or a print.
namespace shelvora::library_cards {

inline constexpr int kBarcodeMinBarHeight = 25;
inline constexpr int kBarcodeShownTextHeight = 10;
inline constexpr int kBarcodeWidthStep = 14;

struct BarcodeSafety {
    int minWidth = kBarcodeWidthStep;
    bool tooNarrow = false;
    bool tooShort = false;
    bool operator==(const BarcodeSafety&) const = default;
};

// The trimmed text, or "*" when that is empty (also what a QR code encodes).
std::string normalizedCodeData(std::string_view text);
// normalizedCodeData when it is printable ASCII only, else "*": what the Code 128 encodes.
std::string normalizedBarcodeData(std::string_view text);

BarcodeSafety barcodeSafetyForElement(std::string_view data, const CardElement& element);
// The warning of one result (the height warning wins); empty when there is nothing to warn about.
std::string barcodeSafetyMessage(AppLanguage language, const BarcodeSafety& safety);
// The distinct warnings of the barcodes of the front and, with a back, the back, their bindings
// filled from the sample, in the order first found.
std::vector<std::string> barcodeSafetyMessagesForTemplate(AppLanguage language, const PreviewSample& sample,
                                                          const CardTemplate& cardTemplate);

}  // namespace shelvora::library_cards

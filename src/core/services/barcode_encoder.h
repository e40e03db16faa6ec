#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace shelvora {

// One dark rectangle of a symbol, in modules from the symbol's top-left corner.
struct BarcodeModuleRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A symbol as dark rectangles, without text and without a quiet zone. A Code 128 symbol is one
// module row high (its bars span it); a QR symbol is `columns` x `rows` square modules.
struct BarcodeSymbol {
    int columns = 0;
    int rows = 0;
    std::vector<BarcodeModuleRect> rects;
};

// A rectangle in the caller's own units.
struct BarcodeBoxRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Code 128 bars stretched over the whole box; QR modules kept square, as large as the box's
// smaller side allows, from its top-left corner.
std::vector<BarcodeBoxRect> fitCode128ToBox(const BarcodeSymbol& symbol, const BarcodeBoxRect& box);
std::vector<BarcodeBoxRect> fitQrCodeToBox(const BarcodeSymbol& symbol, const BarcodeBoxRect& box);

// Encodes label barcodes. Implementations are safe to use from any thread.
class BarcodeEncoder {
public:
    virtual ~BarcodeEncoder() = default;
    // Code 128 with code sets A, B and C chosen for the shortest symbol; nothing for text it cannot
    // carry (an empty value, characters beyond Latin-1, too long).
    virtual std::optional<BarcodeSymbol> code128(std::string_view utf8) const = 0;
    // QR at error-correction level L, the smallest version that holds the text; nothing when it
    // does not fit.
    virtual std::optional<BarcodeSymbol> qrCode(std::string_view utf8) const = 0;
};

// libzint.
std::shared_ptr<BarcodeEncoder> makeZintBarcodeEncoder();

}  // namespace shelvora

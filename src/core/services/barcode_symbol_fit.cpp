#include <algorithm>

#include "core/services/barcode_encoder.h"

namespace shelvora {

std::vector<BarcodeBoxRect> fitCode128ToBox(const BarcodeSymbol& symbol, const BarcodeBoxRect& box) {
    std::vector<BarcodeBoxRect> out;
    if (symbol.columns <= 0 || symbol.rows <= 0) return out;
    const double moduleWidth = box.width / symbol.columns;
    const double moduleHeight = box.height / symbol.rows;
    out.reserve(symbol.rects.size());
    for (const auto& rect : symbol.rects) {
        out.push_back({box.x + rect.x * moduleWidth, box.y + rect.y * moduleHeight, rect.width * moduleWidth,
                       rect.height * moduleHeight});
    }
    return out;
}

std::vector<BarcodeBoxRect> fitQrCodeToBox(const BarcodeSymbol& symbol, const BarcodeBoxRect& box) {
    std::vector<BarcodeBoxRect> out;
    if (symbol.columns <= 0 || symbol.rows <= 0) return out;
    const double module = std::min(box.width / symbol.columns, box.height / symbol.rows);
    out.reserve(symbol.rects.size());
    for (const auto& rect : symbol.rects) {
        out.push_back({box.x + rect.x * module, box.y + rect.y * module, rect.width * module, rect.height * module});
    }
    return out;
}

}  // namespace shelvora

#include "core/services/barcode_encoder.h"

#include <cmath>
#include <string>

// zint.h defines many short macros; it stays in this file, which compiles on its own.
#include <zint.h>

namespace shelvora {
namespace {

struct ZintSymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

class ZintBarcodeEncoder final : public BarcodeEncoder {
public:
    std::optional<BarcodeSymbol> code128(std::string_view utf8) const override {
        return encode(BARCODE_CODE128, 0, utf8, false);
    }

    std::optional<BarcodeSymbol> qrCode(std::string_view utf8) const override {
        return encode(BARCODE_QRCODE, 1, utf8, true);
    }

private:
    static std::optional<BarcodeSymbol> encode(int symbology, int option1, std::string_view utf8, bool square) {
        if (utf8.empty() || utf8.size() > 4000) return std::nullopt;
        std::unique_ptr<zint_symbol, ZintSymbolDeleter> symbol(ZBarcode_Create());
        if (!symbol) return std::nullopt;
        symbol->symbology = symbology;
        symbol->input_mode = UNICODE_MODE;
        symbol->option_1 = option1;
        symbol->show_hrt = 0;
        symbol->whitespace_width = 0;
        symbol->whitespace_height = 0;
        symbol->border_width = 0;
        symbol->output_options = BARCODE_NO_QUIET_ZONES;
        symbol->scale = 1;
        const auto* data = reinterpret_cast<const unsigned char*>(utf8.data());
        const int status = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), data, static_cast<int>(utf8.size()), 0);
        if (status >= ZINT_ERROR || !symbol->vector || symbol->width <= 0) return std::nullopt;
        const zint_vector& vector = *symbol->vector;
        if (vector.width <= 0 || vector.height <= 0) return std::nullopt;
        BarcodeSymbol out;
        out.columns = symbol->width;
        out.rows = square ? symbol->rows : 1;
        const double moduleWidth = vector.width / out.columns;
        const double moduleHeight = square ? moduleWidth : vector.height;
        for (const zint_vector_rect* rect = vector.rectangles; rect; rect = rect->next) {
            // Foreground only; zint marks background-coloured rectangles with colour 8 (white).
            if (rect->colour != -1 && rect->colour != 7) continue;
            out.rects.push_back({rect->x / moduleWidth, rect->y / moduleHeight, rect->width / moduleWidth,
                                 rect->height / moduleHeight});
        }
        if (out.rects.empty()) return std::nullopt;
        return out;
    }
};

}  // namespace

std::shared_ptr<BarcodeEncoder> makeZintBarcodeEncoder() {
    return std::make_shared<ZintBarcodeEncoder>();
}

}  // namespace shelvora

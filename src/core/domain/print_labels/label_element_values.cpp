#include "core/domain/print_labels/label_element_values.h"

#include <algorithm>
#include <string_view>

#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

std::string rowKeyForBinding(const Json& row, const std::string& binding) {
    struct Alias {
        std::string_view binding;
        std::string_view key;
    };
    static constexpr Alias kAliases[] = {
        {"contributor", "author"},           {"materialType", "material_type"},
        {"accessionNumber", "accession_number"}, {"rfidUid", "rfid_uid"},
        {"shelfLocation", "shelf_location"}, {"callNumber", "call_number"},
        {"libraryName", "library_name"},     {"copy_status", "status"},
        {"copyStatus", "status"},            {"organizationName", "organization_name"},
    };
    if (binding == "barcode_value" || binding == "barcodeValue") {
        return labelHasValue(row, "barcode_value") ? "barcode_value" : "barcode";
    }
    if (binding == "isbn") return labelHasValue(row, "isbn_13") ? "isbn_13" : "isbn_10";
    for (const auto& alias : kAliases) {
        if (binding == alias.binding) return std::string(alias.key);
    }
    return binding;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string labelRowText(const Json& row, const std::string& key) {
    if (!labelHasValue(row, key)) return "-";
    std::string text = labelTextAt(row, key);
    return isBlank(text) ? "-" : text;
}

std::string boundLabelValue(const Json& row, const std::string& binding) {
    return labelRowText(row, rowKeyForBinding(row, binding));
}

std::string labelBarcodeValue(const Json& row) {
    std::string value = labelRowText(row, "barcode_value");
    return value == "-" ? labelRowText(row, "accession_number") : value;
}

LabelColor labelColorFromHex(const Json& value, LabelColor fallback) {
    // The text is kept here: a view of the reader's temporary answer would outlive it.
    const std::string owned = labelValueText(value);
    std::string_view text = trimView(owned);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return fallback;
    int channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return fallback;
        channels[i] = high * 16 + low;
    }
    return {channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0};
}

std::optional<LabelColor> nullableLabelColor(const Json& value) {
    if (trim(labelValueText(value)).empty()) return std::nullopt;
    return labelColorFromHex(value, kLabelWhite);
}

double labelElementNum(const Json& element, const char* key, double fallback) {
    return lenientDoubleAt(element, key, fallback);
}

double labelElementOpacity(const Json& element) {
    return std::clamp(labelElementNum(element, "opacity", 1), 0.05, 1.0);
}

LabelTextAlign labelTextAlign(const Json& value) {
    if (value == "center") return LabelTextAlign::Center;
    if (value == "right") return LabelTextAlign::Right;
    return LabelTextAlign::Left;
}

LabelImageFit labelImageFit(const Json& value) {
    if (value == "cover") return LabelImageFit::Cover;
    if (value == "fill") return LabelImageFit::Fill;
    return LabelImageFit::Contain;
}

}  // namespace shelvora::print_labels

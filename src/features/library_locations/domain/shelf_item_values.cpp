#include "features/library_locations/domain/shelf_item_values.h"

#include <array>
#include <utility>

#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/shelf_items_texts.h"
#include "core/localization/shelf_location_texts.h"
#include "core/utils/text.h"

namespace shelvora::shelf_items {
namespace {

std::string itemText(const Json& item, std::string_view key) {
    if (!item.is_object()) return {};
    const auto it = item.find(std::string(key));
    if (it == item.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Stored statuses in lower case and the choice each shows as.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kStatusChoices{{
    {"available", "Available"},
    {"issued", "Issued"},
    {"checked_out", "Issued"},
    {"lost", "Lost"},
    {"damaged", "Damaged"},
    {"withdrawn", "Withdrawn"},
}};

}  // namespace

std::vector<ShelfItemsColumn> shelfItemsColumns(AppLanguage language) {
    const ShelfItemsTexts& t = shelfItemsTexts(language);
    return {{"title", std::string(t.columnTitle)},
            {"materialType", std::string(t.columnMaterial)},
            {"accessionNumber", std::string(t.columnAccession)},
            {"category", std::string(t.columnCategory)},
            {"status", std::string(t.columnStatus)}};
}

std::string shelfItemValue(const Json& item, std::string_view key, AppLanguage language) {
    const std::string value = trim(itemText(item, key));
    const std::string missing(shelfLocationTexts(language).notAvailable);
    if (key == "status") {
        for (const auto& [stored, choice] : kStatusChoices) {
            if (value == stored) return std::string(catalogueChoiceName(choice, language).value_or(choice));
        }
    } else if (key == "materialType") {
        if (const auto name = builtInMaterialTypeName(value, language); name && !value.empty()) return std::string(*name);
    } else if (key == "accessionNumber" && value.empty()) {
        const std::string barcode = itemText(item, "barcode");
        return trim(barcode).empty() ? missing : barcode;
    }
    return value.empty() ? missing : value;
}

std::string shelfItemCoverSource(const Json& item) {
    for (const char* key : {"imageUrl", "coverUrl", "coverImageUrl", "cover_image_url"}) {
        std::string source = trim(itemText(item, key));
        if (!source.empty()) return source;
    }
    return {};
}

std::string shelfItemsFileName(std::string_view code, std::string_view format) {
    std::string part;
    bool gap = false;
    for (const char c : trimView(code)) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap) part += '-';
        gap = false;
        part += c;
    }
    if (gap) part += '-';
    const std::size_t first = part.find_first_not_of('-');
    part = first == std::string::npos ? std::string() : part.substr(first, part.find_last_not_of('-') - first + 1);
    if (part.empty()) part = "shelf";
    return "shelf-items-" + part + "." + std::string(format);
}

std::string shelfItemsTitle(std::string_view code, std::string_view name, AppLanguage language) {
    std::string title = std::string(shelfItemsTexts(language).viewItems) + " - " + std::string(code);
    if (!trimView(name).empty()) title += " / " + std::string(name);
    return title;
}

}  // namespace shelvora::shelf_items

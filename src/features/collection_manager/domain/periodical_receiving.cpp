#include "features/collection_manager/domain/periodical_receiving.h"

#include <algorithm>
#include <charconv>

#include "core/errors/errors.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"
#include "core/domain/collection/periodical_copy_count.h"
#include "features/collection_manager/domain/periodical_issue_keys.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::periodicals {

namespace {

// "order" as a whole number: an integer, a number cut to one, or numeric text; else 0.
long long descriptorOrder(const Json& descriptor) {
    const Json& order = material_json::member(descriptor, "order");
    if (order.is_number_integer()) return order.get<long long>();
    if (order.is_number()) return static_cast<long long>(order.get<double>());
    if (order.is_string()) {
        const std::string text = trim(order.get<std::string>());
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return static_cast<long long>(value);
    }
    return 0;
}

bool isIdentityKey(const std::string& key) { return key == "accessionNumber" || key == "barcode" || key == "rfidUid"; }

}  // namespace

std::vector<Json> periodicalCopyFieldMaps(const Json& group) {
    std::vector<Json> maps;
    if (group.is_array()) {
        for (const auto& entry : group) {
            if (entry.is_object()) maps.push_back(entry);
        }
    } else if (group.is_object()) {
        for (const auto& [key, value] : group.items()) {
            if (key.empty()) continue;
            if (value.is_object()) {
                Json descriptor = value;
                if (!descriptor.contains("key")) descriptor["key"] = key;
                maps.push_back(std::move(descriptor));
            } else if (value.is_boolean() && value.get<bool>()) {
                maps.push_back(Json{{"key", key}, {"visible", true}});
            }
        }
    }
    return maps;
}

std::vector<Json> visiblePeriodicalIssueIdentityFields(const Json& copyFields) {
    std::vector<Json> shown;
    for (auto& descriptor : periodicalCopyFieldMaps(material_json::member(copyFields, "standard"))) {
        const Json& visible = material_json::member(descriptor, "visible");
        if (isIdentityKey(material_json::trimmedText(descriptor, "key")) && visible.is_boolean() && visible.get<bool>()) {
            shown.push_back(std::move(descriptor));
        }
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Json& a, const Json& b) { return descriptorOrder(a) < descriptorOrder(b); });
    return shown;
}

std::string defaultIssueLibraryId(const std::vector<Library>& libraries, const std::vector<std::string>& rowLibraryIds,
                                  const std::string& preferred) {
    std::vector<std::string> known;
    for (const auto& library : libraries) {
        std::string id = trim(library.id);
        if (!id.empty()) known.push_back(std::move(id));
    }
    if (known.empty()) return {};
    std::vector<std::string> candidates{preferred};
    candidates.insert(candidates.end(), rowLibraryIds.begin(), rowLibraryIds.end());
    candidates.push_back(libraries.front().id);
    for (const auto& candidate : candidates) {
        const std::string id = trim(candidate);
        if (!id.empty() && std::find(known.begin(), known.end(), id) != known.end()) return id;
    }
    return libraries.front().id;
}

Json periodicalArrivalCopyRows(const Json& request, const Json& copyCount, const PeriodicalArrivalStamp& stamp) {
    using field_bounds::TextKind;
    field_bounds::requireFields(request, {{"shelfLocation", "Shelf location", TextKind::Name},
                                          {"volumeNumber", "Volume number", TextKind::Name},
                                          {"issueNumber", "Issue number", TextKind::Name},
                                          {"acquisitionSource", "Acquisition source", TextKind::Name},
                                          {"vendor", "Vendor", TextKind::Name},
                                          {"pricePerCopy", "Price per copy", TextKind::Name},
                                          {"remarks", "Remarks", TextKind::Notes},
                                          {"accessionNumber", "Accession number", TextKind::Name},
                                          {"barcode", "Barcode", TextKind::Name},
                                          {"rfidUid", "RFID UID", TextKind::Name}});
    // The price is free text ("50", "Tk 50", "free"), but never a negative amount.
    const std::string price = material_json::trimmedText(request, "pricePerCopy");
    if (price.starts_with('-') && price.find_first_of("0123456789") != std::string::npos) {
        throw refusalError(RefusalCode::periodical_copy_price_negative);
    }
    const std::int64_t count = normalizePeriodicalCopyCount(copyCount);
    const std::string given = material_json::trimmedText(request, "receivedAt");
    const std::string receivedAt = given.empty() ? stamp.localIso : *material_json::textForm(request.at("receivedAt"));
    const std::string baseId = material_json::trimmedText(request, "copyId");
    Json rows = Json::array();
    for (std::int64_t i = 0; i < count; ++i) {
        Json row = Json::object();
        for (const auto& [key, value] : request.items()) {
            if (key != "copyCount" && !value.is_null()) row[key] = value;
        }
        row["copyId"] = (baseId.empty() ? "periodical-copy-" + std::to_string(stamp.micros) : baseId) + "-" + std::to_string(i);
        row["receivedAt"] = receivedAt;
        row["periodicalStatus"] = "received";
        row["status"] = "available";
        rows.push_back(std::move(row));
    }
    const Json& title = material_json::member(request, "title");
    return ensureUniquePeriodicalIssueKeys(rows, title.is_string() ? title.get<std::string>() : std::string());
}

Json periodicalNoArrivalRow(const std::string& libraryId, const std::string& libraryName, const std::string& today,
                            const std::string& missingAt) {
    return Json{{"libraryId", libraryId},
                {"libraryName", libraryName},
                {"shelfLocation", "Not received"},
                {"issueDate", today},
                {"publicationDate", today},
                {"periodicalStatus", "missing"},
                {"status", "missing"},
                {"periodicalArrivalState", "no_arrival"},
                {"remarks", "No arrival recorded"},
                {"missingAt", missingAt}};
}

std::string periodicalLibraryName(const std::vector<Library>& libraries, const std::string& id) {
    for (const auto& library : libraries) {
        if (library.id == id) return library.name;
    }
    return {};
}

}  // namespace shelvora::periodicals

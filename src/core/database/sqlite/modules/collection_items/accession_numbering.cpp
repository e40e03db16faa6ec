#include "core/database/sqlite/modules/collection_items/accession_numbering.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

std::string numberingSettingText(const Json& settings, const char* key) {
    const Json& value = member(settings, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::int64_t numberingSettingInt(const Json& settings, const char* key, std::int64_t fallback) {
    const Json& value = member(settings, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

std::string padded(std::int64_t number, std::int64_t width) {
    std::string digits = std::to_string(number);
    if (static_cast<std::int64_t>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width - static_cast<std::int64_t>(digits.size())), '0');
    }
    return digits;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

// One numbering series of a library: where it stands and how it is written back.
struct Series {
    std::string identifierType;
    std::string key;
    std::optional<std::string> id;  // none until the series exists
    std::int64_t next = 1;
};

Series readSeries(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                  const std::string& identifierType, const std::string& key, std::int64_t startingNumber) {
    Series series{identifierType, key, std::nullopt, startingNumber};
    const auto row = executor.queryOne(
        "SELECT id, last_number FROM catalog_identifier_sequences WHERE tenant_id = ? AND scope = 'library' "
        "AND scope_id = ? AND identifier_type = ? AND series_key = ?",
        {tenantId, libraryId, identifierType, key});
    if (row) {
        series.id = (*row)["id"].is_string() ? (*row)["id"].get<std::string>() : (*row)["id"].dump();
        // An unreadable last number restarts the series at 1.
        series.next = boundedInt((*row)["last_number"], 0, INT64_MAX - 1, 0) + 1;
    }
    return series;
}

void writeSeries(sqlite::Connection& executor, const Series& series, const std::string& tenantId,
                 const std::string& libraryId, const Json& settings, const std::string& separator,
                 std::int64_t lastNumber) {
    auto nullIfEmpty = [](const std::string& text) -> sqlite::Value {
        if (text.empty()) return nullptr;
        return text;
    };
    const std::string now = utcNow();
    const sqlite::Value prefix = nullIfEmpty(numberingSettingText(settings, "prefix"));
    const sqlite::Value suffix = nullIfEmpty(numberingSettingText(settings, "postfix"));
    const std::int64_t totalDigits = numberingSettingInt(settings, "totalDigits", 5);
    if (series.id) {
        executor.execute(
            "UPDATE catalog_identifier_sequences SET series_prefix = ?, series_suffix = ?, separator = ?, "
            "total_digits = ?, last_number = ?, pattern_json = ?, updated_at = ? WHERE id = ?",
            {prefix, suffix, nullIfEmpty(separator), totalDigits, lastNumber, settings.dump(), now, *series.id});
        return;
    }
    executor.execute(
        "INSERT INTO catalog_identifier_sequences (id, tenant_id, scope, scope_id, library_id, identifier_type, "
        "series_key, series_prefix, series_suffix, separator, total_digits, last_number, pattern_json, created_at, "
        "updated_at) VALUES (?, ?, 'library', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {newId(), tenantId, libraryId, libraryId, series.identifierType, series.key, prefix, suffix,
         nullIfEmpty(separator), totalDigits, lastNumber, settings.dump(), now, now});
}

// The accession numbering of a payload: settings with the organization's mode, category code,
// joining separator and series key.
struct AccessionPlan {
    Json settings;
    std::string code;
    std::string separator;
    std::string seriesKey;
};

AccessionPlan accessionPlan(sqlite::Connection& executor, const std::string& tenantId, const Json& settings,
                            const Json& payload) {
    AccessionPlan plan;
    plan.settings = withTenantAccessionMode(executor, tenantId, settings);
    if (plan.settings["useCategoryCode"].get<bool>()) {
        plan.code = categoryCode(accessionCategorySource(payload), numberingSettingInt(plan.settings, "categoryCodeCharacters", 4));
    }
    // Without a category code the parts are joined directly.
    plan.separator = plan.code.empty() ? std::string() : numberingSettingText(plan.settings, "separator");
    plan.seriesKey = joined({"accession", numberingSettingText(plan.settings, "prefix"), plan.code,
                             numberingSettingText(plan.settings, "postfix"), plan.separator,
                             std::to_string(numberingSettingInt(plan.settings, "totalDigits", 5))},
                            "|");
    return plan;
}

// The rows that are maps, each copied; other entries are dropped.
std::vector<Json> mapRows(const Json& rows) {
    std::vector<Json> result;
    if (!rows.is_array()) return result;
    for (const auto& row : rows) {
        if (row.is_object()) result.push_back(row);
    }
    return result;
}

bool hasBarcodeOrQr(const Json& row) {
    const Json& barcode = member(row, "barcode");
    const Json& code = barcode.is_null() ? member(row, "barcodeQrCode") : barcode;
    return nullableText(code).has_value() || nullableText(row, "qrCode").has_value();
}

// The identifier keys of a type that the live copies of a library hold, in key order from a first
// key on, each column read as one ordered walk of an index that holds the key. Keys are asked in
// increasing order.
class HeldKeyWalk {
public:
    // `from` is a generated text that is its own key (upper case, no blanks).
    HeldKeyWalk(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                const std::string& type, const std::string& from) {
        for (const auto column : copyIdentifierColumns(type)) {
            if (column == "accession_number") {
                // The live accession numbers as written: a number stored in another letter case or
                // with blanks is not seen here, and the probe after the walk still finds it.
                add(executor,
                    "SELECT accession_number FROM copies INDEXED BY idx_copies_library_live_accession WHERE "
                    "tenant_id = ?1 AND library_id = ?2 AND deleted_at IS NULL AND accession_number >= ?3 "
                    "ORDER BY accession_number",
                    {tenantId, libraryId, from});
                continue;
            }
            const std::string key = copyIdentifierColumnKey(column);
            add(executor,
                "SELECT " + key + " FROM copies INDEXED BY idx_copies_library_" + std::string(column) +
                    "_key WHERE tenant_id = ?1 AND library_id = ?2 AND deleted_at IS NULL AND " + key +
                    " >= ?3 ORDER BY " + key,
                {tenantId, libraryId, from});
        }
    }

    // `inHistory` answers, by the probe, whether a current history row holds the key. The column
    // walks run along the keys; the history is only asked where no column holds the key (copies'
    // own numbers are in both), by that one probe.
    bool holds(const std::string& key, const std::function<bool()>& inHistory) {
        for (auto& cursor : _cursors) {
            while (!cursor->done && cursor->current < key) cursor->advance();
            if (!cursor->done && cursor->current == key) return true;
        }
        return inHistory();
    }

private:
    struct Cursor {
        Cursor(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params)
            : statement(executor, sql) {
            statement.bind(params);
            advance();
        }
        void advance() {
            done = !statement.step();
            current = done || statement.isNull(0) ? std::string() : statement.columnText(0);
        }
        sqlite::Statement statement;
        bool done = false;
        std::string current;
    };

    void add(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params) {
        _cursors.push_back(std::make_unique<Cursor>(executor, sql, params));
    }

    std::vector<std::unique_ptr<Cursor>> _cursors;
};

// Hands out the next free texts of a series: a text is taken when the library holds it under the
// identifier rule (an index probe per candidate) or another row of the same save already carries
// it.
class Allocator {
public:
    Allocator(sqlite::Connection& executor, const std::string& tenantId, std::string libraryId, std::string type,
              std::int64_t next)
        : _executor(executor), _tenantId(tenantId), _probe(executor, tenantId), _libraryId(std::move(libraryId)),
          _type(std::move(type)), _next(next) {}

    // A value that a row of the save keeps; no generated text may repeat it.
    void reserve(const std::string& value) {
        const std::string normalized = normalizeCopyIdentifier(value);
        if (!normalized.empty()) _given.insert(normalized);
    }

    template <typename Format>
    std::string take(Format&& format) {
        for (;;) {
            std::string text = format(_next);
            const std::string normalized = normalizeCopyIdentifier(text);
            if (_given.contains(normalized) || _probe.held(_libraryId, _type, normalized)) {
                skipHeldRun(format, normalized);
                continue;
            }
            _last = _next++;
            _given.insert(normalized);
            return text;
        }
    }
    std::int64_t last() const { return _last; }

private:
    // From a held number, moves past the numbers after it that are held too. A series often
    // starts behind numbers the library already holds (copies numbered before the series kept
    // its count, an import, a reset), and one probe per number would then read a million-copy
    // library a million times; the run is read in key order on the same indexes instead. The walk
    // stops where the keys no longer sort as the numbers do (more digits than the pattern pads
    // to) or a text is not its own key, and the number it stops at is probed as before, so the
    // texts handed out are the same.
    template <typename Format>
    void skipHeldRun(Format& format, std::string key) {
        if (key != format(_next)) {
            ++_next;
            return;
        }
        HeldKeyWalk held(_executor, _tenantId, _libraryId, _type, key);
        for (;;) {
            ++_next;
            const std::string text = format(_next);
            const std::string next = normalizeCopyIdentifier(text);
            if (next != text || next.size() != key.size() || next <= key) return;
            key = next;
            if (!_given.contains(key) &&
                !held.holds(key, [&] { return _probe.heldInHistory(_libraryId, _type, key); })) {
                return;
            }
        }
    }

    sqlite::Connection& _executor;
    std::string _tenantId;
    CopyIdentifierProbe _probe;
    std::string _libraryId;
    std::string _type;
    std::unordered_set<std::string> _given;
    std::int64_t _next;
    std::int64_t _last = 0;
};

}  // namespace

std::string accessionCategorySource(const Json& payload) {
    const Json dataFields = mapFromJson(member(payload, "dataFields"));
    const Json& category = member(dataFields, "category");
    if (!category.is_object()) return {};
    for (const auto& [key, value] : category.items()) {
        if (value.is_null()) continue;
        std::string text = trim(value.is_string() ? value.get<std::string>() : value.dump());
        if (!text.empty()) return text;
    }
    return {};
}

std::string categoryCode(std::string_view source, std::int64_t length) {
    std::string code;
    for (char c : source) {
        if (static_cast<std::int64_t>(code.size()) >= length) break;
        if (c >= 'a' && c <= 'z') code += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) code += c;
    }
    return code;
}

std::string formatAutoAccession(const Json& settings, std::int64_t number, std::string_view code,
                                std::string_view separator) {
    std::vector<std::string> parts;
    if (auto prefix = numberingSettingText(settings, "prefix"); !prefix.empty()) parts.push_back(prefix);
    if (!code.empty()) parts.emplace_back(code);
    parts.push_back(padded(number, numberingSettingInt(settings, "totalDigits", 5)));
    if (auto postfix = numberingSettingText(settings, "postfix"); !postfix.empty()) parts.push_back(postfix);
    return joined(parts, separator);
}

std::string formatAutoBarcode(const Json& settings, std::int64_t number) {
    std::vector<std::string> parts;
    if (auto prefix = numberingSettingText(settings, "prefix"); !prefix.empty()) parts.push_back(prefix);
    parts.push_back(padded(number, numberingSettingInt(settings, "totalDigits", 6)));
    if (auto postfix = numberingSettingText(settings, "postfix"); !postfix.empty()) parts.push_back(postfix);
    std::string separator = numberingSettingText(settings, "separator");
    return joined(parts, separator.empty() ? "-" : separator);
}

bool copyAccessionExists(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                         const std::string& text) {
    if (isBlank(text)) return false;
    const Json row = {{"accessionNumber", text}};
    try {
        validateSingleCopyIdentifierUniqueness(executor, tenantId, libraryId, row);
        return false;
    } catch (const StateError&) {
        return true;
    }
}

bool copyBarcodeQrExists(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                         const std::string& text) {
    if (isBlank(text)) return false;
    const Json row = {{"barcode", text}};
    try {
        validateSingleCopyIdentifierUniqueness(executor, tenantId, libraryId, row);
        return false;
    } catch (const StateError&) {
        return true;
    }
}

Json barcodeQrWithValue(const Json& row, const std::optional<std::string>& value) {
    Json result = row;
    if (!value || isBlank(*value)) return result;
    result["barcode"] = *value;
    result["barcodeQrCode"] = *value;
    if (result.is_object() && result.contains("qrCode")) result["qrCode"] = *value;
    return result;
}

Json applyAutoAccessions(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                         const Json& rows, const Json& payload, bool fillMissingOnly) {
    std::vector<Json> result = mapRows(rows);
    const AccessionPlan plan = accessionPlan(executor, tenantId, member(payload, "accessionSettings"), payload);
    if (numberingSettingText(plan.settings, "mode") != "auto") return Json(result);

    auto needsNumber = [&](const Json& row) { return !fillMissingOnly || !nullableText(row, "accessionNumber"); };
    if (std::none_of(result.begin(), result.end(), needsNumber)) return Json(result);

    Series series = readSeries(executor, tenantId, libraryId, "accession", plan.seriesKey,
                               numberingSettingInt(plan.settings, "startingNumber", 1));
    Allocator allocator(executor, tenantId, libraryId, "accession", series.next);
    for (const auto& row : result) {
        if (!needsNumber(row)) allocator.reserve(copyIdentifierValuesFromRow(row).front().value);
    }
    for (auto& row : result) {
        if (!needsNumber(row)) continue;
        row["accessionNumber"] = allocator.take([&](std::int64_t number) {
            return formatAutoAccession(plan.settings, number, plan.code, plan.separator);
        });
    }
    writeSeries(executor, series, tenantId, libraryId, plan.settings, plan.separator, allocator.last());
    return Json(result);
}

Json applyAutoBarcodeQr(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId,
                        const Json& rows, const Json& payload, bool fillMissingOnly) {
    const Json settings = normalizeBarcodeSettings(member(payload, "barcodeSettings"));
    std::vector<Json> result = mapRows(rows);
    if (numberingSettingText(settings, "mode") != "auto") return Json(result);

    auto needsCode = [&](const Json& row) { return !fillMissingOnly || !hasBarcodeOrQr(row); };
    if (numberingSettingText(settings, "source") == "accession") {
        for (auto& row : result) {
            if (needsCode(row)) row = barcodeQrWithValue(row, nullableText(row, "accessionNumber"));
        }
        return Json(result);
    }
    if (std::none_of(result.begin(), result.end(), needsCode)) return Json(result);

    const std::string separator = numberingSettingText(settings, "separator");
    const std::string seriesKey = joined({"barcode_qr", numberingSettingText(settings, "prefix"), numberingSettingText(settings, "postfix"),
                                          separator, std::to_string(numberingSettingInt(settings, "totalDigits", 6))},
                                         "|");
    Series series = readSeries(executor, tenantId, libraryId, "barcode_qr", seriesKey,
                               numberingSettingInt(settings, "startingNumber", 1));
    Allocator allocator(executor, tenantId, libraryId, "barcode_qr", series.next);
    for (const auto& row : result) {
        if (needsCode(row)) continue;
        const Json& barcode = member(row, "barcode");
        const Json& code = barcode.is_null() ? member(row, "barcodeQrCode") : barcode;
        for (const Json* value : {&code, &member(row, "qrCode")}) {
            if (auto text = nullableText(*value)) allocator.reserve(*text);
        }
    }
    for (auto& row : result) {
        if (!needsCode(row)) continue;
        row = barcodeQrWithValue(row, allocator.take([&](std::int64_t number) { return formatAutoBarcode(settings, number); }));
    }
    writeSeries(executor, series, tenantId, libraryId, settings, separator, allocator.last());
    return Json(result);
}

std::vector<std::string> previewCollectionAccessionNumbers(SqliteDatabase& database, const Json& request) {
    return database.withConnection([&](sqlite::Connection& db) -> std::vector<std::string> {
        database.collectionItems().schema().ensureTables(db);
        const std::string tenantId = nullableText(request, "tenant_id").value_or("");
        const std::string libraryId = nullableText(request, "library_id").value_or("");
        if (tenantId.empty() || libraryId.empty()) return {};
        database.requireCurrentActorPermission("collections.view");
        database.requireCurrentActorLibraryAccess({libraryId});

        const AccessionPlan plan = accessionPlan(db, tenantId, member(request, "accessionSettings"), request);
        if (numberingSettingText(plan.settings, "mode") != "auto") return {};

        Json count = 1;
        if (!member(request, "copyCount").is_null()) {
            count = member(request, "copyCount");
        } else if (member(request, "copyRows").is_array()) {
            count = member(request, "copyRows").size();
        }
        const std::int64_t total = boundedInt(count, 0, 1000, 1);
        std::vector<std::string> texts;
        if (total == 0) return texts;

        const Series series = readSeries(db, tenantId, libraryId, "accession", plan.seriesKey,
                                         numberingSettingInt(plan.settings, "startingNumber", 1));
        Allocator allocator(db, tenantId, libraryId, "accession", series.next);
        for (std::int64_t i = 0; i < total; ++i) {
            texts.push_back(allocator.take([&](std::int64_t number) {
                return formatAutoAccession(plan.settings, number, plan.code, plan.separator);
            }));
        }
        return texts;
    });
}

}  // namespace shelvora::collection

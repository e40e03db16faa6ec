#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/migration_remap/remap_access.h"
#include "core/database/sqlite/modules/migration_remap/remap_apply.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"
#include "core/utils/checked_time.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"
#include "core/domain/migration_remap/remap_comparison.h"

namespace shelvora::remap {
namespace {

// A field without a bound of its own where it is typed.
constexpr std::size_t kMaxTextCharacters = 10000;

struct RemapFieldBound {
    std::string_view table;
    std::string_view field;
    std::size_t maxChars;
};

using field_bounds::TextKind;
const std::size_t kRemapName = field_bounds::maxCharacters(TextKind::Name);
const std::size_t kRemapNotes = field_bounds::maxCharacters(TextKind::Notes);
const std::size_t kRemapTitle = field_bounds::maxCharacters(TextKind::Title);

// A remapped text keeps the bound its field has where a librarian types it.
const RemapFieldBound kRemapFieldBounds[] = {
    {"copies", "shelf_location", kRemapName},
    {"catalogs", "primary_title", kRemapTitle},
    {"catalogs", "subtitle", kRemapTitle},
    {"catalogs", "description", kRemapNotes},
    {"catalogs", "language", 80},
    {"catalogs", "lccn", 80},
    {"catalogs", "publisher_name", kRemapName},
    {"catalogs", "isbn_10", kRemapName},
    {"catalogs", "isbn_13", kRemapName},
    {"catalogs", "subjects_json", kRemapNotes},
    {"collection_material_types", "name", kRemapName},
    {"collection_material_types", "description", kRemapNotes},
    {"collection_material_types", "nature", kRemapName},
    {"catalog_contributors", "name", kRemapName},
    {"catalog_contributors", "role", kRemapName},
    {"catalog_classifications", "scheme", kRemapName},
    {"catalog_classifications", "value", 120},
    {"catalog_publications", "edition", 120},
    {"catalog_publications", "volume", kRemapName},
    {"catalog_publications", "issue", kRemapName},
    {"catalog_publications", "publication_place", kRemapName},
    {"members", "full_name", kRemapName},
    {"members", "email", field_bounds::maxCharacters(TextKind::Email)},
    {"members", "phone", field_bounds::maxCharacters(TextKind::Phone)},
    {"member_field_values", "value_json", kRemapNotes},
    {"member_field_values", "display_value", kRemapNotes},
    {"member_types", "name", kRemapName},
    {"member_types", "description", kRemapNotes},
    {"membership_plans", "name", kRemapName},
    {"membership_plans", "description", kRemapNotes},
};

constexpr std::string_view kDataFieldPrefix = "local_metadata_json.dataFields.";

// Whether a proposed text is longer than its field allows.
bool overItsBound(std::string_view table, std::string_view field, const std::string& text) {
    if (field.starts_with(kDataFieldPrefix)) {
        const std::string_view path = field.substr(kDataFieldPrefix.size());
        const std::size_t dot = path.find('.');
        if (dot != std::string_view::npos) {
            Json groups = Json::object();
            groups[std::string(path.substr(0, dot))][std::string(path.substr(dot + 1))] = text;
            if (collection::catalogFieldRefusal(groups)) return true;
        }
    }
    std::size_t cap = kMaxTextCharacters;
    for (const RemapFieldBound& bound : kRemapFieldBounds) {
        if (bound.table == table && bound.field == field) cap = bound.maxChars;
    }
    return field_bounds::textRefusal("", cap, text).has_value();
}
constexpr long long kMaxGroupRows = 100;
constexpr std::array<const char*, 3> kLinkFields = {"member_id", "copy_id", "library_catalog_id"};

int number(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t index = at; index < at + count && index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') return -1;
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

// The instant a valid date text names. A bare date, or a time without a zone, is read on the
// organization's wall clock; "Z" and "+hh:mm" name the instant themselves. Stored UTC times and
// bare dates so order by what they mean, not by their spelling.
std::optional<zone_time::Moment> instantOf(sqlite::Connection& db, const Json& value) {
    if (!value.is_string() || !isValidDate(value)) return std::nullopt;
    const std::string_view date = value.get_ref<const std::string&>();
    using namespace std::chrono;
    const auto day = checked_time::checkedDay(CalendarDate{number(date, 0, 4), number(date, 5, 2), number(date, 8, 2)});
    if (!day) return std::nullopt;
    zone_time::Moment wall{day->time_since_epoch()};
    std::string_view rest = date.size() > 10 ? date.substr(11) : std::string_view();
    if (rest.size() >= 5) {
        wall += hours(number(rest, 0, 2)) + minutes(number(rest, 3, 2));
        rest.remove_prefix(5);
        if (rest.size() >= 3 && rest[0] == ':') {
            wall += seconds(number(rest, 1, 2));
            rest.remove_prefix(3);
            if (!rest.empty() && rest[0] == '.') {
                std::size_t digits = 1;
                while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
                const std::string fraction = std::string(rest.substr(1, std::min<std::size_t>(digits - 1, 6))) + "000000";
                wall += microseconds(number(fraction, 0, 6));
                rest.remove_prefix(digits);
            }
        }
    }
    if (rest == "Z" || rest == "z") return wall;
    if (rest.size() >= 5 && (rest[0] == '+' || rest[0] == '-')) {
        const int offsetHours = number(rest, 1, 2);
        const int offsetMinutes = rest.size() >= 6 && rest[3] == ':' ? number(rest, 4, 2) : number(rest, 3, 2);
        const auto offset = hours(offsetHours) + minutes(offsetMinutes);
        return rest[0] == '+' ? wall - offset : wall + offset;
    }
    auto zone = zone_time::createZone(collection::organizationTimeZoneId(db));
    if (!zone) zone = zone_time::createZone("UTC");
    return zone_time::instantOfWallClock(*zone, wall);
}

// Whether `earlier` lies after `later` (both present and valid dates).
bool after(sqlite::Connection& db, const Json& row, const char* earlier, const char* later) {
    const auto first = instantOf(db, member(row, earlier));
    const auto second = instantOf(db, member(row, later));
    return first && second && *first > *second;
}

bool changesAny(const std::vector<Json>& proposals, std::initializer_list<const char*> fields) {
    return std::any_of(proposals.begin(), proposals.end(), [&](const Json& proposal) {
        const std::string field = column(proposal, "field");
        return std::any_of(fields.begin(), fields.end(), [&](const char* name) { return field == name; });
    });
}

// The record as this apply leaves it: its pending row, else the stored one.
std::optional<Json> recordAfter(sqlite::Connection& db, PendingRows& pending, const std::string& table, const Json& id) {
    if (const Json* row = pending.find(table, id)) return *row;
    return rowById(db, table, id);
}

bool provenByMigration(sqlite::Connection& db, const Json& run, const std::string& table, const Json& id) {
    return db.queryOne("SELECT 1 FROM legacy_migration_mappings WHERE migration_run_id = ? AND tenant_id = ? AND "
                       "target_table = ? AND target_id = ? LIMIT 1",
                       {column(run, "legacy_run_id"), column(run, "tenant_id"), table, plainText(id)})
        .has_value();
}

void checkReference(sqlite::Connection& db, const Json& run, const std::string& field, const Json& value,
                    PendingRows& pending) {
    if (value.is_null()) remapFail("remap_relationship_scope");
    if (field == "material_type_key") {
        const auto keyColumns = db.columnNames("collection_material_types");
        const char* key = std::find(keyColumns.begin(), keyColumns.end(), "key") != keyColumns.end() ? "key" : "material_key";
        const auto rows = db.query(std::string("SELECT 1 FROM collection_material_types WHERE tenant_id = ? AND ") +
                                       sqlite::quoteIdentifier(key) + " = ? LIMIT 2",
                                   {column(run, "tenant_id"), bindable(value)});
        if (rows.size() != 1) remapFail("remap_relationship_scope");
        return;
    }
    const std::string table = *referencedTable(field);
    const auto referred = recordAfter(db, pending, table, value);
    if (!referred || !inScope(db, run, table, *referred)) remapFail("remap_relationship_scope");
    const bool linkField = std::find_if(kLinkFields.begin(), kLinkFields.end(), [&](const char* name) {
                               return field == name;
                           }) != kLinkFields.end();
    if (linkField && !provenByMigration(db, run, table, value)) remapFail("remap_unproven_relationship");
}

// Every link field both rows hold agrees.
bool linksAgree(const Json& a, const Json& b) {
    for (const char* field : kLinkFields) {
        if (a.contains(field) && b.contains(field) && !RemapComparison::valueSame(a[field], b[field])) return false;
    }
    return true;
}

void validateMember(sqlite::Connection& db, const Json& run, const Json& row) {
    const std::string card = toLowerUnicode(std::string(trimUnicodeSpace(plainText(member(row, "library_card_number")))));
    if (!card.empty()) {
        // Card numbers are ASCII: SQL's lower case is the member store's here. Without statistics the
        // engine may take the organization's whole name index for this; the remap makes the
        // Member ID index before its first read, so the check names it.
        if (db.queryOne(std::string("SELECT 1 FROM members INDEXED BY ") + std::string(members::kMemberIdKeyIndexName) +
                            " WHERE tenant_id = ? AND id <> ? AND LOWER(TRIM(library_card_number)) = ? LIMIT 1",
                        {column(run, "tenant_id"), bindable(member(row, "id")), card})) {
            remapFail("remap_duplicate_identity");
        }
    }
    if (after(db, row, "membership_start_date", "membership_expiry_date")) remapFail("remap_invalid_date");
}

void validateLoan(sqlite::Connection& db, const Json& row, const std::vector<Json>& proposals, PendingRows& pending) {
    if (!member(row, "active_copy_lookup_key").is_null() && changesAny(proposals, {"copy_id", "closed_at"})) {
        remapFail("remap_active_loan_protected");
    }
    if (after(db, row, "opened_at", "closed_at") || after(db, row, "opened_at", "due_at")) remapFail("remap_invalid_date");
    if (changesAny(proposals, {"member_id", "copy_id", "library_catalog_id"})) {
        if (!db.tableExists("circulation_events")) remapFail("remap_relationship_group_required");
        const auto events = db.query("SELECT * FROM circulation_events WHERE transaction_id = ? ORDER BY id LIMIT ?",
                                     {bindable(member(row, "id")), kMaxGroupRows + 1});
        if (static_cast<long long>(events.size()) > kMaxGroupRows) remapFail("remap_relationship_group_required");
        for (const auto& stored : events) {
            const Json* event = pending.find("circulation_events", member(stored, "id"));
            if (!linksAgree(event ? *event : Json(stored), row)) remapFail("remap_relationship_group_required");
        }
    }
    if (row.contains("copy_id") && !member(row, "copy_id").is_null()) {
        const auto copy = recordAfter(db, pending, "copies", member(row, "copy_id"));
        if (copy && row.contains("library_catalog_id") &&
            !RemapComparison::valueSame(member(*copy, "library_catalog_id"), member(row, "library_catalog_id"))) {
            remapFail("remap_relationship_group_required");
        }
    }
}

void validateEvent(sqlite::Connection& db, const Json& row, PendingRows& pending) {
    const auto loan = recordAfter(db, pending, "circulation_transactions", member(row, "transaction_id"));
    if (!loan) remapFail("remap_relationship_scope");
    if (!linksAgree(row, *loan)) remapFail("remap_relationship_group_required");
}

void validateCopy(sqlite::Connection& db, const Json& row, const std::vector<Json>& proposals, PendingRows& pending) {
    if (!changesAny(proposals, {"library_catalog_id"}) || !db.tableExists("circulation_transactions")) return;
    const auto loans = db.query("SELECT * FROM circulation_transactions WHERE copy_id = ? ORDER BY id LIMIT ?",
                                {bindable(member(row, "id")), kMaxGroupRows + 1});
    if (static_cast<long long>(loans.size()) > kMaxGroupRows) remapFail("remap_relationship_group_required");
    for (const auto& stored : loans) {
        const Json* loan = pending.find("circulation_transactions", member(stored, "id"));
        const Json& current = loan ? *loan : stored;
        if (!RemapComparison::valueSame(member(current, "library_catalog_id"), member(row, "library_catalog_id"))) {
            remapFail("remap_relationship_group_required");
        }
    }
}

}  // namespace

void validateUpdated(sqlite::Connection& db, const Json& run, const std::string& table, const Json& pending,
                     const std::vector<Json>& proposals, PendingRows& allPending) {
    for (const auto& proposal : proposals) {
        const std::string field = column(proposal, "field");
        const Json value = member(decode(member(proposal, "proposed_json")), "value");
        if (isDateField(field) && !isValidDate(value)) remapFail("remap_invalid_date");
        if (value.is_string() && overItsBound(table, field, value.get_ref<const std::string&>())) {
            remapFail("remap_invalid_value");
        }
        if (field == "material_type_key" || referencedTable(field)) checkReference(db, run, field, value, allPending);
    }
    if (table == "members") validateMember(db, run, pending);
    if (table == "circulation_transactions") validateLoan(db, pending, proposals, allPending);
    if (table == "circulation_events") validateEvent(db, pending, allPending);
    if (table == "copies") validateCopy(db, pending, proposals, allPending);
}

}  // namespace shelvora::remap

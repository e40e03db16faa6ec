#include "core/database/sqlite/modules/library_cards/card_preview_samples.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "core/database/sqlite/modules/library_cards/card_templates.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

constexpr std::array<std::string_view, 12> kCardSampleKeys = {
    "organization_name", "member_name", "membership_no", "barcode",    "member_photo", "member_type",
    "membership_plan",   "email",       "phone",         "address",    "expiry_date",  "join_date"};

// Fields read from the member rows, by key: the value expression over the members joined to
// their type and plan. Every other key (also "address") is a custom member field.
std::optional<std::string_view> cardMemberExpression(std::string_view key) {
    static const std::map<std::string_view, std::string_view> expressions = {
        {"member_name", "COALESCE(NULLIF(TRIM(m.full_name), ''), '')"},
        {"full_name", "COALESCE(NULLIF(TRIM(m.full_name), ''), '')"},
        {"name", "COALESCE(NULLIF(TRIM(m.full_name), ''), '')"},
        {"membership_no", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), '')"},
        {"library_card_number", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), '')"},
        {"member_id", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), '')"},
        {"barcode", "COALESCE(NULLIF(TRIM(m.library_card_number), ''), m.id)"},
        {"email", "COALESCE(NULLIF(TRIM(m.email), ''), '')"},
        {"phone", "COALESCE(NULLIF(TRIM(m.phone), ''), '')"},
        {"expiry_date", "COALESCE(NULLIF(TRIM(m.membership_expiry_date), ''), '')"},
        {"membership_expiry_date", "COALESCE(NULLIF(TRIM(m.membership_expiry_date), ''), '')"},
        {"join_date", "COALESCE(NULLIF(TRIM(m.membership_start_date), ''), NULLIF(TRIM(m.joined_at), ''), '')"},
        {"joined_at", "COALESCE(NULLIF(TRIM(m.membership_start_date), ''), NULLIF(TRIM(m.joined_at), ''), '')"},
        {"membership_start_date",
         "COALESCE(NULLIF(TRIM(m.membership_start_date), ''), NULLIF(TRIM(m.joined_at), ''), '')"},
        {"member_type", "COALESCE(NULLIF(TRIM(mt.name), ''), '')"},
        {"membership_plan", "COALESCE(NULLIF(TRIM(mp.name), ''), '')"},
    };
    const auto found = expressions.find(key);
    if (found == expressions.end()) return std::nullopt;
    return found->second;
}

std::string cardOrganizationName(sqlite::Connection& db, const std::string& tenant) {
    if (db.tableExists("tenants")) {
        const auto row = db.queryOne("SELECT name FROM tenants WHERE id = ?", {tenant});
        if (row && !trimmedMember(*row, "name").empty()) return trimmedMember(*row, "name");
    }
    if (db.tableExists("library_info")) {
        const auto row = db.queryOne("SELECT name FROM library_info ORDER BY rowid LIMIT 1");
        if (row && !trimmedMember(*row, "name").empty()) return trimmedMember(*row, "name");
    }
    return "";
}

Json cardPhotoRow(sqlite::Connection& db, const std::string& tenant, bool withImage) {
    const auto row = db.queryOne(std::string("SELECT id, profile_image FROM members WHERE tenant_id = ? AND ") +
                                     (withImage ? "TRIM(COALESCE(profile_image, '')) <> '' "
                                                : "TRIM(COALESCE(profile_image, '')) = '' ") +
                                     "ORDER BY created_at LIMIT 1",
                                 {tenant});
    if (!row) return Json();
    Json photo = *row;
    photo["profile_image_url"] = photo.value("profile_image", Json());
    return photo;
}

constexpr int kCardSampleSlice = 20000;

Json cardSampleMembers(const Json& fields, const Json& withImage, const Json& withoutImage) {
    Json members = Json::object();
    for (const char* mode : {"ideal", "min", "max"}) {
        const bool prefersImage = std::string_view(mode) != "min";
        const Json& preferred = prefersImage ? withImage : withoutImage;
        const Json& other = prefersImage ? withoutImage : withImage;
        Json sample = preferred.is_object() ? preferred : (other.is_object() ? other : Json::object());
        const auto value = [&](const char* key) {
            const Json& field = fields[key];
            const std::string text = field.value(mode, "");
            return !text.empty() ? text : field.value("ideal", std::string("*"));
        };
        sample["id"] = std::string("preview-") + mode;
        sample["name"] = value("member_name");
        sample["full_name"] = value("member_name");
        sample["member_id"] = value("membership_no");
        sample["library_card_number"] = value("membership_no");
        sample["barcode"] = value("barcode");
        for (const char* key : {"member_type", "membership_plan", "email", "phone", "address"}) sample[key] = value(key);
        sample["membership_expiry_date"] = value("expiry_date");
        members[mode] = std::move(sample);
    }
    return members;
}

}  // namespace

void CardLengthSampler::add(std::string_view value) {
    if (value.empty()) return;
    long long length = 0;
    for (const char c : value) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    _sum += length;
    ++_count;
    auto [at, added] = _byLength.try_emplace(length, Extremes{std::string(value), std::string(value)});
    if (added) return;
    if (value < at->second.smallest) at->second.smallest = value;
    if (value > at->second.largest) at->second.largest = value;
}

Json CardLengthSampler::sample() const {
    if (_byLength.empty()) return Json{{"ideal", "*"}, {"min", "*"}, {"max", "*"}};
    const std::string shortest = trim(_byLength.begin()->second.smallest);
    const std::string longest = trim(_byLength.rbegin()->second.largest);
    const double average = static_cast<double>(_sum) / static_cast<double>(_count);
    std::optional<double> nearest;
    std::string ideal;
    for (const auto& [length, extremes] : _byLength) {
        const double distance = std::fabs(static_cast<double>(length) - average);
        if (!nearest || distance < *nearest || (distance == *nearest && extremes.smallest < ideal)) {
            nearest = distance;
            ideal = extremes.smallest;
        }
    }
    ideal = trim(ideal);
    const auto first = [](const std::string& a, const std::string& b, const std::string& c) {
        return !a.empty() ? a : (!b.empty() ? b : (!c.empty() ? c : std::string("*")));
    };
    return Json{{"ideal", first(ideal, shortest, longest)},
                {"min", first(shortest, ideal, longest)},
                {"max", first(longest, ideal, shortest)}};
}

bool isSafePreviewField(std::string_view key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == ':' || c == '-';
    });
}

CardPreviewSampling::CardPreviewSampling(const std::vector<std::string>& extraKeys)
    : _started(std::chrono::steady_clock::now()) {
    _keys.assign(kCardSampleKeys.begin(), kCardSampleKeys.end());
    for (const auto& given : extraKeys) {
        const std::string key = trim(given);
        if (!isSafePreviewField(key) || std::find(_keys.begin(), _keys.end(), key) != _keys.end()) continue;
        _keys.push_back(key);
    }
    for (const auto& key : _keys) {
        if (key == "organization_name" || key == "member_photo") continue;
        (cardMemberExpression(key) ? _memberKeys : _customKeys).push_back(key);
    }
    _memberSamplers.resize(_memberKeys.size());
    _customSamplers.resize(_customKeys.size());
}

bool CardPreviewSampling::readSlice(const CardScope& scope) {
    sqlite::Connection& db = scope.db;
    if (_stage == 0) {
        _stage = 1;
        if (!db.tableExists("members")) return readSlice(scope);
        const bool haveTypes = db.tableExists("member_types");
        const bool havePlans = db.tableExists("membership_plans");
        _memberSql = "SELECT m.id";
        for (const auto& key : _memberKeys) {
            const bool missingJoin = (key == "member_type" && !haveTypes) || (key == "membership_plan" && !havePlans);
            _memberSql += ", ";
            _memberSql += missingJoin ? std::string_view("''") : *cardMemberExpression(key);
        }
        _memberSql += " FROM members m ";
        if (haveTypes) _memberSql += "LEFT JOIN member_types mt ON mt.id = m.member_type_id ";
        if (havePlans) _memberSql += "LEFT JOIN membership_plans mp ON mp.id = m.membership_plan_id ";
        _memberSql += "WHERE m.tenant_id = ?1 AND m.id > ?2 ORDER BY m.id LIMIT ?3";
        _haveMembers = true;
    }
    if (_stage == 1) {
        if (_haveMembers && readMemberSlice(scope)) return true;
        _stage = 2;
        _haveFields = db.tableExists("member_field_values");
    }
    while (_stage - 2 < _customKeys.size()) {
        if (_haveFields && readCustomSlice(scope, _stage - 2)) return true;
        ++_stage;
        _cursor.reset();
    }
    return false;
}

bool CardPreviewSampling::readMemberSlice(const CardScope& scope) {
    auto statement = scope.db.prepare(_memberSql);
    statement.bind({scope.tenant, _cursor ? _cursor->second : std::string(), kCardSampleSlice});
    int rows = 0;
    while (statement.step()) {
        ++rows;
        _cursor = {"", statement.columnText(0)};
        for (std::size_t i = 0; i < _memberKeys.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            if (!statement.isNull(column)) _memberSamplers[i].add(statement.columnTextView(column));
        }
    }
    if (rows < kCardSampleSlice) _cursor.reset();
    return rows == kCardSampleSlice;
}

bool CardPreviewSampling::readCustomSlice(const CardScope& scope, std::size_t index) {
    // Walks the (organization, field, value, member) index from where the last slice ended (the
    // keys of the values it leaves out are read from the member row).
    std::string sql =
        "SELECT display_value, member_id, COALESCE(NULLIF(TRIM(display_value), ''), '') FROM member_field_values "
        "WHERE tenant_id = ?1 AND field_key = ?2 AND display_value IS NOT NULL AND " +
        members::memberValueIndexTerm("member_field_values") + " ";
    sqlite::Params params{scope.tenant, _customKeys[index]};
    if (_cursor) {
        sql += "AND (display_value, member_id) > (?4, ?5) ";
    }
    sql += "ORDER BY display_value, member_id LIMIT ?3";
    params.emplace_back(kCardSampleSlice);
    if (_cursor) {
        params.emplace_back(_cursor->first);
        params.emplace_back(_cursor->second);
    }
    auto statement = scope.db.prepare(sql);
    statement.bind(params);
    int rows = 0;
    while (statement.step()) {
        ++rows;
        _cursor = {statement.columnText(0), statement.columnText(1)};
        if (!statement.isNull(2)) _customSamplers[index].add(statement.columnTextView(2));
    }
    return rows == kCardSampleSlice;
}

Json CardPreviewSampling::finish(const CardScope& scope) {
    sqlite::Connection& db = scope.db;
    const bool haveMembers = db.tableExists("members");
    Json fields = Json::object();
    const std::string organization = cardOrganizationName(db, scope.tenant);
    for (const auto& key : _keys) {
        const auto member = std::find(_memberKeys.begin(), _memberKeys.end(), key);
        const auto custom = std::find(_customKeys.begin(), _customKeys.end(), key);
        if (key == "organization_name") {
            const std::string value = organization.empty() ? "*" : organization;
            fields[key] = Json{{"ideal", value}, {"min", value}, {"max", value}};
        } else if (member != _memberKeys.end()) {
            fields[key] = _memberSamplers[member - _memberKeys.begin()].sample();
        } else if (custom != _customKeys.end()) {
            fields[key] = _customSamplers[custom - _customKeys.begin()].sample();
        } else {
            fields[key] = CardLengthSampler().sample();
        }
    }
    const Json withImage = haveMembers ? cardPhotoRow(db, scope.tenant, true) : Json();
    const Json withoutImage = haveMembers ? cardPhotoRow(db, scope.tenant, false) : Json();
    const long long memberCount =
        haveMembers ? db.queryValue("SELECT COUNT(*) FROM members WHERE tenant_id = ?", {scope.tenant})->toJson().get<long long>()
                    : 0;

    Json members = cardSampleMembers(fields, withImage, withoutImage);
    Json answer = Json::object();
    answer["fields"] = std::move(fields);
    answer["members"] = std::move(members);
    answer["photos"] = Json{{"with_image", withImage}, {"without_image", withoutImage}};
    answer["member_count"] = memberCount;
    answer["field_count"] = _keys.size();
    answer["duration_ms"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - _started).count();
    answer["refreshed_at"] = scope.now;

    Json stored = settings(scope);
    stored["preview_sample_data"] = answer;
    writeSettings(scope, stored, scope.now);
    return answer;
}

}  // namespace shelvora::library_cards

#include "core/database/legacy_migration/legacy_member_converter.h"

#include <string_view>

#include "core/database/legacy_migration/legacy_json_writer.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"

namespace shelvora::legacy_migration {

namespace {

constexpr std::int64_t kUserIdRange = 2000000000;
constexpr int kRecoveryPageSize = 250;
constexpr int kMemberProgressEvery = 25;
const char* const kPeriodNote = "Imported from the previous Brevant database.";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One "@" between a non-empty local part and a domain with a dot inside it, no white space.
bool looksLikeEmail(const std::string& text) {
    const auto at = text.find('@');
    if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
    for (const char c : text) {
        if (isSpace(c)) return false;
    }
    const std::string domain = text.substr(at + 1);
    for (std::size_t dot = domain.find('.', 1); dot != std::string::npos; dot = domain.find('.', dot + 1)) {
        if (dot + 1 < domain.size()) return true;
    }
    return false;
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// The legacy column of the first borrower value longer than its field allows.
std::optional<std::string> overlongMemberField(const std::string& memberId, const std::string& name,
                                               const LegacyMemberContact& contact) {
    using field_bounds::TextKind;
    const auto over = [](TextKind kind, const std::optional<std::string>& text) {
        return text && field_bounds::textRefusal("", kind, *text).has_value();
    };
    if (over(TextKind::Name, memberId)) return "brrId";
    if (over(TextKind::Name, name)) return "brrName";
    if (over(TextKind::Email, contact.email)) return "email";
    if (over(TextKind::Phone, contact.phone)) return "phone";
    if (over(TextKind::PostalAddress, contact.address)) return "address";
    return std::nullopt;
}

}  // namespace

LegacyMemberConverter::LegacyMemberConverter(LegacyConversionContext& context, LegacyMemberOptions options)
    : _context(context), _options(std::move(options)) {}

std::int64_t LegacyMemberConverter::negativeUserId(const LegacyMigrationSession& session, const std::string& key) {
    const std::string digest = sha256Hex(session.sourceFingerprint + "|user|" + key);
    const std::uint64_t n = std::stoull(digest.substr(0, 12), nullptr, 16);
    return -static_cast<std::int64_t>(n % static_cast<std::uint64_t>(kUserIdRange)) - 1;
}

LegacyMemberContact LegacyMemberConverter::normalizeContact(const Json& row) {
    LegacyMemberContact contact;
    const std::string email = legacyText(legacyFirstPresent(row, {"brrMailId", "brrEmail", "email"}));
    if (looksLikeEmail(email)) {
        contact.email = toLowerUnicode(email);
    } else {
        contact.emailDropped = !email.empty();
    }
    const std::string phone = legacyDigits(legacyFirstPresent(row, {"brrContact", "brrPhone", "phone"}));
    if (!phone.empty()) contact.phone = phone;
    contact.address = legacyNullableText(legacyFirstPresent(row, {"brrAddress", "address"}));
    return contact;
}

bool LegacyMemberConverter::hasMediaValue(const Json& value) {
    const std::string key = legacyLookupKey(value);
    return !key.empty() && key != "base64string";
}

bool LegacyMemberConverter::isRecoveredMemberReference(const Json& mapping) {
    // Asked of every mapping: the fields are compared where they are, not copied out.
    const auto holds = [&](const char* field, std::string_view text) {
        const auto found = mapping.find(field);
        return found != mapping.end() && found->is_string() && found->get_ref<const std::string&>() == text;
    };
    if (!holds("source_table", "issuedItem") || !holds("target_table", "members") ||
        !holds("outcome", "preserved_with_fallback")) {
        return false;
    }
    const Json metadata = legacyJsonMap(mapping.value("metadata_json", Json()));
    return metadata.value("recovered_from_circulation_history", Json(false)) == Json(true);
}

std::int64_t LegacyMemberConverter::recoveredMemberReferenceCount(const Json& mappings) {
    std::int64_t count = 0;
    for (const auto& mapping : mappings) {
        if (isRecoveredMemberReference(mapping)) ++count;
    }
    return count;
}

std::int64_t LegacyMemberConverter::allocateUserId(const std::string& key, const std::string& uuid) {
    std::int64_t id = negativeUserId(_context.session, key);
    const auto taken = [&](std::int64_t candidate) {
        if (_usedUserIds.count(candidate)) return true;
        const auto holder = _context.target.userIdHolder(candidate);
        return holder.has_value() && *holder != uuid;
    };
    while (taken(id)) id = id == -kUserIdRange ? -1 : id - 1;
    _usedUserIds.insert(id);
    return id;
}

bool LegacyMemberConverter::cardNumberTaken(const std::string& cardNumber, const std::string& memberId) const {
    const std::string key = legacyLookupKey(Json(cardNumber));
    if (_usedCardNumbers.count(key)) return true;
    const auto holder = _context.target.memberIdHolder(key);
    return holder.has_value() && *holder != memberId;
}

void LegacyMemberConverter::addMemberIdValue(const std::string& memberId, const std::string& cardNumber) {
    auto& ctx = _context;
    Json value = legacyObjectWithRoom(12);
    value["id"] = ctx.id("member-field-library-card-number", memberId);
    value["tenant_id"] = ctx.tenantId;
    value["member_id"] = memberId;
    value["field_key"] = "library_card_number";
    value["label"] = "Member ID";
    value["input_type"] = "text";
    value["value_json"] = Json{{"value", cardNumber}}.dump();
    value["display_value"] = cardNumber;
    value["unique_value"] = legacyLookupKey(Json(cardNumber));
    value["required"] = 1;
    value["display_order"] = -90;
    value["created_at"] = ctx.timestamp;
    value["updated_at"] = ctx.timestamp;
    ctx.bundle.addRow("member_field_values", std::move(value));
}

void LegacyMemberConverter::convertBorrowers(const LegacyKeyedIds& memberTypes, const LegacyKeyedIds& plans,
                                             const LegacyFieldDefinitions& definitions) {
    auto& ctx = _context;
    const auto tenantText = [&](const char* key) { return optionalText(legacyNullableText(ctx.tenant.value(key, Json()))); };
    std::string dialingDigits = legacyDigits(ctx.tenant.value("dialing_code", Json()));
    std::erase(dialingDigits, '+');
    const auto counted = ctx.session.counts.find("borrowerDetails");
    const std::int64_t total = counted == ctx.session.counts.end() ? 0 : counted->second;
    const std::string photoColumn = ctx.session.hasColumn("borrowerDetails", "imagePath") ? "imagePath" : "brrImage";
    const std::string migrationDate = ctx.timestamp.substr(0, 10);
    const auto warn = [&](const std::string& code, const std::string& text, const std::string& rowKey,
                          const Json& details = Json::object()) {
        ctx.bundle.addMessage(legacyMessageRow(ctx.session, code, text, details, rowKey, std::string("borrowerDetails")));
    };
    const auto idOf = [](const LegacyKeyedIds& map, const std::string& name) {
        const std::string* found = map.find(legacyLookupKey(Json(name)));
        if (found) return *found;
        return map.empty() ? std::string() : map.entries().front().second;
    };

    // One borrower a page: the photo column may hold the picture itself.
    LegacyPagedReader borrowers = ctx.pages("borrowerDetails", 1);
    std::int64_t done = 0;
    const auto advance = [&] {
        ++done;
        if (_options.progress && (done % kMemberProgressEvery == 0 || done == total)) {
            _options.progress({"members", done, total,
                               _options.profileImages ? "Preparing members and exporting profile images"
                                                      : "Preparing members"});
        }
    };
    while (auto found = borrowers.next()) {
        const Json& row = *found;
        const std::string rowKey = legacyRowKey(row);
        const std::string legacyMemberId = legacyText(row.value("brrId", Json()), "LEGACY-" + rowKey);
        const LegacyMemberContact contact = normalizeContact(row);
        // A value longer than its field allows leaves the borrower out with a message, never cut;
        // its loans are kept under a recovered member.
        if (const auto field = overlongMemberField(legacyMemberId, legacyText(row.value("brrName", Json())), contact)) {
            warn("legacy_member_value_too_long",
                 "A member was not migrated because a value is longer than its field allows.", rowKey,
                 Json{{"column", *field}});
            ctx.addMapping("borrowerDetails", rowKey, "members", "", Json{{"value_too_long", *field}}, "skipped");
            advance();
            continue;
        }
        const std::string memberId = ctx.id("member", rowKey);
        std::string cardNumber = legacyMemberId;
        if (cardNumberTaken(cardNumber, memberId)) {
            cardNumber = legacyMemberId + "-DUP-" + rowKey;
            warn("legacy_duplicate_member_id_preserved", "A duplicate Member ID was preserved with a deterministic suffix.",
                 rowKey);
        }
        _usedCardNumbers.insert(legacyLookupKey(Json(cardNumber)));

        const std::string category = legacyText(row.value("brrCategory", Json()), "Legacy member");
        const std::string plan = legacyText(row.value("memPlan", Json()), "Legacy plan");
        const std::string typeId = idOf(memberTypes, category);
        const std::string planId = idOf(plans, plan);

        const auto joinDate = legacyDate(row.value("entryDate", Json()));
        const auto expiryDate = legacyDate(row.value("renewDate", Json()));
        if (!joinDate && !legacyText(row.value("entryDate", Json())).empty())
            warn("legacy_member_join_date_invalid", "A member join date was invalid and was left blank.", rowKey,
                 legacyDateDetails("entryDate", row.value("entryDate", Json())));
        if (!expiryDate && !legacyText(row.value("renewDate", Json())).empty())
            warn("legacy_member_expiry_date_invalid", "A membership expiry date was invalid and was left blank.", rowKey,
                 legacyDateDetails("renewDate", row.value("renewDate", Json())));

        Json profileImage = nullptr;
        if (_options.profileImages) {
            const Json photo = row.value(photoColumn, Json());
            if (hasMediaValue(photo)) ++ctx.bundle.mediaDetected;
            if (_options.exporter) {
                const auto exported = _options.exporter->exportImage(_options.mediaDirectory, "members", cardNumber,
                                                                     ctx.session.sourcePath, _options.profileLookup,
                                                                     {cardNumber, rowKey}, photo);
                if (exported.path) {
                    profileImage = *exported.path;
                } else if (exported.issueCode) {
                    warn(*exported.issueCode, exported.issueMessage.value_or(""), rowKey);
                    ++ctx.bundle.mediaSkipped;
                }
            }
        }

        const std::string uuid = ctx.id("user-uuid", rowKey);
        const std::int64_t userId = allocateUserId(rowKey, uuid);
        const std::string name = legacyText(row.value("brrName", Json()), cardNumber);
        const std::string searchIndex = legacyLookupKey(Json(name + " " + cardNumber + " " + contact.email.value_or("") +
                                                             " " + contact.phone.value_or("") + " " + category + " " + plan));
        const Json phoneIdentity = contact.phone ? Json(dialingDigits + *contact.phone) : Json(nullptr);
        // Expired only once the organization's day has passed the expiry day.
        const std::string status = expiryDate && *expiryDate < ctx.today ? "expired" : "active";
        const auto registration = joinDate ? legacyDayStartMilliseconds(Json(*joinDate), ctx.zoneId) : std::nullopt;
        const std::string createdAt =
            (joinDate ? legacyDayStartStamp(Json(*joinDate), ctx.zoneId) : std::nullopt).value_or(ctx.timestamp);

        Json user = legacyObjectWithRoom(16);
        user["id"] = userId;
        user["uuid"] = uuid;
        user["name"] = name;
        user["email"] = optionalText(contact.email);
        user["dialing_code"] = tenantText("dialing_code");
        user["country_name"] = tenantText("country");
        user["country_iso"] = tenantText("country_iso");
        user["phone"] = optionalText(contact.phone);
        user["phone_identity"] = phoneIdentity;
        user["address"] = optionalText(contact.address);
        user["profile_image"] = profileImage;
        user["role"] = "member";
        user["is_system_admin"] = 0;
        user["password"] = nullptr;
        user["is_verified"] = 0;
        user["registration_timestamp"] = registration ? Json(*registration) : Json(nullptr);
        user["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("users", std::move(user));

        Json member = legacyObjectWithRoom(24);
        member["id"] = memberId;
        member["tenant_id"] = ctx.tenantId;
        member["user_id"] = std::to_string(userId);
        member["library_card_number"] = cardNumber;
        member["member_type_id"] = typeId;
        member["membership_plan_id"] = planId;
        member["full_name"] = name;
        member["email"] = optionalText(contact.email);
        member["dialing_code"] = tenantText("dialing_code");
        member["country"] = tenantText("country");
        member["country_iso"] = tenantText("country_iso");
        member["phone"] = optionalText(contact.phone);
        member["phone_identity"] = phoneIdentity;
        member["profile_image"] = profileImage;
        member["status"] = status;
        member["joined_at"] = optionalText(joinDate);
        member["membership_start_date"] = optionalText(joinDate);
        member["membership_expiry_date"] = optionalText(expiryDate);
        member["membership_auto_renewal"] = 0;
        member["must_change_password"] = 1;
        member["search_index"] = searchIndex;
        member["created_at"] = createdAt;
        member["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("members", std::move(member));

        Json library = legacyObjectWithRoom(8);
        library["id"] = ctx.id("member-library", rowKey);
        library["tenant_id"] = ctx.tenantId;
        library["member_id"] = memberId;
        library["library_id"] = ctx.libraryId;
        library["created_at"] = createdAt;
        library["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("member_libraries", std::move(library));
        addMemberIdValue(memberId, cardNumber);

        std::string start = joinDate ? *joinDate : expiryDate ? *expiryDate : migrationDate;
        if (!joinDate && !expiryDate) {
            warn("legacy_membership_start_defaulted",
                 "A required membership-period start date was unavailable; the migration date was used and recorded "
                 "as a fallback.",
                 rowKey);
        }
        Json period = legacyObjectWithRoom(12);
        period["id"] = ctx.id("member-period", rowKey);
        period["tenant_id"] = ctx.tenantId;
        period["member_id"] = memberId;
        period["membership_plan_id"] = planId;
        period["start_date"] = start;
        period["expiry_date"] = optionalText(expiryDate);
        period["duration_days"] = legacyInt(row.value("mbershipDuration", Json()));
        period["auto_renewal"] = 0;
        period["status"] = status;
        period["source"] = "legacy_migration";
        period["created_by"] = ctx.actingUserId;
        period["notes"] = kPeriodNote;
        // A stamp like every other: the start day's first instant in the run's zone, or the
        // migration's own time when the start is only the fallback.
        period["created_at"] = (joinDate || expiryDate ? legacyDayStartStamp(Json(start), ctx.zoneId) : std::nullopt)
                                   .value_or(ctx.timestamp);
        period["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("member_membership_periods", std::move(period));

        for (const auto& [categoryKey, fields] : definitions) {
            if (categoryKey != legacyLookupKey(Json(category))) continue;
            for (const auto& field : fields) {
                const std::string text = legacyText(row.value("addInfo" + std::to_string(field.order), Json()));
                if (text.empty()) continue;
                Json value = legacyObjectWithRoom(12);
                value["id"] = ctx.id("member-field-" + field.key, memberId);
                value["tenant_id"] = ctx.tenantId;
                value["member_id"] = memberId;
                value["field_key"] = field.key;
                value["label"] = field.label;
                value["input_type"] = "text";
                value["value_json"] = Json{{"value", text}}.dump();
                value["display_value"] = text;
                value["required"] = 0;
                value["display_order"] = field.order;
                value["created_at"] = ctx.timestamp;
                value["updated_at"] = ctx.timestamp;
                ctx.bundle.addRow("member_field_values", std::move(value));
            }
            break;
        }

        const std::string indexKey = legacyLookupKey(Json(legacyMemberId));
        if (!_memberIndex.contains(indexKey)) _memberIndex.set(indexKey, memberId);
        ctx.addMapping("borrowerDetails", rowKey, "members", memberId,
                       Json{{"visible_member_id", cardNumber},
                            {"contact_recovered_from_legacy_fields", contact.emailDropped},
                            {"password_migrated", false}});

        advance();
    }
}

void LegacyMemberConverter::recoverCirculationMembers(const std::string& defaultTypeId,
                                                      const std::string& defaultPlanId) {
    auto& ctx = _context;
    LegacyKeyedIds missing;  // lookup key to the first text seen
    LegacyPagedReader issues = ctx.pages("issuedItem", kRecoveryPageSize);
    while (auto row = issues.next()) {
        const std::string text = legacyText(row->value("brrId", Json()));
        const std::string key = legacyLookupKey(Json(text));
        // A card number longer than a name may be is no member to recover.
        if (field_bounds::textRefusal("", field_bounds::TextKind::Name, text)) continue;
        if (!key.empty() && !_memberIndex.contains(key) && !missing.contains(key)) missing.set(key, text);
    }
    for (const auto& [key, text] : missing.entries()) {
        const std::string recoveryKey = "circulation-member:" + key;
        const std::string memberId = ctx.id("member", recoveryKey);
        const std::string cardNumber = cardNumberTaken(text, memberId) ? text + "-RECOVERED" : text;
        _usedCardNumbers.insert(legacyLookupKey(Json(cardNumber)));
        const std::string uuid = ctx.id("user-uuid", recoveryKey);
        const std::int64_t userId = allocateUserId(recoveryKey, uuid);
        const std::string name = "Recovered legacy member (" + cardNumber + ")";

        Json user = legacyObjectWithRoom(16);
        user["id"] = userId;
        user["uuid"] = uuid;
        user["name"] = name;
        user["role"] = "member";
        user["is_system_admin"] = 0;
        user["password"] = nullptr;
        user["is_verified"] = 0;
        user["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("users", std::move(user));

        Json member = legacyObjectWithRoom(24);
        member["id"] = memberId;
        member["tenant_id"] = ctx.tenantId;
        member["user_id"] = std::to_string(userId);
        member["library_card_number"] = cardNumber;
        member["member_type_id"] = defaultTypeId;
        member["membership_plan_id"] = defaultPlanId;
        member["full_name"] = name;
        member["status"] = "inactive";
        member["membership_auto_renewal"] = 0;
        member["must_change_password"] = 1;
        member["search_index"] = legacyLookupKey(Json(name)) + " " + cardNumber;
        member["created_at"] = ctx.timestamp;
        member["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("members", std::move(member));

        Json library = legacyObjectWithRoom(8);
        library["id"] = ctx.id("member-library", recoveryKey);
        library["tenant_id"] = ctx.tenantId;
        library["member_id"] = memberId;
        library["library_id"] = ctx.libraryId;
        library["created_at"] = ctx.timestamp;
        library["updated_at"] = ctx.timestamp;
        ctx.bundle.addRow("member_libraries", std::move(library));
        addMemberIdValue(memberId, cardNumber);

        _memberIndex.set(key, memberId);
        ctx.addMapping("issuedItem", recoveryKey, "members", memberId, Json{{"recovered_from_circulation_history", true}},
                       "preserved_with_fallback");
    }
    if (!missing.empty()) {
        const auto n = static_cast<std::int64_t>(missing.size());
        ctx.bundle.addMessage(legacyMessageRow(
            ctx.session, "legacy_circulation_members_recovered",
            std::to_string(n) + " missing member references were recovered as inactive members so their circulation "
                                "history could be retained.",
            Json{{"count", n}}));
    }
}

}  // namespace shelvora::legacy_migration

#include "features/members/domain/member_import_validation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/utils/phone_number_utils.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

// Keys whose stored values the existing-member look-up can tell apart.
constexpr const char* kImportMemberIdKey = "library_card_number";
constexpr const char* kImportEmailKey = "email";

bool isUniqueImportField(const MemberTypeField& field) {
    // The two identity fields are unique whatever a stored type says.
    if (field.fieldKey == kImportMemberIdKey || field.fieldKey == kImportEmailKey) return true;
    if (!field.validation.is_object()) return false;
    const auto found = field.validation.find("unique");
    if (found == field.validation.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number_integer()) return found->get<long long>() == 1;
    if (found->is_string()) return found->get<std::string>() == "1";
    return false;
}

std::vector<MemberTypeField> enabledImportFields(const MemberType& type) {
    std::vector<MemberTypeField> fields;
    for (const MemberTypeField& field : type.fields) {
        if (field.enabled) fields.push_back(field);
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const MemberTypeField& a, const MemberTypeField& b) { return a.displayOrder < b.displayOrder; });
    return fields;
}

std::string lowerTrimmedText(std::string_view text) { return toLowerUnicode(trimUnicodeSpace(text)); }

}  // namespace

void MemberImportExistingMembers::hold(HolderMap& holders, std::string token, std::size_t at) {
    if (token.empty()) return;
    const auto [entry, added] = holders.try_emplace(std::move(token), Holders{at, std::nullopt});
    if (!added && entry->second.first != at && !entry->second.second) entry->second.second = at;
}

void MemberImportExistingMembers::add(std::string id, std::string_view memberId) {
    _ids.push_back(std::move(id));
    hold(_byMemberId, memberImportLookup(memberId), _ids.size() - 1);
}

MemberImportExistingMembers::MemberImportExistingMembers(const std::vector<Member>& members) {
    for (const Member& member : members) {
        add(member.id, member.fieldDisplay(kImportMemberIdKey));
        if (std::string email = lowerTrimmedText(member.email.value_or("")); !email.empty()) {
            _byEmail.try_emplace(std::move(email), _ids.size() - 1);
        }
        for (const MemberFieldValue& value : member.fieldValues) {
            if (value.fieldKey == kImportMemberIdKey) continue;
            hold(_values[value.fieldKey], memberImportLookup(member.fieldDisplay(value.fieldKey)), _ids.size() - 1);
        }
    }
}

MemberImportExistingMembers::MemberImportExistingMembers(const std::vector<MemberImportMatch>& byMemberId)
    : _memberIdFirst(true) {
    _ids.reserve(byMemberId.size());
    _byMemberId.reserve(byMemberId.size());
    for (const MemberImportMatch& match : byMemberId) add(match.id, match.memberId);
}

void MemberImportExistingMembers::addEmailMatches(const std::vector<MemberImportMatch>& byEmail) {
    for (const MemberImportMatch& match : byEmail) {
        std::string email = lowerTrimmedText(match.email);
        if (email.empty()) continue;
        // A member already found by Member ID is held once.
        const auto known = _byMemberId.find(memberImportLookup(match.memberId));
        std::size_t at = _ids.size();
        if (known != _byMemberId.end() && _ids[known->second.first] == match.id) {
            at = known->second.first;
        } else if (known != _byMemberId.end() && known->second.second && _ids[*known->second.second] == match.id) {
            at = *known->second.second;
        } else {
            add(match.id, match.memberId);
        }
        _byEmail.try_emplace(std::move(email), at);
    }
}

const std::string* MemberImportExistingMembers::find(const std::string& memberIdLookup,
                                                     const std::string& emailLower) const {
    std::optional<std::size_t> best;
    if (!memberIdLookup.empty()) {
        if (const auto found = _byMemberId.find(memberIdLookup); found != _byMemberId.end()) best = found->second.first;
    }
    if (!emailLower.empty() && !(best && _memberIdFirst)) {
        if (const auto found = _byEmail.find(emailLower); found != _byEmail.end()) {
            if (!best || found->second < *best) best = found->second;
        }
    }
    return best ? &_ids[*best] : nullptr;
}

bool MemberImportExistingMembers::heldByOther(const std::string& fieldKey, const std::string& token,
                                              const std::string& exceptMemberId) const {
    const HolderMap* holders = &_byMemberId;
    if (fieldKey != kImportMemberIdKey) {
        const auto field = _values.find(fieldKey);
        if (field == _values.end()) return false;
        holders = &field->second;
    }
    const auto found = holders->find(token);
    if (found == holders->end()) return false;
    // Two holders are two members: one of them is not the given one.
    return exceptMemberId.empty() || found->second.second || _ids[found->second.first] != exceptMemberId;
}

struct MemberImportValidator::PassData {
    const MemberImportPassState& state;
    std::vector<std::string> headers;  // normalised
    std::unordered_map<std::string, std::unordered_set<std::string>> seen;
    std::set<std::string> uniqueNames;
    MemberImportExistingMembers existing;
    MemberImportDateReader dates;
    MemberImportImageIndex imageIndex;
    std::unordered_map<std::string, const MemberImportImage*> images;
};

MemberImportValidator::MemberImportValidator(MemberImportContext context, const MemberImportTexts& texts,
                                             std::vector<Member> pageMembers, MemberImportMatchLookup lookup)
    : _context(std::move(context)),
      _texts(&texts),
      _pageMembers(std::move(pageMembers)),
      _lookup(std::move(lookup)),
      _fields(_context.memberTypes) {}

const MemberType* MemberImportValidator::findType(std::string_view text) const {
    const std::string token = memberImportLookup(text);
    if (token.empty()) return nullptr;
    for (const MemberType& type : _context.memberTypes) {
        if (memberImportLookup(type.id) == token || memberImportLookup(type.code) == token ||
            memberImportLookup(type.name) == token) {
            return &type;
        }
    }
    return nullptr;
}

const MembershipPlan* MemberImportValidator::findPlan(std::string_view text) const {
    const std::string token = memberImportLookup(text);
    if (token.empty()) return _context.membershipPlans.empty() ? nullptr : &_context.membershipPlans.front();
    for (const MembershipPlan& plan : _context.membershipPlans) {
        if (memberImportLookup(plan.id) == token || memberImportLookup(plan.code) == token ||
            memberImportLookup(plan.name) == token) {
            return &plan;
        }
    }
    return nullptr;
}

MemberImportValidator::LibrarySelection MemberImportValidator::resolveLibraries(std::string_view text) const {
    LibrarySelection selection;
    const std::vector<std::string> pieces = splitMemberImportList(text);
    if (pieces.empty()) {
        if (_context.libraries.size() == 1) selection.matched.push_back(&_context.libraries.front());
        return selection;
    }
    for (const std::string& piece : pieces) {
        const std::string token = memberImportLookup(piece);
        const Library* match = nullptr;
        for (const Library& library : _context.libraries) {
            if (memberImportLookup(library.id) == token || memberImportLookup(library.name) == token) {
                match = &library;
                break;
            }
        }
        if (!match) {
            selection.unmatched.push_back(piece);
            continue;
        }
        const bool already = std::any_of(selection.matched.begin(), selection.matched.end(),
                                         [&](const Library* library) { return library->id == match->id; });
        if (!already) selection.matched.push_back(match);
    }
    return selection;
}

MemberImportDateDecision MemberImportValidator::resolveDateFormat(
    const MemberImportSpreadsheet& sheet, const std::optional<std::string>& importDateFormat) const {
    if (importDateFormat && !trim(*importDateFormat).empty()) {
        MemberImportDateDecision settled;
        settled.format = *importDateFormat;
        return settled;
    }
    MemberImportDateDecision decision = analyzeMemberImportDateFormat(sheet, _fields, _context.dateFormat);
    if (!decision.needsDecision && !decision.format) decision.format = _context.dateFormat;
    return decision;
}

MemberImportExistingMembers MemberImportValidator::existingMembers(const MemberImportSpreadsheet& sheet,
                                                                   const MemberImportPassState& state) const {
    if (!_lookup) return MemberImportExistingMembers(_pageMembers);
    std::vector<std::string> headers;
    for (const std::string& header : sheet.headers) headers.push_back(normalizeMemberImportHeader(header));
    const MemberImportFieldColumns memberIdColumns = _fields.columnsFor(headers, kImportMemberIdKey);
    const MemberImportFieldColumns emailColumns = _fields.columnsFor(headers, kImportEmailKey);
    // Each row's Member ID and e-mail in lookup form, empty where the row has none; a value a file
    // repeats is looked up again, which costs less than keeping a set of them all.
    std::vector<std::string> memberIds(sheet.rows.size());
    std::vector<std::string> emails(sheet.rows.size());
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const auto& row = sheet.rows[i];
        const auto fix = state.fixes.find(row.rowNumber);
        const auto read = [&](const char* key, const MemberImportFieldColumns& columns) {
            if (fix != state.fixes.end()) {
                if (const std::string* fixed = fix->second.value(key)) return trim(*fixed);
            }
            return columns.read(row.values);
        };
        memberIds[i] = memberImportLookup(read(kImportMemberIdKey, memberIdColumns));
        emails[i] = lowerTrimmedText(read(kImportEmailKey, emailColumns));
    }
    // A row's Member ID counts before its e-mail: the e-mails are looked up only for the rows
    // whose Member ID names nobody.
    std::optional<std::vector<MemberImportMatch>> byMemberId = _lookup(memberIds, {});
    if (!byMemberId) return MemberImportExistingMembers(_pageMembers);
    MemberImportExistingMembers existing(*byMemberId);
    std::vector<std::string> unmatchedEmails;
    for (std::size_t i = 0; i < emails.size(); ++i) {
        if (!emails[i].empty() && (memberIds[i].empty() || !existing.find(memberIds[i], ""))) {
            unmatchedEmails.push_back(std::move(emails[i]));
        }
    }
    if (!unmatchedEmails.empty()) {
        if (const auto byEmail = _lookup({}, unmatchedEmails)) existing.addEmailMatches(*byEmail);
    }
    return existing;
}

std::vector<MemberPreviewRow> MemberImportValidator::buildRows(const MemberImportSpreadsheet& sheet,
                                                               const MemberImportPassState& state,
                                                               const MemberImportPassProgress& onProgress) const {
    std::vector<std::string> keys;
    for (const auto& [key, image] : state.images) keys.push_back(key);
    PassData pass{state, {}, {}, {}, existingMembers(sheet, state),
                  MemberImportDateReader(_context.dateFormat, state.importDateFormat), MemberImportImageIndex(keys), {}};
    for (const auto& [key, image] : state.images) pass.images.emplace(key, &image);
    for (const std::string& header : sheet.headers) pass.headers.push_back(normalizeMemberImportHeader(header));

    std::vector<std::string> names;
    names.reserve(sheet.rows.size());
    const MemberImportFieldColumns nameColumns = _fields.columnsFor(pass.headers, "full_name");
    for (const auto& row : sheet.rows) {
        const auto fix = state.fixes.find(row.rowNumber);
        const std::string* fixed = fix != state.fixes.end() ? fix->second.value("full_name") : nullptr;
        names.push_back(fixed ? *fixed : nameColumns.read(row.values));
    }
    pass.uniqueNames = uniqueMemberImportImageStems(names);

    std::vector<MemberPreviewRow> rows;
    rows.reserve(sheet.rows.size());
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const auto& row = sheet.rows[i];
        const auto fix = state.fixes.find(row.rowNumber);
        rows.push_back(previewRow(fix != state.fixes.end() ? &fix->second : nullptr, row.values, row.rowNumber, pass));
        if (onProgress && (i % 1000 == 0 || i + 1 == sheet.rows.size())) {
            onProgress(static_cast<int>(std::lround(static_cast<double>(i + 1) * 100.0 / static_cast<double>(sheet.rows.size()))));
        }
    }
    return rows;
}

MemberPreviewRow MemberImportValidator::previewRow(const MemberImportRowFix* fix, const std::vector<std::string>& cells,
                                                   long long rowNumber, PassData& pass) const {
    const MemberImportTexts& texts = *_texts;
    MemberPreviewRow row;
    row.rowNumber = rowNumber;
    row.sourceValues = memberImportSourceValuesOfNormalized(pass.headers, cells);
    row.reportValues.reserve(pass.headers.size());
    for (std::size_t i = 0; i < pass.headers.size(); ++i) row.reportValues.push_back(i < cells.size() ? cells[i] : "");
    if (fix) row.overrides = *fix;

    const auto read = [&](const std::string& key) {
        if (fix) {
            if (const std::string* fixed = fix->value(key)) return trim(*fixed);
        }
        return _fields.readValue(row.sourceValues, key);
    };
    const auto addIssue = [&](std::string code, std::string severity, std::string fieldKey, std::string value,
                              std::string fixType, std::string message, const MemberTypeField* field = nullptr) {
        (severity == "error" ? row.errors : row.warnings).push_back(message);
        MemberImportIssue issue{std::move(code), std::move(message), std::move(severity), std::move(fieldKey),
                                std::move(value), std::move(fixType), std::nullopt, std::nullopt};
        if (field) issue.fieldDefinition = *field;
        row.issues.push_back(std::move(issue));
    };

    const std::string typeCell = read("member_type");
    const std::string planCell = read("membership_plan");
    const std::string librariesCell = read("libraries");
    const MemberType* type = findType(typeCell);
    const MembershipPlan* plan = findPlan(planCell);
    const LibrarySelection libraries = resolveLibraries(librariesCell);

    if (!type) addIssue("member_type_invalid", "error", "member_type", typeCell, "member_type", std::string(texts.memberTypeInvalid));
    if (!plan) addIssue("plan_invalid", "error", "membership_plan", planCell, "plan", std::string(texts.planInvalid));
    if (!libraries.unmatched.empty()) {
        addIssue("library_unmatched", "error", "libraries", librariesCell, "libraries",
                 fillMemberImportText(texts.libraryUnmatched, {{"libraries", join(libraries.unmatched, ", ")}}));
    }
    if (libraries.matched.empty()) {
        addIssue("library_required", "error", "libraries", librariesCell, "libraries", std::string(texts.libraryRequired));
    }

    const std::vector<MemberTypeField> fieldSet = type ? enabledImportFields(*type) : _fields.templateFields();
    if (type) {
        std::set<std::string> allowed;
        for (const MemberTypeField& field : fieldSet) allowed.insert(field.fieldKey);
        for (const MemberTypeField& field : _fields.templateFields()) {
            if (allowed.contains(field.fieldKey)) continue;
            const std::string value = read(field.fieldKey);
            if (value.empty()) continue;
            addIssue("field_not_in_member_type", "error", field.fieldKey, value, field.inputType,
                     fillMemberImportText(texts.fieldNotInMemberType, {{"label", field.label}, {"type", type->name}}), &field);
        }
    }

    // The member the row names, found before the field checks so that a row is never a duplicate
    // of the member it updates.
    const auto inFieldSet = [&](const char* key) {
        return std::any_of(fieldSet.begin(), fieldSet.end(), [&](const MemberTypeField& field) { return field.fieldKey == key; });
    };
    const std::string memberIdValue = inFieldSet(kImportMemberIdKey) ? read(kImportMemberIdKey) : "";
    const std::string emailValue = inFieldSet(kImportEmailKey) ? lowerTrimmedText(read(kImportEmailKey)) : "";
    const std::string* existing = pass.existing.find(memberImportLookup(memberIdValue), emailValue);
    const std::string updatedMemberId = existing && pass.state.mode != "create" ? *existing : "";

    const std::string& dialingCode = _context.country.dialingCode;
    for (const MemberTypeField& field : fieldSet) {
        const std::string& key = field.fieldKey;
        if (key == "profile_image") continue;
        const std::string cell = read(key);
        nlohmann::ordered_json value = cell;
        std::string raw = cell;
        if (field.inputType == "phone") {
            value = nlohmann::ordered_json{{"dialing_code", dialingCode},
                                           {"country", _context.country.name},
                                           {"country_iso", _context.country.isoCode()},
                                           {"phone", cell}};
        } else if (field.inputType == "date" && !cell.empty()) {
            if (auto date = pass.dates.parse(cell)) {
                value = *date;
                raw = *date;
            } else {
                addIssue("invalid_date", "error", key, cell, "date",
                         fillMemberImportText(texts.invalidDate, {{"label", field.label}, {"format", _context.dateFormat}}), &field);
            }
        } else if (field.inputType == "multi_select") {
            value = splitMemberImportList(cell);
        } else if (key == "gender") {
            value = normalizeMemberImportGender(cell);
        }
        const std::string display = memberImportDisplayValue(value);
        const bool generated = (key == kImportEmailKey && _context.memberEmailSettings.settings.mode == "auto") ||
                               (key == kImportMemberIdKey && _context.memberIdSettings.settings.mode == "auto");
        if (field.required && trim(display).empty() && !generated) {
            addIssue("required", "error", key, raw, field.inputType,
                     fillMemberImportText(texts.required, {{"label", field.label}}), &field);
        }
        if (!trim(display).empty()) {
            if (field.inputType == "email" && !isMemberImportEmail(display)) {
                addIssue("invalid_email", "error", key, raw, "email",
                         fillMemberImportText(texts.invalidEmail, {{"label", field.label}}), &field);
            }
            if (field.inputType == "number" && !isMemberImportNumber(display)) {
                addIssue("invalid_number", "error", key, raw, "number",
                         fillMemberImportText(texts.invalidNumber, {{"label", field.label}}), &field);
            }
            if (field.inputType == "phone" && phoneContainsExplicitDialingCode(raw, dialingCode)) {
                addIssue("phone_country_code", "error", key, raw, "phone",
                         fillMemberImportText(texts.phoneCountryCode, {{"label", field.label}}), &field);
                row.issues.back().dialingCode = dialingCode;
            }
            if ((field.inputType == "single_select" || field.inputType == "multi_select") &&
                !memberImportOptionsValid(field, value)) {
                addIssue("invalid_option", "error", key, raw, field.inputType,
                         fillMemberImportText(texts.invalidOption, {{"label", field.label}}), &field);
            }
            if (isUniqueImportField(field)) {
                const std::string token = memberImportLookup(display);
                bool duplicate = false;
                if (!token.empty()) {
                    auto& seen = pass.seen[key];
                    duplicate = pass.existing.heldByOther(key, token, updatedMemberId) || seen.contains(token);
                    seen.insert(token);
                }
                if (duplicate) {
                    addIssue("duplicate_field", "error", key, raw, field.inputType,
                             fillMemberImportText(texts.duplicateField, {{"label", field.label}}), &field);
                }
            }
        }
        MemberFieldValue fieldValue;
        fieldValue.fieldKey = key;
        fieldValue.label = field.label;
        fieldValue.inputType = field.inputType;
        fieldValue.value = value;
        fieldValue.displayValue = display;
        fieldValue.required = field.required;
        fieldValue.displayOrder = field.displayOrder;
        row.payload.fieldValues.push_back(std::move(fieldValue));
        if (key == kImportMemberIdKey) row.memberId = cell;
        if (key == "full_name") row.name = cell;
        if (key == kImportEmailKey) row.email = toLowerUnicode(cell);
    }

    if (!(fix && fix->ignoreProfileImage)) {
        const std::string photoValue = read("photo");
        const std::string photoKey = memberImportImageKey(photoValue);
        const std::string name = read("full_name");
        const std::string nameCandidate = pass.uniqueNames.contains(memberImportImageStem(name)) ? name : "";
        const MemberImportImage* image = fix && fix->image ? &*fix->image : nullptr;
        if (!image) {
            if (const auto key = pass.imageIndex.resolve(photoValue, row.memberId, nameCandidate)) image = pass.images.at(*key);
        }
        if (image) {
            row.imageBytes = image->bytes;
            row.imagePath = image->path;
        } else if (!photoKey.empty()) {
            addIssue("image_missing", "warning", "photo", photoKey, "image", std::string(texts.imageMissing));
        }
    }

    if (pass.state.mode == "create" && existing) {
        addIssue("mode_existing", "error", "mode", pass.state.mode, "mode", std::string(texts.modeExisting));
    }
    if (pass.state.mode == "update" && !existing) {
        addIssue("mode_not_found", "error", "mode", pass.state.mode, "mode", std::string(texts.modeNotFound));
    }
    if (pass.state.mode == "create" && (!type || !type->defaultPasswordConfigured)) {
        addIssue("password_required", "error", "member_type", typeCell, "member_type", std::string(texts.passwordRequired));
    }

    row.typeName = type ? type->name : "";
    row.planName = plan ? plan->name : "";
    std::vector<std::string> libraryNames;
    for (const Library* library : libraries.matched) {
        libraryNames.push_back(library->name);
        row.payload.libraryIds.push_back(library->id);
    }
    row.libraryNames = join(libraryNames, ", ");
    row.skipped = fix && fix->skip;
    row.payload.rowNumber = rowNumber;
    if (existing) row.payload.id = *existing;
    row.payload.memberTypeId = type ? type->id : "";
    row.payload.membershipPlanId = plan ? plan->id : "";
    row.payload.status = normalizeMemberImportStatus(read("status"));
    row.payload.reportValues = row.reportValues;
    row.statusText = !row.errors.empty() ? join(row.errors, ", ") 
                     : !row.warnings.empty() ? join(row.warnings, ", ")
                                             : std::string(texts.rowReady);
    return row;
}

}  // namespace shelvora

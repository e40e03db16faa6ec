#include "features/members/domain/member_form_state.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/services/country_service.h"
#include "core/utils/text.h"
#include "features/members/domain/member_field_validation.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "features/members/domain/member_generation_settings.h"

namespace shelvora {

namespace {

using FormJson = nlohmann::ordered_json;

constexpr const char* kMemberIdField = "library_card_number";
constexpr long long kDefaultMembershipDays = 365;

const MemberType& blankMemberType() {
    static const MemberType blank = [] {
        MemberType type;
        type.templateKey = "blank";
        return type;
    }();
    return blank;
}

bool memberFormHasId(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::string> memberFormUniqueIds(const std::vector<std::string>& ids) {
    std::vector<std::string> unique;
    for (const auto& id : ids) {
        if (!memberFormHasId(unique, id)) unique.push_back(id);
    }
    return unique;
}

std::string trimmedOr(const std::optional<std::string>& text) { return text ? trim(*text) : std::string(); }

bool isCommonDataKey(const std::string& key) {
    static const std::vector<std::string> keys{"library_card_number", "gender", "full_name", "email", "phone",
                                               "date_of_birth"};
    return memberFormHasId(keys, key);
}

// A whole number of days from a rule value; nothing when it does not read as one.
std::optional<long long> wholeDays(const FormJson& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return static_cast<long long>(value.get<double>());
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    if (text.empty()) return std::nullopt;
    std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size() || text.size() - at > 9) return std::nullopt;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    return std::stoll(text);
}

}  // namespace

const std::vector<std::string>& memberPaymentMethods() {
    static const std::vector<std::string> methods{"cash", "card", "bank_transfer", "cheque", "upi", "other"};
    return methods;
}

std::optional<std::string> memberProfileImageUploadPath(bool isNewMember, bool imageChanged,
                                                        const std::optional<std::string>& imagePath) {
    if (!isNewMember && !imageChanged) return std::nullopt;
    if (!imagePath || isBlank(*imagePath)) return std::nullopt;
    return imagePath;
}

FormJson normalizeMemberDraftValue(const FormJson& value) {
    if (value.is_string()) return trim(value.get<std::string>());
    if (value.is_array()) {
        std::vector<FormJson> items;
        for (const auto& item : value) items.push_back(normalizeMemberDraftValue(item));
        std::stable_sort(items.begin(), items.end(),
                         [](const FormJson& a, const FormJson& b) { return a.dump() < b.dump(); });
        return FormJson(items);
    }
    if (value.is_object()) {
        std::map<std::string, FormJson> sorted;
        for (auto it = value.begin(); it != value.end(); ++it) sorted[it.key()] = normalizeMemberDraftValue(it.value());
        FormJson map = FormJson::object();
        for (auto& [key, item] : sorted) map[key] = std::move(item);
        return map;
    }
    return value;
}

MemberFormState::MemberFormState(MemberFormInputs inputs, MemberFormContext context)
    : _inputs(std::move(inputs)),
      _context(std::move(context)),
      _memberIdSettings(_inputs.memberIdSettings),
      _memberEmailSettings(_inputs.memberEmailSettings) {
    const Member* member = _inputs.member ? &*_inputs.member : nullptr;
    if (member && !member->memberTypeId.empty()) {
        memberTypeId = member->memberTypeId;
    } else if (!_inputs.memberTypes.empty()) {
        memberTypeId = _inputs.memberTypes.front().id;
    }
    if (member && !member->membershipPlanId.empty()) {
        planId = member->membershipPlanId;
    } else if (!_inputs.membershipPlans.empty()) {
        planId = _inputs.membershipPlans.front().id;
    }
    status = member && !member->status.empty() ? member->status : "active";
    if (member) {
        libraryIds = member->libraryIds;
    } else if (_inputs.initialLibraryIds) {
        libraryIds = *_inputs.initialLibraryIds;
    } else {
        libraryIds = defaultLibraries(planId);
    }
    paymentLibraryId = preferredPaymentLibraryId();
    collectMembershipFee = !member && fees().totalMinor() > 0;
    if (member) {
        for (const auto& field : member->fieldValues) values[field.fieldKey] = field.value;
        const auto blank = [&](const char* key) { return !values.contains(key) || memberDisplayValue(values[key]).empty(); };
        if (blank("full_name")) values["full_name"] = member->fullName;
        if (blank("email")) values["email"] = member->email.value_or("");
        if (blank(kMemberIdField)) values[kMemberIdField] = member->fieldDisplay(kMemberIdField);
        if (blank("phone")) {
            values["phone"] = phonePayload(member->phone.value_or(""), member->dialingCode.value_or(""),
                                           member->countryIso.value_or(""), member->country.value_or(""));
        }
        if (blank("profile_image") && member->profileImage && !isBlank(*member->profileImage)) {
            values["profile_image"] = *member->profileImage;
        }
        imagePath = member->profileImage;
    }
    ensureDefaults();
    _initial = fingerprint();
}

// --- Derived values ------------------------------------------------------------------------------

const MemberType& MemberFormState::type() const {
    for (const auto& type : _inputs.memberTypes) {
        if (memberTypeId && type.id == *memberTypeId) return type;
    }
    return _inputs.memberTypes.empty() ? blankMemberType() : _inputs.memberTypes.front();
}

std::vector<MemberTypeField> MemberFormState::fields() const {
    std::vector<MemberTypeField> enabled;
    if (type().id.empty()) return enabled;
    for (const auto& field : type().fields) {
        if (field.enabled) enabled.push_back(field);
    }
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const MemberTypeField& a, const MemberTypeField& b) { return a.displayOrder < b.displayOrder; });
    return enabled;
}

std::vector<MemberTypeField> MemberFormState::visibleFields() const {
    std::vector<MemberTypeField> visible;
    for (auto& field : fields()) {
        if (field.fieldKey != "profile_image") visible.push_back(std::move(field));
    }
    return visible;
}

std::vector<MemberTypeField> MemberFormState::commonDataFields() const {
    std::vector<MemberTypeField> common;
    for (auto& field : visibleFields()) {
        if (field.section != "custom" && isCommonDataKey(field.fieldKey)) common.push_back(std::move(field));
    }
    static const std::map<std::string, int> priority{{"library_card_number", 0}, {"gender", 1}, {"full_name", 2},
                                                     {"email", 3},               {"phone", 4},  {"date_of_birth", 5}};
    return sortedMemberEntryFields(common, priority);
}

std::vector<MemberTypeField> MemberFormState::optionalFields() const {
    std::vector<MemberTypeField> optional;
    for (auto& field : visibleFields()) {
        if (field.section != "custom" && !isCommonDataKey(field.fieldKey)) optional.push_back(std::move(field));
    }
    return sortedMemberEntryFields(optional);
}

std::vector<MemberTypeField> MemberFormState::customFields() const {
    std::vector<MemberTypeField> custom;
    for (auto& field : visibleFields()) {
        if (field.section == "custom") custom.push_back(std::move(field));
    }
    return sortedMemberEntryFields(custom);
}

const MembershipPlan* MemberFormState::plan() const {
    for (const auto& plan : _inputs.membershipPlans) {
        if (planId && plan.id == *planId) return &plan;
    }
    return _inputs.membershipPlans.empty() ? nullptr : &_inputs.membershipPlans.front();
}

MemberInitialFees MemberFormState::fees() const { return memberInitialFees(plan()); }

bool MemberFormState::showPaymentTab() const {
    return !isEditing() && fees().totalMinor() > 0 && _context.mayRecordPayment;
}

int MemberFormState::tabCount() const { return showPaymentTab() ? 6 : 5; }

std::vector<Library> MemberFormState::memberLibraries() const {
    std::vector<Library> chosen;
    for (const auto& library : _inputs.libraries) {
        if (memberFormHasId(libraryIds, library.id)) chosen.push_back(library);
    }
    return chosen;
}

bool MemberFormState::memberIdIsAuto() const { return _memberIdSettings.settings.mode == "auto" && !isEditing(); }

bool MemberFormState::emailIsAuto() const { return _memberEmailSettings.settings.mode == "auto" && !isEditing(); }

std::string MemberFormState::effectiveMemberId() const {
    if (memberIdIsAuto()) return memberIdPreviewForType(_memberIdSettings, &type());
    return values.contains(kMemberIdField) ? memberDisplayValue(values[kMemberIdField]) : std::string();
}

std::string MemberFormState::emailPreview() const {
    const auto text = [&](const char* key) {
        return values.contains(key) ? memberDisplayValue(values[key]) : std::string();
    };
    return memberEmailFormPreview(_memberEmailSettings.settings, text("email"), effectiveMemberId(), text("full_name"),
                                  type().name);
}

std::string MemberFormState::expiryPreview(const CalendarDate& today) const {
    const MembershipPlan* current = plan();
    if (!current) return {};
    if (isEditing() && _inputs.member->membershipPlanId == current->id && _inputs.member->membershipExpiryDate &&
        !isBlank(*_inputs.member->membershipExpiryDate)) {
        return normalizeMemberDate(*_inputs.member->membershipExpiryDate);
    }
    long long days = kDefaultMembershipDays;
    if (const auto rule = current->ruleValue("duration_days")) days = wholeDays(*rule).value_or(kDefaultMembershipDays);
    return memberDateToIso(members::addCalendarDays(today, std::max(0LL, days)));
}

std::string MemberFormState::tenantId() const {
    const std::string own = trim(type().tenantId);
    return own.empty() ? _inputs.tenantId : own;
}

// --- Changes ---------------------------------------------------------------------------------

void MemberFormState::changeMemberType(const std::string& id) {
    const MemberType* chosen = nullptr;
    for (const auto& type : _inputs.memberTypes) {
        if (type.id == id) chosen = &type;
    }
    if (!chosen && !_inputs.memberTypes.empty()) chosen = &_inputs.memberTypes.front();
    if (!chosen) return;
    FormJson kept = FormJson::object();
    for (const auto& field : chosen->fields) {
        if (field.enabled && values.contains(field.fieldKey)) kept[field.fieldKey] = values[field.fieldKey];
    }
    values = std::move(kept);
    memberTypeId = chosen->id;
    if (memberIdIsAuto()) values.erase(kMemberIdField);
    ensureDefaults();
}

void MemberFormState::changePlan(const std::string& id) {
    planId = id;
    libraryIds = defaultLibraries(planId);
    paymentLibraryId = preferredPaymentLibraryId();
    collectMembershipFee = fees().totalMinor() > 0;
    if (tabIndex >= tabCount()) tabIndex = tabCount() - 1;
}

void MemberFormState::setLibraryIds(std::vector<std::string> ids) {
    libraryIds = std::move(ids);
    if (!paymentLibraryId || !memberFormHasId(libraryIds, *paymentLibraryId)) paymentLibraryId = preferredPaymentLibraryId();
}

void MemberFormState::moveTab(int step) { tabIndex = std::clamp(tabIndex + step, 0, tabCount() - 1); }

void MemberFormState::setValue(const std::string& key, FormJson value) { values[key] = std::move(value); }

void MemberFormState::setImage(const std::string& path) {
    imagePath = path;
    imageChanged = true;
    values["profile_image"] = path;
}

// --- Unsaved changes and checks -----------------------------------------------------------------

std::string MemberFormState::fingerprint() const {
    std::vector<std::string> libraries;
    for (const auto& id : libraryIds) libraries.push_back(trim(id));
    std::sort(libraries.begin(), libraries.end());
    FormJson compared = values;
    // A generated member id is not the user's entry: settings reloads drop and restore it.
    if (memberIdIsAuto()) compared.erase(kMemberIdField);
    FormJson print = FormJson::object();
    print["memberTypeId"] = trimmedOr(memberTypeId);
    print["planId"] = trimmedOr(planId);
    print["status"] = trim(status);
    print["libraryIds"] = libraries;
    print["imagePath"] = trimmedOr(imagePath);
    print["collectMembershipFee"] = collectMembershipFee;
    print["paymentMethod"] = trim(paymentMethod);
    print["paymentLibraryId"] = trimmedOr(paymentLibraryId);
    print["paymentReference"] = trim(paymentReference);
    print["values"] = normalizeMemberDraftValue(compared);
    return print.dump();
}

std::optional<MemberFormState::SaveProblem> MemberFormState::saveProblem() const {
    if (!memberTypeId || trim(*memberTypeId).empty()) return SaveProblem{"Select a member type.", std::nullopt};
    if (!planId || trim(*planId).empty()) return SaveProblem{"Select a membership plan.", std::nullopt};
    if (libraryIds.empty()) return SaveProblem{"Select at least one library.", std::nullopt};
    if (showPaymentTab() && collectMembershipFee &&
        (!paymentLibraryId || !memberFormHasId(libraryIds, *paymentLibraryId))) {
        return SaveProblem{"Select the library receiving the membership payment.", PaymentTab};
    }
    const std::string memberId = effectiveMemberId();
    if (isBlank(memberId)) return SaveProblem{"Member ID is required.", std::nullopt};
    for (const auto& field : fields()) {
        FormJson value;
        if (field.fieldKey == "profile_image") {
            value = imagePath.value_or("");
        } else if (field.fieldKey == kMemberIdField) {
            value = memberId;
        } else if (field.fieldKey == "email" && emailIsAuto()) {
            continue;
        } else {
            value = values.contains(field.fieldKey) ? values[field.fieldKey] : FormJson(nullptr);
        }
        if (auto message = validateMemberFieldValue(field, value, _context.language)) {
            return SaveProblem{std::move(*message), std::nullopt};
        }
    }
    return std::nullopt;
}

// --- Save ------------------------------------------------------------------------------------

Member MemberFormState::memberToSave() const {
    Member member;
    member.id = isEditing() ? _inputs.member->id : std::string();
    member.tenantId = tenantId();
    member.memberTypeId = memberTypeId.value_or("");
    member.membershipPlanId = planId.value_or("");
    member.status = status;
    member.libraryIds = libraryIds;
    member.profileImage = imagePath;
    const std::string memberId = effectiveMemberId();
    for (const auto& field : fields()) {
        MemberFieldValue entry;
        entry.fieldKey = field.fieldKey;
        entry.label = field.label;
        entry.inputType = field.inputType;
        entry.required = field.required;
        entry.displayOrder = field.displayOrder;
        const FormJson current = values.contains(field.fieldKey) ? values[field.fieldKey] : FormJson(nullptr);
        if (field.fieldKey == "profile_image") {
            entry.value = imagePath ? FormJson(*imagePath) : FormJson(nullptr);
            entry.displayValue = memberDisplayValue(current);
        } else if (field.fieldKey == kMemberIdField) {
            entry.value = memberIdIsAuto() ? std::string() : memberId;
            entry.displayValue = memberId;
        } else if (field.fieldKey == "email" && emailIsAuto()) {
            entry.value = std::string();
            entry.displayValue = std::string();
        } else {
            entry.value = current;
            entry.displayValue = memberDisplayValue(current);
        }
        member.fieldValues.push_back(std::move(entry));
    }
    return member;
}

std::optional<FormJson> MemberFormState::financialCollection(const std::string& today) const {
    if (!showPaymentTab() || !collectMembershipFee) return std::nullopt;
    FormJson collection = FormJson::object();
    collection["library_id"] = paymentLibraryId ? *paymentLibraryId : preferredPaymentLibraryId().value_or("");
    collection["payment_date"] = today;
    collection["method"] = paymentMethod;
    collection["reference"] = trim(paymentReference);
    return collection;
}

std::optional<std::string> MemberFormState::uploadPath() const {
    return memberProfileImageUploadPath(!isEditing(), imageChanged, imagePath);
}

void MemberFormState::resetForNextMember(const std::string& createdNotice) {
    status = "active";
    libraryIds = defaultLibraries(planId);
    values = FormJson::object();
    imagePath.reset();
    imageChanged = false;
    collectMembershipFee = fees().totalMinor() > 0;
    paymentMethod = "cash";
    paymentLibraryId = preferredPaymentLibraryId();
    paymentReference.clear();
    tabIndex = CommonDataTab;
    errorMessage.reset();
    notice = createdNotice;
    ensureDefaults();
    _initial = fingerprint();
}

// --- Settings ------------------------------------------------------------------------------------

bool MemberFormState::applyMemberIdSettings(int request, const MemberIdSettingsPreview& preview) {
    if (!isNewestMemberIdSettingsRequest(request)) return false;
    _memberIdSettings = preview;
    if (preview.settings.mode == "auto") values.erase(kMemberIdField);
    return true;
}

void MemberFormState::applyMemberEmailSettings(const MemberEmailSettingsPreview& preview) {
    _memberEmailSettings = preview;
    if (emailIsAuto()) values["email"] = "";
    if (preview.domainAdjusted && !preview.message.empty()) {
        notice = preview.message;
        errorMessage.reset();
    }
}

// --- Helpers -------------------------------------------------------------------------------------

std::optional<std::string> MemberFormState::preferredPaymentLibraryId() const {
    if (_context.activeLibraryId && memberFormHasId(libraryIds, *_context.activeLibraryId)) return _context.activeLibraryId;
    if (!libraryIds.empty()) return libraryIds.front();
    return std::nullopt;
}

std::vector<std::string> MemberFormState::defaultLibraries(const std::optional<std::string>& forPlan) const {
    std::vector<std::string> known;
    for (const auto& library : _inputs.libraries) known.push_back(library.id);
    if (!isEditing() && _inputs.initialLibraryIds && !_inputs.initialLibraryIds->empty()) {
        std::vector<std::string> kept;
        for (const auto& id : *_inputs.initialLibraryIds) {
            if (memberFormHasId(known, id) && !memberFormHasId(kept, id)) kept.push_back(id);
        }
        if (!kept.empty()) return kept;
    }
    std::vector<std::string> candidates = known;
    for (const auto& plan : _inputs.membershipPlans) {
        if (forPlan && plan.id == *forPlan && !plan.libraryIds.empty()) candidates = plan.libraryIds;
    }
    if (_context.activeLibraryId && memberFormHasId(candidates, *_context.activeLibraryId)) return {*_context.activeLibraryId};
    return memberFormUniqueIds(candidates);
}

FormJson MemberFormState::phonePayload(const std::string& phone, const std::string& dialingCode, const std::string& iso,
                                       const std::string& country) const {
    // The member's own country when the record names any of it (a stored dialing code alone must
    // not give way to the administrator's country code); else the administrator's country.
    const bool own = !dialingCode.empty() || !iso.empty() || !country.empty();
    const auto part = [own](const std::string& mine, const std::string& admin) -> std::optional<std::string_view> {
        const std::string& chosen = own ? mine : admin;
        if (chosen.empty()) return std::nullopt;
        return std::string_view(chosen);
    };
    const Country& resolved = CountryService::getByCodeOrDialingCode(part(dialingCode, _context.adminDialingCode),
                                                                     part(iso, _context.adminCountryIso),
                                                                     part(country, _context.adminCountry));
    FormJson map = FormJson::object();
    map["phone"] = trim(phone);
    map["dialing_code"] = resolved.dialingCode;
    map["country"] = resolved.name;
    map["country_iso"] = resolved.isoCode();
    return map;
}

void MemberFormState::ensureDefaults() {
    for (const auto& field : fields()) {
        if (values.contains(field.fieldKey)) continue;
        if (field.inputType == "phone") {
            values[field.fieldKey] = phonePayload("", "", "", "");
            continue;
        }
        const auto fallback = field.validation.is_object() ? field.validation.find("default_value") : field.validation.end();
        values[field.fieldKey] =
            field.validation.is_object() && fallback != field.validation.end() ? *fallback : FormJson(std::string());
    }
    if (values.contains("phone") && !values["phone"].is_object()) {
        const Member* member = _inputs.member ? &*_inputs.member : nullptr;
        values["phone"] = phonePayload(memberDisplayValue(values["phone"]),
                                       member ? member->dialingCode.value_or("") : std::string(),
                                       member ? member->countryIso.value_or("") : std::string(),
                                       member ? member->country.value_or("") : std::string());
    }
}

}  // namespace shelvora

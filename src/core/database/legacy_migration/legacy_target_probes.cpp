#include "core/database/legacy_migration/legacy_target_probes.h"

namespace shelvora::legacy_migration {

namespace {

std::optional<std::string> takenAnswer(bool taken) { return taken ? std::optional<std::string>("1") : std::nullopt; }

}  // namespace

std::optional<std::string> LegacyTargetProbes::ask(const LegacyTargetLookup& lookup, Kind kind,
                                                   const std::string& question) {
    switch (kind) {
        case Kind::memberTypes: return lookup.memberTypes().dump();
        case Kind::memberTypeFields: return lookup.memberTypeFields().dump();
        case Kind::membershipPlans: return lookup.membershipPlans().dump();
        case Kind::memberTypeCode: return takenAnswer(lookup.memberTypeCodeTaken(question));
        case Kind::planCode: return takenAnswer(lookup.membershipPlanCodeTaken(question));
        case Kind::memberIdHolder: return lookup.memberIdHolder(question);
        case Kind::userIdHolder: return lookup.userIdHolder(std::stoll(question));
        case Kind::invoiceNumberTaken: return takenAnswer(lookup.invoiceNumberTaken(question));
        case Kind::invoiceNumberHolder: return lookup.invoiceNumberHolder(question);
    }
    return std::nullopt;
}

bool LegacyTargetProbes::answeredAlikeBy(const LegacyTargetLookup& lookup) const {
    for (const auto& [key, answer] : _answers) {
        if (ask(lookup, static_cast<Kind>(key.front()), key.substr(1)) != answer) return false;
    }
    return true;
}

std::optional<std::string> LegacyRecordingTargetLookup::asked(Kind kind, const std::string& question) const {
    auto answer = LegacyTargetProbes::ask(_inner, kind, question);
    _record._answers.insert_or_assign(static_cast<char>(kind) + question, answer);
    return answer;
}

Json LegacyRecordingTargetLookup::memberTypes() const {
    const Json types = _inner.memberTypes();
    _record._answers.insert_or_assign(std::string(1, static_cast<char>(Kind::memberTypes)), types.dump());
    return types;
}

Json LegacyRecordingTargetLookup::memberTypeFields() const {
    const Json fields = _inner.memberTypeFields();
    _record._answers.insert_or_assign(std::string(1, static_cast<char>(Kind::memberTypeFields)), fields.dump());
    return fields;
}

Json LegacyRecordingTargetLookup::membershipPlans() const {
    const Json plans = _inner.membershipPlans();
    _record._answers.insert_or_assign(std::string(1, static_cast<char>(Kind::membershipPlans)), plans.dump());
    return plans;
}

bool LegacyRecordingTargetLookup::memberTypeCodeTaken(const std::string& code) const {
    return asked(Kind::memberTypeCode, code).has_value();
}

bool LegacyRecordingTargetLookup::membershipPlanCodeTaken(const std::string& code) const {
    return asked(Kind::planCode, code).has_value();
}

std::optional<std::string> LegacyRecordingTargetLookup::memberIdHolder(const std::string& uniqueValue) const {
    return asked(Kind::memberIdHolder, uniqueValue);
}

std::optional<std::string> LegacyRecordingTargetLookup::userIdHolder(std::int64_t userId) const {
    return asked(Kind::userIdHolder, std::to_string(userId));
}

bool LegacyRecordingTargetLookup::invoiceNumberTaken(const std::string& invoiceNumber) const {
    return asked(Kind::invoiceNumberTaken, invoiceNumber).has_value();
}

std::optional<std::string> LegacyRecordingTargetLookup::invoiceNumberHolder(const std::string& invoiceNumber) const {
    return asked(Kind::invoiceNumberHolder, invoiceNumber);
}

}  // namespace shelvora::legacy_migration

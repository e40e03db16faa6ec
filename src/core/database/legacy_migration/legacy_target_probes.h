#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/database/legacy_migration/legacy_target_lookup.h"

namespace shelvora::legacy_migration {

// Every question one conversion asked of the organization it migrates into, with its answer, so
// that rows converted earlier can be shown to be the rows a conversion now would make: the store
// may have gained a member, an account or an invoice number in between. A question asked twice is
// kept once.
class LegacyTargetProbes {
public:
    // Asks every question again: true when each gets the answer it got before.
    bool answeredAlikeBy(const LegacyTargetLookup& lookup) const;
    std::size_t size() const { return _answers.size(); }

private:
    friend class LegacyRecordingTargetLookup;
    enum class Kind : char {
        memberTypes = 't',
        memberTypeFields = 'f',
        membershipPlans = 'p',
        memberTypeCode = 'c',
        planCode = 'k',
        memberIdHolder = 'm',
        userIdHolder = 'u',
        invoiceNumberTaken = 'i',
        invoiceNumberHolder = 'h',
    };
    static std::optional<std::string> ask(const LegacyTargetLookup& lookup, Kind kind, const std::string& question);

    // The kind's letter and the question, to the answer (none: not taken or no holder).
    std::unordered_map<std::string, std::optional<std::string>> _answers;
};

// Passes each question to the store's lookup and writes it with its answer into the probes.
class LegacyRecordingTargetLookup final : public LegacyTargetLookup {
public:
    LegacyRecordingTargetLookup(const LegacyTargetLookup& inner, LegacyTargetProbes& record)
        : _inner(inner), _record(record) {}

    Json memberTypes() const override;
    Json memberTypeFields() const override;
    Json membershipPlans() const override;
    bool memberTypeCodeTaken(const std::string& code) const override;
    bool membershipPlanCodeTaken(const std::string& code) const override;
    std::optional<std::string> memberIdHolder(const std::string& uniqueValue) const override;
    std::optional<std::string> userIdHolder(std::int64_t userId) const override;
    bool invoiceNumberTaken(const std::string& invoiceNumber) const override;
    std::optional<std::string> invoiceNumberHolder(const std::string& invoiceNumber) const override;

private:
    using Kind = LegacyTargetProbes::Kind;
    std::optional<std::string> asked(Kind kind, const std::string& question) const;

    const LegacyTargetLookup& _inner;
    LegacyTargetProbes& _record;
};

}  // namespace shelvora::legacy_migration

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// What the conversion must know of the organization it migrates into, so that new rows neither
// collide with records the organization already holds nor duplicate what it can reuse. The store
// answers with index probes; a probe takes the value as it will be stored.
class LegacyTargetLookup {
public:
    virtual ~LegacyTargetLookup() = default;

    // The organization's member types ("id", "name", "template_key", "code"), their fields
    // ("member_type_id", "field_key") and its plans ("id", "name", "code").
    virtual Json memberTypes() const = 0;
    virtual Json memberTypeFields() const = 0;
    virtual Json membershipPlans() const = 0;

    virtual bool memberTypeCodeTaken(const std::string& code) const = 0;
    virtual bool membershipPlanCodeTaken(const std::string& code) const = 0;
    // The member that holds a Member ID (by its stored unique value, the lookup key), if any.
    // A member this conversion made in an earlier run of the same file holds its own number.
    virtual std::optional<std::string> memberIdHolder(const std::string& uniqueValue) const = 0;
    // The "uuid" of the user with the id, if any.
    virtual std::optional<std::string> userIdHolder(std::int64_t userId) const = 0;
    virtual bool invoiceNumberTaken(const std::string& invoiceNumber) const = 0;
    // The invoice that holds an invoice number in the library migrated into, if any, so that an
    // earlier run of the same file keeps its own numbers. A lookup that cannot name the holder
    // answers an empty id for a taken number.
    virtual std::optional<std::string> invoiceNumberHolder(const std::string& invoiceNumber) const {
        return invoiceNumberTaken(invoiceNumber) ? std::optional<std::string>(std::string()) : std::nullopt;
    }
};

}  // namespace shelvora::legacy_migration

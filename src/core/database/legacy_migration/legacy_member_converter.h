#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_media_exporter.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

// A borrower's contact as the member store keeps it.
struct LegacyMemberContact {
    std::optional<std::string> email;
    std::optional<std::string> phone;
    std::optional<std::string> address;
    // The legacy e-mail held text that is not an address and was dropped.
    bool emailDropped = false;
};

struct LegacyMemberOptions {
    // Profile photos are exported only when that area is migrated.
    bool profileImages = false;
    const LegacyMediaExporter* exporter = nullptr;
    const LegacyMediaLookup* profileLookup = nullptr;
    std::filesystem::path mediaDirectory;
    std::function<void(const LegacyMigrationProgress&)> progress;
};

// Turns each legacy borrower into a user, a member, its library link, its field values and one
// membership period, and recovers as inactive members the borrowers that issue history names but
// no borrower record supplies, so their history is kept. Passwords are never carried over.
class LegacyMemberConverter {
public:
    LegacyMemberConverter(LegacyConversionContext& context, LegacyMemberOptions options = {});

    void convertBorrowers(const LegacyKeyedIds& memberTypes, const LegacyKeyedIds& plans,
                          const LegacyFieldDefinitions& definitions);
    void recoverCirculationMembers(const std::string& defaultTypeId, const std::string& defaultPlanId);

    // Lookup key of a legacy member id to the member id; the first borrower with a key wins.
    const LegacyKeyedIds& memberIndex() const { return _memberIndex; }

    // The user id a key's digest gives, between -2000000000 and -1 (before collisions are settled).
    static std::int64_t negativeUserId(const LegacyMigrationSession& session, const std::string& key);
    static LegacyMemberContact normalizeContact(const Json& legacyRow);
    static bool hasMediaValue(const Json& value);
    static std::int64_t recoveredMemberReferenceCount(const Json& mappings);
    // Whether the mapping is of a member recovered from issue history.
    static bool isRecoveredMemberReference(const Json& mapping);

private:
    // The digest's user id, or the next free one below it when another user of the bundle or of
    // the organization holds it: the later row in rowid order moves.
    std::int64_t allocateUserId(const std::string& key, const std::string& uuid);
    // Whether a Member ID is given out already, here or to another member of the organization.
    bool cardNumberTaken(const std::string& cardNumber, const std::string& memberId) const;
    void addMemberIdValue(const std::string& memberId, const std::string& cardNumber);

    LegacyConversionContext& _context;
    LegacyMemberOptions _options;
    LegacyKeyedIds _memberIndex;
    std::unordered_set<std::string> _usedCardNumbers;
    std::unordered_set<std::int64_t> _usedUserIds;
};

}  // namespace shelvora::legacy_migration

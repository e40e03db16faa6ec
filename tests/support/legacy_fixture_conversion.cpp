#include "support/legacy_fixture_conversion.h"

#include "core/database/legacy_migration/legacy_bundle_spool.h"
#include "core/database/legacy_migration/legacy_catalogue_converter.h"
#include "core/database/legacy_migration/legacy_circulation_converter.h"
#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_member_converter.h"
#include "core/database/legacy_migration/legacy_membership_converter.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::testing {

using namespace legacy_migration;

LegacyCanonicalBundle convertLegacyFixture(sqlite::Connection& legacy, const LegacyMigrationSession& session,
                                           const LegacyTargetLookup& target, const LegacyFixtureConversion& options) {
    LegacyCanonicalBundle bundle;
    if (!options.spoolDirectory.empty()) {
        bundle.spool = std::make_shared<LegacyBundleSpool>(options.spoolDirectory, options.spoolRowsInMemory);
    }
    for (const auto& message : session.messages) bundle.messages.push_back(message.toDatabaseRow());
    LegacyConversionContext context{legacy,          session,       options.tenantId, options.libraryId,
                                    options.timestamp, target,      bundle,           options.actingUserId,
                                    options.zone,    options.today};
    const auto memberDefinitions =
        readLegacyFieldDefinitions(legacy, session, "borrowerSettings", {"catName", "brrCategory", "category"}, 5);
    LegacyMembershipConverter membership(context);
    const auto types = membership.buildMemberTypes(memberDefinitions);
    const auto plans = membership.buildMembershipPlans();
    LegacyMemberConverter members(context);
    if (session.hasTable("borrowerDetails")) members.convertBorrowers(types, plans, memberDefinitions);
    if (session.hasTable("issuedItem") && !types.empty() && !plans.empty()) {
        members.recoverCirculationMembers(types.entries().front().second, plans.entries().front().second);
    }
    const auto itemDefinitions =
        readLegacyFieldDefinitions(legacy, session, "itemSettings", {"catName", "itemCat", "category"}, 8);
    const auto categories = LegacyCollectionCategories::read(context);
    LegacyCatalogueConverter catalogue(context);
    const auto collection = catalogue.build(itemDefinitions, categories);
    LegacyCirculationConverter circulation(context, members.memberIndex(), collection);
    if (session.hasTable("issuedItem")) circulation.convertIssues();
    if (session.hasTable("reservationList")) circulation.convertReservations();

    Json counts = Json::object();
    for (const auto& [table, count] : session.counts) counts[table] = count;
    bundle.run = Json{{"id", session.runId},
                      {"tenant_id", options.tenantId},
                      {"library_id", options.libraryId},
                      {"source_fingerprint", session.sourceFingerprint},
                      {"source_file_name", session.sourceFileName},
                      {"source_size", session.sourceSize},
                      {"schema_fingerprint", session.schemaFingerprint},
                      {"legacy_family", familyKey(session.family)},
                      {"engine_version", "1.5.1"},
                      {"source_counts_json", counts.dump()},
                      {"started_by", options.actingUserId},
                      {"started_at", options.timestamp},
                      {"created_at", options.timestamp},
                      {"updated_at", options.timestamp}};
    Json expected = Json::object();
    for (const auto& table : bundle.tableNames()) expected[table] = bundle.rowCount(table);
    bundle.report = Json{{"engine_version", "1.5.1"}, {"expected_target_counts", expected}};
    return bundle;
}

}  // namespace shelvora::testing

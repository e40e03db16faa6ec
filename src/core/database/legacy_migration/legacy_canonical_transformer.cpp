#include "core/database/legacy_migration/legacy_canonical_transformer.h"

#include "core/database/legacy_migration/legacy_remap_source_reader.h"

#include <cstdio>
#include <system_error>
#include <unordered_set>

#include "core/database/legacy_migration/legacy_accounts_converter.h"
#include "core/database/legacy_migration/legacy_catalogue_converter.h"
#include "core/database/legacy_migration/legacy_circulation_converter.h"
#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_database_reader.h"
#include "core/database/legacy_migration/legacy_material_type_step.h"
#include "core/database/legacy_migration/legacy_media_exporter.h"
#include "core/database/legacy_migration/legacy_member_converter.h"
#include "core/database/legacy_migration/legacy_membership_converter.h"
#include "core/database/legacy_migration/legacy_organization_zone.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/legacy_migration/legacy_transform_report.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_formatter.h"
#include "core/utils/iso_time.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::legacy_migration {

namespace fs = std::filesystem;

namespace {

using Area = LegacyMigrationArea;

// The target tables each area writes; the area filter keeps only those of the selected areas.
const std::map<Area, std::vector<std::string>>& areaTables() {
    static const std::map<Area, std::vector<std::string>> tables{
        {Area::members,
         {"member_types", "member_type_fields", "membership_plans", "membership_plan_libraries", "membership_rule_groups",
          "membership_rules", "users", "members", "member_libraries", "member_membership_periods",
          "member_field_values"}},
        {Area::collection,
         {"collection_material_types", "catalogs", "catalog_publications", "catalog_contributors",
          "catalog_classifications", "tenant_catalogs", "library_catalogs", "copies", "copy_identifiers",
          "copy_events"}},
        {Area::circulation, {"circulation_transactions", "circulation_events"}},
        {Area::payments,
         {"account_invoices", "account_invoice_items", "account_payments", "account_transactions", "account_events"}},
    };
    return tables;
}

std::string dayText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<LegacyMediaLookup> lookupOf(const LegacyTransformRequest& request, Area area) {
    const auto found = request.stagedArchives.find(area);
    if (found == request.stagedArchives.end()) return std::nullopt;
    return LegacyMediaExporter::createLookup(found->second);
}

std::int64_t definitionCount(const LegacyFieldDefinitions& definitions) {
    std::int64_t count = 0;
    for (const auto& [category, list] : definitions) count += static_cast<std::int64_t>(list.size());
    return count;
}

// Auxiliary tables the analysis found without rowids cannot be read in order and are left out.
std::unordered_set<std::string> unreadableAuxiliaryTables(const LegacyMigrationSession& session) {
    std::unordered_set<std::string> tables;
    for (const auto& message : session.messages) {
        if (message.code != "legacy_auxiliary_table_without_rowid") continue;
        const auto listed = message.details.find("tables");
        if (listed == message.details.end() || !listed->is_array()) continue;
        for (const auto& table : *listed) tables.insert(legacyText(table));
    }
    return tables;
}

void preserveAuxiliaryRecords(LegacyConversionContext& ctx) {
    const auto unreadable = unreadableAuxiliaryTables(ctx.session);
    for (const auto& table : LegacyDatabaseReader::auxiliaryTables()) {
        if (!ctx.session.hasTable(table) || unreadable.count(table)) continue;
        LegacyPagedReader rows = ctx.pages(table, 100);
        while (auto row = rows.next()) ctx.bundle.addSourceRecord(legacySourceRecordRow(ctx.session, table, *row));
    }
}

// One warning per legacy table whose text held invalid UTF-8 (the characters were replaced).
void warnReplacedText(LegacyConversionContext& ctx) {
    for (const auto& [table, cells] : ctx.replacedTextCells) {
        ctx.bundle.addMessage(legacyMessageRow(ctx.session, "legacy_text_encoding_replaced",
                                               "Some text in this legacy table was not valid UTF-8; the unreadable "
                                               "characters were replaced and the rows were kept.",
                                               Json{{"cells", cells}}, std::nullopt, table));
    }
}

void retainSelectedAreas(LegacyCanonicalBundle& bundle, const LegacyMigrationSelection& selection) {
    std::set<std::string> allowed;
    for (const auto& [area, tables] : areaTables()) {
        if (selection.includes(area)) allowed.insert(tables.begin(), tables.end());
    }
    bundle.retainTables(allowed);
}

// Deletes exported images no remaining row refers to; gives how many values rows refer to.
std::int64_t removeUnreferencedMedia(const fs::path& mediaDirectory, const std::set<std::string>& referenced) {
    std::error_code error;
    if (!fs::exists(mediaDirectory, error)) return 0;
    std::vector<fs::path> unreferenced;
    for (auto entry = fs::recursive_directory_iterator(mediaDirectory); entry != fs::recursive_directory_iterator();
         ++entry) {
        // Links are neither followed nor kept: only directories are walked into.
        if (entry->symlink_status().type() == fs::file_type::directory) continue;
        if (!referenced.count(entry->path().string())) unreferenced.push_back(entry->path());
    }
    for (const auto& path : unreferenced) fs::remove(path);
    return static_cast<std::int64_t>(referenced.size());
}

}  // namespace

LegacyCanonicalTransformer::LegacyCanonicalTransformer(std::shared_ptr<const ImageCodec> codec, const Clock& clock)
    : _clock(clock), _codec(std::move(codec)) {}

double LegacyCanonicalTransformer::percent(std::int64_t valid, std::int64_t total) {
    if (total <= 0) return 100.0;
    // Hundredths of a percent, halves away from zero, in integers so 2 of 3 is exactly 66.67.
    const std::int64_t scaled = (valid * 10000 * 2 + total) / (2 * total);
    return static_cast<double>(scaled) / 100.0;
}

LegacyCanonicalBundle LegacyCanonicalTransformer::transform(const LegacyMigrationSession& session,
                                                            const LegacyTargetLookup& target,
                                                            const LegacyTransformRequest& request) const {
    if (!session.canMigrate()) throw refusalError(RefusalCode::legacy_database_unsafe);
    auto database =
        SqliteDatabase::openOutsideFile(session.workingCopyPath, std::nullopt, sqlite::Connection::OpenMode::ReadOnly);

    const Json& state = request.targetState;
    const Json tenant = state.contains("tenant") && state["tenant"].is_object() ? state["tenant"] : Json::object();
    const std::string zone = legacyOrganizationZone(state);
    const auto now = _clock.now();

    LegacyCanonicalBundle bundle;
    LegacyBundleFigures figures;
    bundle.observer = &figures;
    if (!request.spoolDirectory.empty())
        bundle.spool = std::make_shared<LegacyBundleSpool>(request.spoolDirectory, request.spoolRowsInMemory);
    for (const auto& message : session.messages) bundle.addMessage(message.toDatabaseRow());

    LegacyConversionContext ctx{database, session, request.tenantId, request.libraryId, formatUtcIsoTimeMillis(now),
                                target, bundle, request.actingUserId, zone, dayText(DateFormatter::today(zone, _clock)),
                                tenant, legacyText(tenant.value("currency_code", Json()), "INR"), {}};

    const auto selected = [&](Area area) { return request.selection.includes(area); };
    const auto profileLookup = lookupOf(request, Area::profileImages);
    const auto coverLookup = lookupOf(request, Area::coverImages);
    const LegacyMediaExporter exporter(_codec);

    const LegacyFieldDefinitions itemDefinitions =
        selected(Area::collection)
            ? readLegacyFieldDefinitions(database, session, "itemSettings", {"catName", "itemCat", "category"}, 8)
            : LegacyFieldDefinitions{};
    const LegacyFieldDefinitions memberDefinitions =
        selected(Area::members)
            ? readLegacyFieldDefinitions(database, session, "borrowerSettings", {"catName", "brrCategory", "category"}, 5)
            : LegacyFieldDefinitions{};

    LegacyMaterialTypeStep materials(ctx, legacyMapRows(state.value("material_types", Json())), itemDefinitions);
    if (selected(Area::collection)) {
        materials.readItemCategories();
        materials.readItemValues();
    }

    if (request.progress) request.progress({"membership", 0, 1, "Preparing member types and membership plans"});
    LegacyMembershipConverter membership(ctx);
    const LegacyKeyedIds memberTypes = membership.buildMemberTypes(memberDefinitions);
    const LegacyKeyedIds plans = membership.buildMembershipPlans();

    LegacyMemberOptions memberOptions;
    memberOptions.profileImages = selected(Area::profileImages);
    memberOptions.exporter = &exporter;
    memberOptions.profileLookup = profileLookup ? &*profileLookup : nullptr;
    memberOptions.mediaDirectory = request.mediaDirectory;
    memberOptions.progress = request.progress;
    LegacyMemberConverter members(ctx, memberOptions);
    if (selected(Area::members) && session.hasTable("borrowerDetails"))
        members.convertBorrowers(memberTypes, plans, memberDefinitions);
    if (selected(Area::circulation) && session.hasTable("issuedItem")) {
        const auto firstOf = [](const LegacyKeyedIds& ids) {
            return ids.empty() ? std::string() : ids.entries().front().second;
        };
        members.recoverCirculationMembers(firstOf(memberTypes), firstOf(plans));
    }

    const auto categories = LegacyCollectionCategories::read(ctx);
    LegacyCollectionResult collection;
    if (selected(Area::collection)) {
        LegacyCatalogueOptions options;
        options.coverImages = selected(Area::coverImages);
        options.exporter = &exporter;
        options.coverLookup = coverLookup ? &*coverLookup : nullptr;
        options.mediaDirectory = request.mediaDirectory;
        options.categoryKeys = materials.categoryKeys();
        options.progress = request.progress;
        collection = LegacyCatalogueConverter(ctx, std::move(options)).build(itemDefinitions, categories);
    }
    if (selected(Area::circulation)) {
        LegacyCirculationConverter circulation(ctx, members.memberIndex(), collection, request.progress);
        circulation.convertIssues();
        if (session.hasTable("reservationList")) circulation.convertReservations();
    }
    if (selected(Area::payments)) LegacyAccountsConverter(ctx, members.memberIndex(), request.progress).convertPayments();

    preserveAuxiliaryRecords(ctx);
    warnReplacedText(ctx);
    retainSelectedAreas(bundle, request.selection);
    bundle.mediaDetected += collection.coversDetected;
    bundle.mediaSkipped += collection.coversSkipped;
    bundle.mediaExported = removeUnreferencedMedia(request.mediaDirectory, figures.referencedMedia());
    bundle.mediaFilesBesideSource = exporter.filesAskedBesideSource();

    Json expected = Json::object();
    for (const auto& table : bundle.tableNames()) expected[table] = bundle.rowCount(table);
    const auto tally = figures.tally();
    Json validation = legacyPreflightValidation(bundle, session.counts, tally, figures.relationships());
    bundle.report = legacyTransformReport(LegacyReportInputs{session, request.selection, bundle, tally, figures, std::move(expected),
                                                             std::move(validation), definitionCount(itemDefinitions),
                                                             definitionCount(memberDefinitions)});
    bundle.run = legacyRunRow(session, request.tenantId, request.libraryId, request.actingUserId, ctx.timestamp);
    bundle.run["timezone"] = ctx.zoneId;
    bundle.observer = nullptr;
    return bundle;
}

Json LegacyCanonicalTransformer::readRemapSourceBatch(const Json& requests,
                                                      const LegacyMigrationSession& session) const {
    LegacyRemapSourceReader::checkBatch(requests, session);
    LegacyRemapSourceReader reader(session);
    return reader.readRemapSourceBatch(requests);
}

Json LegacyCanonicalTransformer::readRemapSourceFieldLabels(const LegacyMigrationSession& session) const {
    LegacyRemapSourceReader reader(session);
    return reader.readRemapSourceFieldLabels();
}

}  // namespace shelvora::legacy_migration

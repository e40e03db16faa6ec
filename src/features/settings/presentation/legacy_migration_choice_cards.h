#pragma once

#include <QFrame>

#include <set>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora {

struct LegacyMigrationTexts;

// The chosen areas after one chip is toggled: selecting adds what the area needs, deselecting
// removes what needs it.
std::set<legacy_migration::LegacyMigrationArea> legacyAreasAfterChange(std::set<legacy_migration::LegacyMigrationArea> areas,
                                                                       legacy_migration::LegacyMigrationArea area,
                                                                       bool selected);
// The sum of a report's per-table counts; a value that is not a whole number counts 0.
std::int64_t legacySumReportCounts(const legacy_migration::Json& value);

// "Choose data to migrate": one toggle chip per data area, and a warning when none is chosen.
class LegacyMigrationSelectionCard : public QFrame {
    Q_OBJECT
public:
    LegacyMigrationSelectionCard(const LegacyMigrationTexts& texts,
                                 const std::set<legacy_migration::LegacyMigrationArea>& areas, bool enabled,
                                 QWidget* parent = nullptr);

signals:
    void areaChanged(legacy_migration::LegacyMigrationArea area, bool selected);
};

// The finished migration: images, records, the merge's figures, warnings, where the recovery
// backup and the report were saved, and the validation details.
class LegacyMigrationResultCard : public QFrame {
    Q_OBJECT
public:
    LegacyMigrationResultCard(const LegacyMigrationTexts& texts, const legacy_migration::LegacyMigrationResult& result,
                              QWidget* parent = nullptr);
};

}  // namespace shelvora

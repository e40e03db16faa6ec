#pragma once

#include <functional>

#include <nlohmann/json.hpp>

#include "features/settings/domain/data_migration_rules.h"

class QWidget;

namespace shelvora {

// "Review migration": what a transfer is about to move. A press outside does not close it; the
// answer is true only for "Confirm and start".
void openMigrationPreviewDialog(QWidget* parent, bool standaloneToCloud, const data_migration::PreviewTotals& totals,
                                std::function<void(bool confirmed)> answer);

// "Migration history": the report of one past run, closed by its button or a press outside.
void openMigrationRunReport(QWidget* parent, const nlohmann::ordered_json& run);

}  // namespace shelvora

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"

// The organization's own card templates and its card settings. Built-in starter templates live in
// the card screens; the store never lists them and saves a starter as a new template.
namespace shelvora::library_cards {

bool isStarterTemplateId(const std::string& id);

// A stored row as answered: flags as booleans, is_starter, the decoded template_json and its
// canvas and sides.
Json templateRow(const Json& stored);

// The organization's templates that are not archived and not protected, default first, then the
// most recently changed.
std::vector<Json> templateRows(const CardScope& scope);

// A stored id of the organization updates that template ("library_cards.update"); none, a
// starter id or an unknown one creates a new template ("library_cards.create"). Refuses
// "Template name is required." and, for a stored template, "A card template with this name
// already exists."; a new template takes the next free name ("Name 2").
Json saveTemplate(const CardScope& scope, const Json& payload, const std::optional<std::string>& templateId);

// Refuses "Template not found." outside the organization and "Default templates cannot be
// deleted." for a protected row.
Json archiveTemplate(const CardScope& scope, const std::string& templateId);

// Clears every default flag of the organization, sets the template's and records its id as the
// settings' "default_template_id"; a starter answers the starter marker.
Json setDefaultTemplate(const CardScope& scope, const std::string& templateId);

// The card settings with their defaults filled in; the first read stores the defaults.
Json settings(const CardScope& scope);
// The settings read, overlaid with the given values, stored and answered.
Json saveSettings(const CardScope& scope, const Json& values);
// Stores the whole settings object, keeping the row's created_at unless one is given.
void writeSettings(const CardScope& scope, const Json& values, const std::optional<std::string>& createdAt = std::nullopt);

}  // namespace shelvora::library_cards

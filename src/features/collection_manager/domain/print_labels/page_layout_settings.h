#pragma once

#include <string>
#include <vector>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_value_readers.h"

// The organization's label settings (current layout, saved layout templates, default layout
// template) and the saved custom layout templates, with their portable ".shvlayout" form.
namespace shelvora::print_labels {

inline constexpr std::string_view kDefaultLayoutTemplateId = "preset-a4_barcode_3x8";

// Defaults, then every stored key, then the five keys the page reads set in their normal form.
// Throws LabelShapeError for a stored page_layout (or a template's layout) that is no object.
Json normalizedPrintLabelSettings(const Json& settings, SystemTime now);
// Exactly id, name, created_at, updated_at and layout; a missing id gets "layout-<microseconds>".
Json normalizedPageLayoutTemplate(const Json& layoutTemplate, SystemTime now);
// The object items of a list, each normalised; anything else gives an empty list.
Json normalizedPageLayoutTemplates(const Json& value, SystemTime now);

std::string newLayoutTemplateId(SystemTime now);

Json portablePageLayoutPackage(const Json& layoutTemplate, SystemTime now);
// Accepts a ".shvlayout" object, an object holding "layout", or a bare layout; throws
// LabelFormatError("Invalid label page layout package") when the chosen part is no object.
Json pageLayoutTemplateFromPortablePackage(const Json& package, const std::string& fallbackName, SystemTime now);
std::string pageLayoutExportFileName(const Json& layoutTemplate);

}  // namespace shelvora::print_labels

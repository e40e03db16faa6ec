#pragma once

#include <optional>
#include <string>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_template_texts.h"
#include "core/domain/print_labels/label_value_readers.h"

// A label template is a plain JSON object: its size and print aids ("canvas"), its elements
// ("design") and the page layout it carries. Every reader normalises it first.
namespace shelvora::print_labels {

// Keeps every key; rebuilds "canvas" (exactly six keys), "design" (schema and single_side under
// the stored design keys, then the map elements) and "page_layout". Throws LabelShapeError when
// canvas, design or page_layout is present but no object, or elements is present but no list.
Json normalizeLabelTemplate(const Json& labelTemplate);

// A new element of `type` placed below the `index` elements already there. Its id takes the
// microseconds of `now` from the process-wide id counter, so elements made in one microsecond
// (a held Ctrl+D) never share an id.
Json createLabelElement(const std::string& type, int index, SystemTime now);

// True for `protected` true or an id beginning with "starter-".
bool isProtectedLabelTemplate(const Json& labelTemplate);
// The normalised template to edit in place, or, for a copy or a protected template, an unsaved
// active copy named "<name> Copy".
Json labelTemplateDraft(const Json& labelTemplate, bool copy);
// The trimmed id under which the template may be saved in place; nothing for a protected
// template or an empty id.
std::optional<std::string> editableLabelTemplateId(const Json& labelTemplate);

std::string labelElementTypeLabel(const LabelTemplateTexts& texts, const Json& element);
std::string labelElementObjectLabel(const LabelTemplateTexts& texts, const Json& element);
std::string labelBindingLabel(const LabelTemplateTexts& texts, const std::string& binding);

}  // namespace shelvora::print_labels

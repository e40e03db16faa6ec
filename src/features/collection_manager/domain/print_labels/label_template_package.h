#pragma once

#include <string>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_value_readers.h"

// The portable ".shvlabel" file: one label template with the images of its image elements
// embedded as data URLs.
namespace shelvora::print_labels {

// Throws LabelFormatError("Template image resource too large") for an image file over 512 KiB.
Json portableLabelTemplatePackage(const Json& labelTemplate, SystemTime now);
// One image element's resource: element_id, name, source and, when an image was found, data_url.
// Only files that hold a PNG, JPEG or WebP picture are embedded.
Json portableLabelResourceForElement(const Json& element);
std::string templateExportFileName(const Json& labelTemplate);
// A new unsaved, unprotected template named "<name> Copy", its images restored from the
// resources. Image values that are not allowed data URLs (a sender's file path) are dropped.
// Throws LabelFormatError("Invalid label template package") for a file that is no package.
Json templateFromPortableLabelPackage(const Json& package, const std::string& fallbackName);

}  // namespace shelvora::print_labels

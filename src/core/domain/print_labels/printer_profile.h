#pragma once

#include <string>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_page_format.h"
#include "core/domain/print_labels/label_value_readers.h"

// Printer calibration profiles: a record with id, name, is_default and the settings under
// "profile_json", their page format and the portable ".shvprinter" file.
namespace shelvora::print_labels {

inline constexpr std::string_view kDefaultPrinterProfileName = "Label Printer Profile";

// The settings of a profile record; an empty object when missing or not an object.
Json printerProfileSettings(const Json& profile);
// The page of the profile's paper ("letter", "roll 50mm" or "50mm roll", ...; A4 otherwise),
// swapped for a "landscape" orientation in any letter case; rolls are 297 mm long.
LabelPageFormat printerProfilePageFormat(const Json* profile);

Json portablePrinterProfilePackage(const Json& profile, SystemTime now);
// Throws LabelFormatError("Invalid label printer profile package") when the chosen part is no
// object.
Json printerProfileFromPortablePackage(const Json& package, const std::string& fallbackName);
std::string printerProfileExportFileName(const Json& profile);

}  // namespace shelvora::print_labels

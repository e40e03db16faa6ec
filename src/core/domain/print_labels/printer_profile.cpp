#include "core/domain/print_labels/printer_profile.h"

#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_portable_file.h"

namespace shelvora::print_labels {

Json printerProfileSettings(const Json& profile) {
    if (!profile.is_object()) return Json::object();
    const auto it = profile.find("profile_json");
    return it != profile.end() && it->is_object() ? *it : Json::object();
}

LabelPageFormat printerProfilePageFormat(const Json* profile) {
    const Json settings = profile ? printerProfileSettings(*profile) : Json::object();
    const std::string paper = toLowerAscii(labelHasValue(settings, "page_size") ? labelTextAt(settings, "page_size") : "A4");
    constexpr double kRollLengthPt = 297 * kPointsPerMm;
    LabelPageFormat format{210 * kPointsPerMm, 297 * kPointsPerMm, 0};
    if (paper == "letter") format = {612, 792, 0};
    if (paper == "roll 50mm" || paper == "50mm roll") format = {50 * kPointsPerMm, kRollLengthPt, 0};
    if (paper == "roll 60mm" || paper == "60mm roll") format = {60 * kPointsPerMm, kRollLengthPt, 0};
    if (paper == "roll 80mm" || paper == "80mm roll") format = {80 * kPointsPerMm, kRollLengthPt, 0};
    const std::string orientation =
        toLowerAscii(labelHasValue(settings, "page_orientation") ? labelTextAt(settings, "page_orientation") : "portrait");
    if (orientation == "landscape") std::swap(format.widthPt, format.heightPt);
    return format;
}

Json portablePrinterProfilePackage(const Json& profile, SystemTime now) {
    Json body = Json::object();
    body["name"] = labelHasValue(profile, "name") ? profile["name"] : Json(kDefaultPrinterProfileName);
    body["is_default"] = false;
    body["profile_json"] = printerProfileSettings(profile);
    return portableLabelFile("shelvora.print_label_printer_profile", now, "profile", std::move(body));
}

Json printerProfileFromPortablePackage(const Json& package, const std::string& fallbackName) {
    if (!package.is_object()) throw LabelFormatError("Invalid label printer profile package");
    const auto entry = package.find("profile");
    const bool isPackage = package.value("schema", Json()) == "shelvora.print_label_printer_profile";
    const Json taken = entry != package.end() ? *entry : (isPackage ? Json() : package);
    if (!taken.is_object()) throw LabelFormatError("Invalid label printer profile package");
    std::string name = trim(labelHasValue(taken, "name") ? labelTextAt(taken, "name") : fallbackName);
    if (name.empty()) name = kDefaultPrinterProfileName;
    Json profile = Json::object();
    profile["name"] = name;
    profile["is_default"] = false;
    profile["profile_json"] = printerProfileSettings(taken);
    return profile;
}

std::string printerProfileExportFileName(const Json& profile) {
    const std::string name = labelHasValue(profile, "name") ? labelTextAt(profile, "name") : "label-printer-profile";
    return portableLabelFileStem(name, "label-printer-profile") + ".shvprinter";
}

}  // namespace shelvora::print_labels

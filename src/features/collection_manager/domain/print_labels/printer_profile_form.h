#pragma once

#include <string>

#include "core/domain/print_labels/label_value_readers.h"

// The printer profile dialog's values: what it opens with for a new profile, an edit or a copy,
// the calibration tolerance test and the map its "Save" answers.
namespace shelvora::print_labels {

struct PrinterProfileForm {
    std::string name;
    std::string dpi;
    std::string xOffset;
    std::string yOffset;
    std::string scaleX;
    std::string scaleY;
    std::string density;
    std::string expectedRuler;
    std::string measuredHorizontal;
    std::string measuredVertical;
    std::string paper = "A4";
    std::string mediaType = "sheet";
    std::string orientation = "portrait";
    std::string mediaDetection = "continuous";
    int rotation = 0;
    bool mirrorPrint = false;
    bool showCuttingGuides = false;
    bool isDefault = false;
};

// `profile` null: a new profile.
PrinterProfileForm printerProfileFormOpening(const Json* profile, bool copy);
// Both measured rulers above 0 and each within 0.5 mm of the expected one (100 when blank).
bool isCalibrationValidated(const PrinterProfileForm& form);
// {id (an edit only), name, is_default, profile_json (seventeen settings)}; nothing for a blank name.
std::optional<Json> printerProfileSaveMap(const PrinterProfileForm& form, const Json* profile, bool copy);

}  // namespace shelvora::print_labels

#pragma once

#include <string_view>

#include "core/localization/app_language.h"

// Names of label element types, data bindings and label types in each language.
namespace shelvora::print_labels {

struct LabelTemplateTexts {
    std::string_view dataField;
    std::string_view text;
    std::string_view barcode;
    std::string_view qr;
    std::string_view shape;
    std::string_view image;
    std::string_view bindingTitle;
    std::string_view bindingSubtitle;
    std::string_view bindingAuthor;
    std::string_view bindingMaterialType;
    std::string_view bindingAccession;
    std::string_view bindingBarcode;
    std::string_view bindingRfidUid;
    std::string_view bindingShelf;
    std::string_view bindingCallNumber;
    std::string_view bindingIsbn;
    std::string_view bindingIssn;
    std::string_view bindingLibrary;
    std::string_view bindingStatus;
    std::string_view bindingOrganization;
    std::string_view labelTypeBarcode;
    std::string_view labelTypeSpine;
    std::string_view labelTypeShelf;
    std::string_view labelTypeAccession;
    std::string_view labelTypeBarcodeSpine;
};

const LabelTemplateTexts& labelTemplateTexts(AppLanguage language);

}  // namespace shelvora::print_labels

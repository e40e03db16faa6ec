#include "core/localization/catalogue_entry_texts.h"

namespace shelvora {

const CatalogueEntryTexts& catalogueEntryTextsEnglish() {
    static constexpr CatalogueEntryTexts kTexts{
        .sectionBasic = "Basic Information",
        .sectionPublication = "Publication Details",
        .sectionClassification = "Classification & Call Number",
        .sectionAdditional = "Additional Information",
        .sectionCategory = "Category",
        .copyNumber = "Copy #",
        .search = "Search",
        .detectedIsbn = "Detected ISBN-",
        .checkIsbn = "Check the ISBN number.",
        .gallery = "Gallery",
        .camera = "Camera",
        .fetchCoverImage = "Fetch cover image",
        .fetchingCover = "Fetching cover...",
        .clearImage = "Clear image",
        .chooseImage = "Choose an image",
        .imageFiles = "Images",
        .imageTooLarge = "The picture is larger than 8 MB. Choose a smaller picture.",
        .noCamera = "No camera is available on this device.",
        .unableToOpenCamera = "Unable to open the camera.",
        .unableToCaptureImage = "Unable to capture the image.",
        .captureItemImage = "Capture item image",
        .close = "Close",
        .cancel = "Cancel",
        .capture = "Capture",
        .capturing = "Capturing...",
        .pickDate = "Select date",
    };
    return kTexts;
}

}  // namespace shelvora

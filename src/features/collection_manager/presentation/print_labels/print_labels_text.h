#pragma once

#include <QString>

#include <string_view>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_manager_texts.h"
#include "features/collection_manager/domain/print_labels/print_labels_page_texts.h"

// The Print Labels texts of the current language, as the page's widgets show them.
namespace shelvora {

inline const print_labels::PrintLabelsPageTexts& printLabelsTexts() {
    return print_labels::printLabelsPageTexts(LocalizationScope::current().language());
}

// The texts of the three manager tabs and their dialogs in the current language.
inline const print_labels::LabelManagerTexts& managerTexts() {
    return print_labels::labelManagerTexts(LocalizationScope::current().language());
}

inline QString printLabelsText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace shelvora

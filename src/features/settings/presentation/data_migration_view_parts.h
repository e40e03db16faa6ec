#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "core/localization/data_migration_texts.h"
#include "core/widgets/localization_scope.h"

// Small helpers the Mode Migration page and its dialogs share.
namespace shelvora::data_migration_view {

inline const DataMigrationTexts& texts() { return dataMigrationTexts(LocalizationScope::current().language()); }
inline QString qs(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
inline QString qs(const std::string& value) { return QString::fromStdString(value); }

}  // namespace shelvora::data_migration_view

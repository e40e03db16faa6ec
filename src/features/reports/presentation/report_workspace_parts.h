#pragma once

#include <QString>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora::report_workspace_detail {

// Small readers the workspace's files share.
QString text(std::string_view utf8);
QString qtext(const std::string& value);
// A string member of a JSON object; "" when absent or not a string.
std::string field(const nlohmann::ordered_json& object, const char* key);
// The label of a column: the definition's own when it lists the column, else from the key.
std::string columnLabelOf(const nlohmann::ordered_json& definition, const std::string& key);

}  // namespace shelvora::report_workspace_detail

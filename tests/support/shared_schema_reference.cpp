#include "support/shared_schema_reference.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/database/sqlite/sqlite_migration_registry.h"
#include "support/shared_template_folder.h"

namespace shelvora::testing {

namespace fs = std::filesystem;

nlohmann::json schemaReferenceJson(const SchemaReference& reference) {
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& [key, object] : reference.objects) {
        objects.push_back({{"type", key.first},
                           {"name", key.second},
                           {"table", object.table},
                           {"sql", object.sql},
                           {"uses", object.uses}});
    }
    return {{"objects", std::move(objects)}, {"functions", reference.functions}};
}

SchemaReference schemaReferenceFromJson(const nlohmann::json& value) {
    SchemaReference reference;
    for (const auto& object : value.at("objects")) {
        reference.objects[{object.at("type").get<std::string>(), object.at("name").get<std::string>()}] = {
            object.at("table").get<std::string>(), object.at("sql").get<std::string>(),
            object.at("uses").get<std::set<std::string>>()};
    }
    reference.functions = value.at("functions").get<std::set<std::string>>();
    return reference;
}

void shareSchemaReferences() {
    SchemaReference::setSourceForTesting([](const std::string& ids, const std::function<SchemaReference()>& build) {
        // Only the registered list: a test's own list may reuse ids with other steps.
        std::string registered;
        for (const auto& migration : SqliteMigrationRegistry::all()) registered += migration->id() + "\n";
        if (ids != registered) return build();
        static const SharedTemplateFolder folder = SharedTemplateFolder::besideExecutable();
        const fs::path file = folder.obtain("schema-reference.json", [&](const fs::path& made) {
            std::ofstream out(made, std::ios::binary);
            out << schemaReferenceJson(build()).dump();
            if (!out.flush()) throw std::runtime_error("cannot write " + made.string());
        });
        std::ifstream in(file, std::ios::binary);
        return schemaReferenceFromJson(nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {})));
    });
}

}  // namespace shelvora::testing

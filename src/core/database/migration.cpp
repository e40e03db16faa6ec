#include "core/database/migration.h"

namespace shelvora {

Migration::Migration(std::string id, std::string description)
    : _id(std::move(id)), _description(std::move(description)) {}

}  // namespace shelvora

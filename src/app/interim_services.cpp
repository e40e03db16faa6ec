#include "app/interim_services.h"

#include "core/errors/errors.h"

namespace shelvora {

namespace {
constexpr const char* kProfileUnavailable = "The organization profile cannot be saved in this version.";
}

void UnavailableBusinessProfileStore::saveUserInfo(const nlohmann::ordered_json&) {
    throw StateError(kProfileUnavailable);
}

void UnavailableBusinessProfileStore::saveLibraryInfo(const nlohmann::ordered_json&) {
    throw StateError(kProfileUnavailable);
}

}  // namespace shelvora

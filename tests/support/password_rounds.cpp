#include "support/password_rounds.h"

#include "core/services/security_service.h"

namespace shelvora::testing {

namespace {

constexpr int kTestPasswordIterations = 1000;
// Every test executable links this file's object (tests/CMakeLists.txt), so each runs this.
[[maybe_unused]] const bool kFewPasswordRounds =
    (SecurityService::setPasswordIterationsForTesting(kTestPasswordIterations), true);

}  // namespace

ProductPasswordRounds::ProductPasswordRounds() : _previous(SecurityService::passwordIterations()) {
    SecurityService::setPasswordIterationsForTesting(SecurityService::kPasswordIterations);
}

ProductPasswordRounds::~ProductPasswordRounds() { SecurityService::setPasswordIterationsForTesting(_previous); }

}  // namespace shelvora::testing

#pragma once

#include <memory>

namespace shelvora {

class CredentialStore;

// What the entry point prepares before any window shows: the support log, the installation
// secrets and the security helpers. Answers the credential store that later services share.
std::shared_ptr<CredentialStore> prepareFoundation();

}  // namespace shelvora

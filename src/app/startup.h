#pragma once

#include <memory>

namespace shelvora {

class CredentialStore;

// What the entry point prepares before any window shows: the support log, the credential store,
// the local store's configuration and the security helpers' key sources. Answers the credential
// store that later services share.
std::shared_ptr<CredentialStore> prepareFoundation();

// Opens, keys and migrates the local store; failures are logged (start-up shows them). Runs off
// the UI thread.
void openLocalStore();

}  // namespace shelvora

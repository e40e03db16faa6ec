#pragma once

#include <string>

namespace shelvora {

// What the completion page of a local setup tells about the installation's recovery key: the
// database key that opens its backups on a new machine.
struct RecoveryKeyNotice {
    enum class Source {
        Installation,       // the key minted for this installation, shown once with `key`
        DeploymentSetting,  // the key comes from the deployment's setting; the page says so
        Unavailable,        // nothing can be shown (no key store answered)
    };
    Source source = Source::Unavailable;
    std::string key;
};

}  // namespace shelvora

#pragma once

#include <filesystem>

#include "core/services/credential_store.h"

namespace shelvora {

// Stand-in for machines where no OS credential store runs: one owner-only (0600) JSON file in
// the per-user config folder, never in the data folder (so backups never carry the keys).
class FileCredentialStore final : public CredentialStore {
public:
    explicit FileCredentialStore(std::filesystem::path file);

    std::optional<std::string> read(const std::string& name) override;
    void write(const std::string& name, const std::string& secret) override;
    void remove(const std::string& name) override;
    bool isSecureStore() const override { return false; }

    static std::filesystem::path defaultFile();  // <user config>/credentials.json
    const std::filesystem::path& file() const { return _file; }

private:
    std::filesystem::path _file;
};

}  // namespace shelvora

#pragma once

#include <optional>
#include <string>

namespace shelvora {

// A restore that start-up has just installed (or installed at the previous start and not yet
// acknowledged): the organization it brought back.
struct PortableRestoreStartupResult {
    std::string tenantId;

    bool operator==(const PortableRestoreStartupResult&) const = default;
};

// The part of backup and restore that start-up runs before anything opens the local database.
// Failures are thrown: a StateError whose message is a code beginning with "portable_", or the
// underlying error.
class PendingRestoreService {
public:
    virtual ~PendingRestoreService() = default;
    // Installs a restore that an earlier run staged; none when there is nothing to install.
    virtual std::optional<PortableRestoreStartupResult> applyPendingRestore() = 0;
    // Deletes the working folders that interrupted backups left behind.
    virtual void cleanupAbandonedStaging() = 0;
    // Forgets a restore once the application state has taken it over.
    virtual void acknowledgeRestoredSession() = 0;
    // Gives up a restore that cannot be finished: the previous data goes back to its place if it
    // was moved, the journal and the staged copy are set aside (never deleted), and the next start
    // is a normal one. Does nothing when no restore is pending.
    virtual void abandonPendingRestore() {}
    // After applyPendingRestore rolled back an installation that an earlier start did not finish:
    // the name of the folder the unfinished data was set aside in ("" when nothing was moved).
    // Nothing otherwise.
    virtual std::optional<std::string> interruptedRestoreFolder() const { return std::nullopt; }
};

}  // namespace shelvora

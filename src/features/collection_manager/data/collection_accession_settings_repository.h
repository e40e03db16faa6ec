#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/domain/collection_accession_mode_state.h"

namespace shelvora {

inline constexpr const char* kAccessionModePermissionMessage =
    "Organization settings permission is required to change accession mode.";

// The one process-wide channel of saved accession modes: every repository publishes its saves
// here and every open screen listens. Listeners are added and removed under a lock and called on
// the publishing thread, outside the lock (so a listener may remove itself); screens hand the
// state to their UI thread themselves.
class CollectionAccessionModeChannel {
public:
    using Listener = std::function<void(const CollectionAccessionModeState&)>;

    static CollectionAccessionModeChannel& shared();

    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);
    void publish(const CollectionAccessionModeState& state);

private:
    std::mutex _mutex;
    std::uint64_t _nextId = 1;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> _listeners;
};

// Ends a listening when it goes (or on cancel()).
class CollectionAccessionModeSubscription {
public:
    CollectionAccessionModeSubscription() = default;
    explicit CollectionAccessionModeSubscription(std::uint64_t id) : _id(id) {}
    CollectionAccessionModeSubscription(CollectionAccessionModeSubscription&& other) noexcept;
    CollectionAccessionModeSubscription& operator=(CollectionAccessionModeSubscription&& other) noexcept;
    ~CollectionAccessionModeSubscription() { cancel(); }
    void cancel();

private:
    std::uint64_t _id = 0;
};

// Where the accession settings repository reads its organization and acting user.
struct AccessionSettingsBackend {
    CollectionRepositoryBackend collection;
    // The ids of the user's organizations (the library service's list); may throw.
    std::function<std::vector<std::string>()> organizationIds;
    // The organization of the current mode among them (AppConfig::tenantIdForCurrentMode).
    std::function<std::string(const std::vector<std::string>&)> pickOrganization;

    static AccessionSettingsBackend forAppConfig(AppConfig& config);
};

// The organization-wide accession mode ("auto" or "manual") with its revision, in the local store
// or the cloud service by mode. Every change names the revision it was based on, so that of two
// screens or staff members changing it at once the later is refused and must reload. A change is
// published to the listeners of the same organization. Calls are synchronous; screens run them
// off the UI thread.
class CollectionAccessionSettingsRepository {
public:
    explicit CollectionAccessionSettingsRepository(AccessionSettingsBackend backend);

    CollectionAccessionModeState loadState();
    // Changes the mode based on `revision`; an unchanged mode writes and publishes nothing.
    CollectionAccessionModeState saveState(const std::string& mode, std::int64_t revision);

    // Calls the listener with every saved state of the organization this repository resolved
    // last (its fallback organization before any), until the subscription goes.
    CollectionAccessionModeSubscription listen(CollectionAccessionModeChannel::Listener listener);

private:
    std::string resolveOrganization();
    std::string fallbackOrganization() const;
    bool isCloud() const;
    CollectionAccessionModeState readState(const std::string& organization);

    AccessionSettingsBackend _backend;
    // Shared with the listeners' filters, which outlive no subscription but may run on any thread.
    struct Resolved {
        std::mutex mutex;
        std::optional<std::string> organization;
    };
    std::shared_ptr<Resolved> _resolved = std::make_shared<Resolved>();
};

}  // namespace shelvora

#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/copy_resource_preparer.h"

class QWidget;

namespace shelvora {

class CirculationService;

// What the return run and the lost-item flows use of the circulation page: its organization,
// desk context, banner, record reloads and the signed-in user's permissions. The page implements
// it; tests use a fake.
class CirculationDeskState {
public:
    virtual ~CirculationDeskState() = default;

    // Whether the page is still shown; every step that shows something checks it first.
    virtual bool isMounted() const = 0;
    virtual QWidget* dialogParent() = 0;
    // The organization of every call ("local-organization" when none is set).
    virtual std::string tenantId() const = 0;
    virtual nlohmann::ordered_json deskMetadata() const = 0;
    virtual void showFeedback(const QString& message, bool error) = 0;
    virtual std::string datePattern() const = 0;
    virtual std::string currencyCode() const = 0;
    virtual bool hasPermission(std::string_view key) const = 0;
    virtual bool isCloudMode() const = 0;
    virtual std::optional<std::string> activeLibraryId() const = 0;
    virtual std::shared_ptr<CirculationService> circulation() const = 0;
    virtual ReplacementResourceContext replacementResourceContext() const = 0;
    // The records views.
    virtual void setBusy(bool busy) = 0;
    virtual void clearSelection() = 0;
    virtual void loadRows() = 0;
    virtual void loadSummary() = 0;
};

}  // namespace shelvora

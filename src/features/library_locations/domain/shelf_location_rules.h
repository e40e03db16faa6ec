#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The rules of the shelf locations page and its dialogs that need no widget.
namespace shelvora::shelf_locations {

using Json = nlohmann::ordered_json;

// A location map's "id" as text.
std::string locationId(const Json& location);
// "referenceCount" as a whole number; missing or unreadable counts as 0.
long long referenceCount(const Json& location);
// Deletable: "canDelete" exactly true and no copy on it.
bool isDeletable(const Json& location);
// The trimmed text of a member; empty when missing or null.
std::string memberText(const Json& location, const char* key);
bool hasImage(const Json& location);

// The page's selection: any location for export, of which the deletable ones for deletion.
class LocationSelection {
public:
    const std::set<std::string>& ids() const { return _ids; }
    bool contains(const Json& location) const { return _ids.contains(locationId(location)); }
    void clear() { _ids.clear(); }
    // A location with an id is added or removed.
    void toggle(const Json& location);
    // All deletable locations of the page, or none when all of them were selected.
    void toggleAll(const std::vector<Json>& page);
    // Ticked when the page has deletable locations and every one is selected.
    bool allSelected(const std::vector<Json>& page) const;
    // The selected locations of the page that are deletable, in page order.
    std::vector<Json> deletableTargets(const std::vector<Json>& page) const;

private:
    std::set<std::string> _ids;
};

// The grid's columns for its width: 4 from 1100, 3 from 760, 2 from 480, else 1.
int locationGridColumns(int width);
// The gap between grid cards, both ways.
inline constexpr int kLocationGridGap = 14;
// A grid card's height for its width: each card is 0.82 times as wide as it is high.
int locationGridCardHeight(int cardWidth);

// The text with every white-space character removed.
std::string withoutWhiteSpace(const std::string& text);
// A uniform code from 1000 to 9999 drawn from OpenSSL's random source.
std::string drawDeleteCode();
// Whether the typed text is the code, white space anywhere ignored.
bool matchesDeleteCode(const std::string& typed, const std::string& code);

// Deletes the targets one after another. A failed run stops at its failure; running again goes
// on from the first target not yet deleted, so what an earlier run removed is not asked again.
class BulkLocationDeletion {
public:
    using DeleteOne = std::function<void(const Json& location)>;
    explicit BulkLocationDeletion(std::vector<Json> targets) : _targets(std::move(targets)) {}
    void run(const DeleteOne& deleteOne);
    std::size_t deletedCount() const { return _deleted.size(); }
    std::size_t size() const { return _targets.size(); }

private:
    std::vector<Json> _targets;
    std::set<std::string> _deleted;
};

// The form's values as it opened and as they are now.
struct LocationFormState {
    std::string code, name, description;
    bool pictureChosen = false;
    bool removeRequested = false;
};
// Save is offered when the trimmed code is not empty and anything differs from the opening
// values (trimmed), or a picture was chosen or removal asked for.
bool locationFormCanSave(const std::optional<Json>& location, const LocationFormState& state);

}  // namespace shelvora::shelf_locations

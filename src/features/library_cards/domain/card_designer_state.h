#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/library_cards/domain/card_designer_rules.h"
#include "core/domain/library_cards/card_template.h"

// The working copy of the card template designer and every edit it allows. Nothing is stored:
// save() answers the edited template and the caller keeps it.
namespace shelvora::library_cards {

enum class DesignerField { Name, Description, Width, Height, Radius, SafeMargin };

// The largest static image a template may name, in bytes.
inline constexpr std::uintmax_t kMaxStaticImageBytes = 204'800;

class CardDesignerState {
public:
    // `nowMicros` makes the ids of new elements; repeated ids on a side are renamed "-2", "-3", …
    CardDesignerState(const CardTemplate& opened, std::function<std::int64_t()> nowMicros);

    const CardTemplate& draft() const { return _draft; }
    const std::string& fieldText(DesignerField field) const;
    const std::string& cardUnit() const { return _cardUnit; }
    PreviewSide side() const { return _side; }
    const std::optional<std::string>& selectedId() const { return _selectedId; }
    const std::vector<CanvasGuide>& guides() const { return _guides; }
    double zoom() const { return _zoom; }
    bool showGrid() const { return _showGrid; }
    bool showRulers() const { return _showRulers; }
    bool showSafety() const { return _showSafety; }
    double snapStepMm() const { return _snapStepMm; }
    int tab() const { return _tab; }

    const std::vector<CardElement>& sideElements() const;
    CardColor sideBackground() const;
    std::optional<CardElement> selectedElement() const;
    std::string selectedPreset() const;

    // A typed field: the working copy takes what reads and keeps the last good value otherwise.
    void setFieldText(DesignerField field, std::string text);
    void setCardUnit(const std::string& unit);
    void applyCardSizePreset(const std::string& presetId);
    void setRoundedCorners(bool rounded);
    void setLayoutHasBack(bool hasBack);

    // Adds an element of the type on top of the current side and selects it. `value` replaces the
    // default content (the localized "Static Text", a picked image's path).
    void addElement(const std::string& type, std::optional<std::string> value = std::nullopt);
    // Snap, barcode minimum size, clamp, guides, then replace the element with the same id.
    void updateElement(const CardElement& element);
    void select(std::optional<std::string> id);
    void clearGuides() { _guides.clear(); }
    void removeSelected();
    void duplicateSelected();
    // "front" (to the top), "back", "forward" or "backward".
    void moveSelectedLayer(const std::string& where);
    void setBackgroundColor(CardColor color);
    // The static image with `id` on the current side takes the picked path.
    void replaceStaticImage(const std::string& id, const std::string& path);

    void setSide(PreviewSide side);
    void setZoom(double zoom) { _zoom = clampDesignerZoom(zoom); }
    void setShowGrid(bool on) { _showGrid = on; }
    void setShowRulers(bool on) { _showRulers = on; }
    void setShowSafety(bool on) { _showSafety = on; }
    void setSnapStepMm(double step) { _snapStepMm = step > 0 ? step : 0; }
    void setTab(int tab) { _tab = tab == 1 ? 1 : 0; }

    // The working copy with the trimmed name (the opening name when empty), the trimmed
    // description and the card unit.
    CardTemplate save() const;

private:
    void syncSettings(DesignerField edited);
    void rewriteField(DesignerField field, const std::string& text);
    void storeSide(std::vector<CardElement> elements);
    std::string freeId(const std::string& base) const;

    CardTemplate _draft;
    std::string _openedName;
    std::function<std::int64_t()> _nowMicros;
    std::string _fields[6];
    std::string _cardUnit;
    PreviewSide _side = PreviewSide::Front;
    std::optional<std::string> _selectedId;
    std::vector<CanvasGuide> _guides;
    double _zoom = 1;
    bool _showGrid = true;
    bool _showRulers = true;
    bool _showSafety = true;
    double _snapStepMm = 1;
    int _tab = 0;
};

// Whether a picked image file is small enough to keep (at most 204,800 bytes).
bool isUsableStaticImageSize(std::uintmax_t bytes);

}  // namespace shelvora::library_cards

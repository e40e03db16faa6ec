#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/localization/app_language.h"
#include "features/library_cards/domain/card_binding_fields.h"
#include "features/library_cards/domain/card_designer_state.h"
#include "core/domain/library_cards/preview_sample.h"

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace shelvora {

struct LibraryCardDesignerTexts;

struct CardDesignerInspectorActions {
    std::function<void(std::optional<std::string>)> select;
    std::function<void(const library_cards::CardElement&)> changed;
    std::function<void()> remove;
    std::function<void(library_cards::CardColor)> background;
    std::function<void()> replaceImage;
    std::function<void()> duplicate;
    std::function<void(const std::string&)> layer;  // "front", "back", "forward", "backward"
};

// The Inspector pane: the side's element list and the property sheet of the selected element (or
// of the card background), with lengths shown in px, mm, cm or in and stored in design pixels.
class CardDesignerInspector final : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Objects, Properties };

    CardDesignerInspector(AppLanguage language, std::vector<library_cards::LibraryCardDataField> dataFields,
                          CardDesignerInspectorActions actions, QWidget* parent = nullptr);

    void showState(const library_cards::CardDesignerState& state);
    void showTab(Tab tab);
    Tab tab() const { return _tab; }
    void setUnit(const std::string& unit);
    const std::string& unit() const { return _unit; }
    // The list's tile of an element (or of the card, for none), for tests and keyboard users.
    void chooseTile(const std::optional<std::string>& id, bool openProperties);

private:
    void rebuildList();
    void styleTile(const std::optional<std::string>& id, bool selected);
    void rebuildSheet();
    void refreshSheet();
    QWidget* unitSelector(QWidget* parent);
    void change(const std::function<library_cards::CardElement(library_cards::CardElement)>& edit);

    AppLanguage _language;
    const LibraryCardDesignerTexts& _texts;
    std::vector<library_cards::LibraryCardDataField> _dataFields;
    CardDesignerInspectorActions _actions;
    library_cards::PreviewSample _sample;
    Tab _tab = Tab::Objects;
    bool _keepObjectsTab = false;
    std::string _unit = "px";
    library_cards::CardTemplate _template;
    std::vector<library_cards::CardElement> _elements;
    library_cards::CardColor _background = 0xFFFFFFFFu;
    std::optional<library_cards::CardElement> _selected;
    std::optional<std::string> _previousId;
    // What the sheet was built for; a change of any of these builds it afresh.
    std::optional<std::string> _sheetKey;
    std::optional<std::string> _listKey;
    std::optional<std::string> _listSelection;
    std::vector<std::pair<std::optional<std::string>, QFrame*>> _tiles;
    QPushButton* _objectsButton;
    QPushButton* _propertiesButton;
    QStackedWidget* _pages;
    QWidget* _listContent = nullptr;
    QVBoxLayout* _listLayout = nullptr;
    QWidget* _sheetContent = nullptr;
    QVBoxLayout* _sheetLayout = nullptr;
    QLabel* _warning = nullptr;
    std::vector<std::function<void(const library_cards::CardElement&)>> _refreshers;
};

}  // namespace shelvora

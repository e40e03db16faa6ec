#pragma once

#include <QFrame>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"

class QBoxLayout;
class QTabWidget;

namespace shelvora {

class DeskPreferences;
class DeskRowLook;

// The chosen member at the desk: photo, status, name and facts beside three tabs (details with
// the limit and dues tiles, current loans, reservations); a skeleton while nobody is chosen.
// Everything is drawn again from the member row and the desk settings on each show(). From 860
// across identity and tabs stand side by side; narrower, the identity stands above the tabs.
class DeskMemberCard : public QFrame {
    Q_OBJECT
public:
    struct Context {
        const DeskPreferences* preferences = nullptr;
        const DeskRowLook* look = nullptr;
        std::string currencySymbol;
        CalendarDate today;
    };

    explicit DeskMemberCard(std::function<void()> onClear, QWidget* parent = nullptr);

    // None: the placeholder.
    void show(const nlohmann::ordered_json* member, const Context& context);
    int currentTab() const;
    QTabWidget* tabs() const { return _tabs; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearContent();
    void arrangeForWidth();
    QWidget* identityPanel(const nlohmann::ordered_json& member, const Context& context);
    QWidget* detailsTab(const nlohmann::ordered_json& member, const Context& context);
    QWidget* loansTab(const nlohmann::ordered_json& member, const Context& context);
    QWidget* reservationsTab(const nlohmann::ordered_json& member, const Context& context);

    std::function<void()> _onClear;
    QBoxLayout* _layout = nullptr;
    QTabWidget* _tabs = nullptr;
    QFrame* _divider = nullptr;
    std::string _shownMemberId;
};

}  // namespace shelvora

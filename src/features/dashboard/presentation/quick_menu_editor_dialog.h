#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "features/dashboard/domain/navigation_catalogue.h"
#include "features/dashboard/domain/navigation_preference_state.h"

class QVBoxLayout;

namespace shelvora {

// Lets the user tick the destinations of the quick view, listed in catalogue order; the last
// ticked box cannot be cleared. Accepted: chosenIds() holds the choice in the order it was made.
class QuickMenuEditorDialog : public QDialog {
    Q_OBJECT
public:
    QuickMenuEditorDialog(std::vector<QuickDestination> destinations, std::vector<std::string> chosen,
                          QWidget* parent = nullptr);

    const std::vector<std::string>& chosenIds() const { return _selection.ids(); }
    void setChosen(const std::string& id, bool chosen);

private:
    void refresh();

    std::vector<QuickDestination> _destinations;
    QuickMenuSelection _selection;
    QVBoxLayout* _items = nullptr;
};

}  // namespace shelvora

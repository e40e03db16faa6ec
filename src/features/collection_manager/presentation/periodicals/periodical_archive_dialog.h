#pragma once

#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/session_collection_row.h"
#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"

class QCheckBox;
class QPushButton;

namespace shelvora {

// "Archive Issues": the title's copies that are not archived yet, one line each, all ticked at
// first, with where they are kept now and remarks. Confirming answers {"copyIds", "archiveLocation",
// "remarks"}; the page marks and saves the copies.
class PeriodicalArchiveDialog : public PeriodicalDialogFrame {
    Q_OBJECT
public:
    PeriodicalArchiveDialog(const SessionCollectionRow& row, const nlohmann::ordered_json& copyRows, QWidget* parent = nullptr);

    const std::set<std::string>& selectedKeys() const { return _selected; }
    void setSelected(const std::string& key, bool selected);
    void submit();
    const std::optional<nlohmann::ordered_json>& request() const { return _request; }

    QPushButton* archiveButton() const { return _archive; }
    const std::vector<std::pair<std::string, QCheckBox*>>& lines() const { return _lines; }
    PeriodicalDialogField* locationField() const { return _location; }
    PeriodicalDialogField* remarksField() const { return _remarks; }

private:
    void refresh();

    std::set<std::string> _selected;
    std::vector<std::pair<std::string, QCheckBox*>> _lines;
    PeriodicalDialogField* _location = nullptr;
    PeriodicalDialogField* _remarks = nullptr;
    QPushButton* _archive = nullptr;
    std::optional<nlohmann::ordered_json> _request;
};

}  // namespace shelvora

#pragma once

#include <QDialog>

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QTableWidget;

namespace shelvora {

class DeskPreferences;
class DeskRowLook;

// Lets the librarian choose one of several lookup rows (members or items). The table holds the
// keyboard focus: Down and Up move the highlight and wrap at both ends, Enter takes the
// highlighted row, a click takes the clicked row. "Result settings" closes without a choice and
// asks for the result settings.
class DeskLookupSelectionDialog : public QDialog {
    Q_OBJECT
public:
    DeskLookupSelectionDialog(std::vector<nlohmann::ordered_json> rows, bool members, const DeskRowLook& look,
                              const DeskPreferences& preferences,
                              QWidget* parent = nullptr);

    std::optional<nlohmann::ordered_json> chosen() const { return _chosen; }
    bool wantsResultSettings() const { return _resultSettings; }
    int highlighted() const { return _highlighted; }
    QTableWidget* table() const { return _table; }

    void moveSelection(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const DeskRowLook& look, const DeskPreferences& preferences);
    void choose(int row);

    std::vector<nlohmann::ordered_json> _rows;
    bool _members;
    QTableWidget* _table = nullptr;
    int _highlighted = 0;
    std::optional<nlohmann::ordered_json> _chosen;
    bool _resultSettings = false;
};

}  // namespace shelvora

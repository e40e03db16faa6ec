#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "features/migration_remap/application/migration_remap_state.h"

namespace shelvora {

class MigrationRemapCoordinator;

// "Review source field mappings": per destination field of the chosen source, the suggested
// legacy column, or a choice among the safe columns where the field allows one. Locked once a
// run exists and while anything runs. Collection and member fields sit on two tabs.
class MigrationRemapMappingReview : public QFrame {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Choose = std::function<void(const Json& mapping, const std::string& column)>;

    MigrationRemapMappingReview(const MigrationRemapCoordinator& coordinator, const MigrationRemapState& state,
                                QString tab, std::function<void(QString)> onTab, Choose choose,
                                QWidget* parent = nullptr);

    // The label of a mapping's row: member types and plans by their table, else the field's text.
    static QString rowLabel(const Json& mapping);
    // The choice's label for the suggested column.
    static QString suggestedLabel(const Json& mapping);
};

}  // namespace shelvora

#pragma once

#include <QFrame>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"

class QGridLayout;

namespace shelvora {

// The "Digital Access" card of a digital material type: its one copy is the shared copy values,
// edited here field by field (a library first when there are libraries). Two columns from 680
// wide; a long text always takes the whole row.
class DigitalAccessCard : public QFrame {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QString& key, const nlohmann::ordered_json& value)>;

    DigitalAccessCard(const QString& title, const std::vector<nlohmann::ordered_json>& fields,
                      const std::vector<CopyLibraryOption>& libraries, const nlohmann::ordered_json& shared,
                      const CopyCellContext* context, OnChanged onChanged, QWidget* parent = nullptr);

    // The standard copy fields that are shown; none means the card is left out.
    static std::vector<nlohmann::ordered_json> visibleFields(const std::vector<nlohmann::ordered_json>& fields);
    const std::vector<CompactCopyField*>& cells() const { return _cells; }
    int columnCount() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCells(int width);

    QGridLayout* _grid = nullptr;
    std::vector<CompactCopyField*> _cells;
    std::vector<bool> _fullWidth;
    int _columns = 0;
};

}  // namespace shelvora

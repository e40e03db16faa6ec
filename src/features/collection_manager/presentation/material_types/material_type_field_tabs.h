#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/material_type_editor_edits.h"

namespace shelvora {

class MaterialFieldConfigSection;

// The data fields, classification fields and copy fields tabs: their field sections over one
// configuration. Every edit normalises the configuration the tab shows, changes one group and
// hands the whole new configuration up; the tab keeps nothing of its own.
class MaterialFieldsEditorTab : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    enum class Kind { DataFields, Classification, CopyFields };
    struct Inputs {
        Kind kind = Kind::DataFields;
        material_config::FieldTabScope scope;
        Json config;
        int imageCount = 0;
        // Field keys of the other configuration, which a new custom field's key avoids.
        std::vector<std::string> otherKeys;
    };

    MaterialFieldsEditorTab(Inputs inputs, std::function<void(const Json&)> onChange, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const std::vector<MaterialFieldConfigSection*>& sections() const { return _sections; }
    MaterialFieldConfigSection* section(const std::string& group) const;

    void update(const std::string& group, int index, const Json& changes);
    void move(const std::string& group, int index, int delta);
    void addCustom();
    void deleteCustom(int index);

private:
    void refresh();

    Inputs _inputs;
    std::function<void(const Json&)> _onChange;
    std::vector<MaterialFieldConfigSection*> _sections;
};

}  // namespace shelvora

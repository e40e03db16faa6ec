#pragma once

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

namespace shelvora {

class MaterialEditorChip;

// The editor's seven tabs as choice chips in one row that scrolls sideways under an always visible
// scrollbar; the chosen tab is filled with the accent colour. No tab is ever disabled.
class MaterialTypeEditorTabBar : public QScrollArea {
    Q_OBJECT
public:
    MaterialTypeEditorTabBar(const std::string& selected, std::function<void(const std::string&)> onChosen,
                             QWidget* parent = nullptr);
    void setSelected(const std::string& key);
    MaterialEditorChip* chip(const std::string& key) const;

private:
    std::function<void(const std::string&)> _onChosen;
    std::vector<std::pair<std::string, MaterialEditorChip*>> _chips;
};

}  // namespace shelvora

#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace shelvora {

class MaterialEditorChip;

// The field group selector: "Field Groups" and one chip per group in its fixed order;
// "bibliographic" is always kept.
class MaterialFieldGroupSelector : public QWidget {
    Q_OBJECT
public:
    MaterialFieldGroupSelector(const std::vector<std::string>& groups,
                               std::function<void(const std::vector<std::string>&)> onChange, QWidget* parent = nullptr);
    void setGroups(const std::vector<std::string>& groups);
    MaterialEditorChip* chip(const std::string& group) const;

private:
    std::vector<std::string> _groups;
    std::function<void(const std::vector<std::string>&)> _onChange;
    std::vector<std::pair<std::string, MaterialEditorChip*>> _chips;
};

// The behaviours tab: the behaviour text (typed into the editor's field) and the field groups.
class MaterialTypeBehaviorsTab : public QWidget {
    Q_OBJECT
public:
    MaterialTypeBehaviorsTab(const std::string& behavior, const std::vector<std::string>& groups,
                             std::function<void(const std::string&)> onBehavior,
                             std::function<void(const std::vector<std::string>&)> onGroups, QWidget* parent = nullptr);
    void setGroups(const std::vector<std::string>& groups) { _selector->setGroups(groups); }
    QLineEdit* behaviorEdit() const { return _behavior; }
    MaterialFieldGroupSelector* selector() const { return _selector; }

private:
    QLineEdit* _behavior = nullptr;
    MaterialFieldGroupSelector* _selector = nullptr;
};

}  // namespace shelvora

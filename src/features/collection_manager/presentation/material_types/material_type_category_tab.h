#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class MaterialInlineTextField;
class MaterialTabSettingHeader;

// The category tab: whether cataloguing asks for a category, the label of the category field and
// the category values (a code and a name each). Codes are stored sanitised (upper case, A-Z and
// 0-9, at most four); any edit of a row clears its "default" mark. Every change hands the whole
// new configuration up.
class MaterialTypeCategoryTab : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    MaterialTypeCategoryTab(const Json& config, std::function<void(const Json&)> onChange, QWidget* parent = nullptr);
    void setConfig(const Json& config);

    MaterialTabSettingHeader* header() const { return _header; }
    MaterialInlineTextField* labelField() const { return _label; }
    QPushButton* addButton() const { return _add; }
    int rowCount() const { return static_cast<int>(_rows.size()); }
    MaterialInlineTextField* codeField(int row) const { return _rows[static_cast<std::size_t>(row)].code; }
    MaterialInlineTextField* nameField(int row) const { return _rows[static_cast<std::size_t>(row)].name; }
    QToolButton* removeButton(int row) const { return _rows[static_cast<std::size_t>(row)].remove; }

private:
    struct Row {
        QWidget* line = nullptr;
        MaterialInlineTextField* code = nullptr;
        MaterialInlineTextField* name = nullptr;
        QToolButton* remove = nullptr;
    };
    void refresh();

    Json _config;
    std::function<void(const Json&)> _onChange;
    MaterialTabSettingHeader* _header = nullptr;
    MaterialInlineTextField* _label = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    QPushButton* _add = nullptr;
    std::vector<Row> _rows;
};

// The cataloguing tab: the method, "Simple (Recommended)" or "MARC"; the three MARC flags follow it.
class MaterialTypeCatalogingTab : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    MaterialTypeCatalogingTab(const Json& config, std::function<void(const Json&)> onChange, QWidget* parent = nullptr);
    void setConfig(const Json& config);
    QWidget* methodSelect() const { return _method; }

private:
    Json _config;
    std::function<void(const Json&)> _onChange;
    QWidget* _method = nullptr;
};

}  // namespace shelvora

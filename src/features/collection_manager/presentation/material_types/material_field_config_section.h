#pragma once

#include <QAbstractAnimation>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

class MaterialFieldConfigRow;

// An expandable section of one field group: a header with the title, the number of fields and a
// chevron (a click anywhere on it opens or closes the section), and the rows of the group; custom
// sections also offer "Add Custom Field". Basic, classification and standard sections start open.
class MaterialFieldConfigSection : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    struct Callbacks {
        std::function<void(const std::string& group, int index, const Json& changes)> onUpdate;
        std::function<void(const std::string& group, int index, int delta)> onMove;
        std::function<void()> onAdd;             // custom sections only
        std::function<void(int index)> onDelete;  // custom sections only
    };

    MaterialFieldConfigSection(const QString& title, std::string group, bool custom, Callbacks callbacks,
                               QWidget* parent = nullptr);

    // Shows the group's fields; rows are kept and updated while their number stays, and made only
    // once the section is open.
    void setFields(const Json& fields, int imageCount);

    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded);
    const std::string& group() const { return _group; }
    QWidget* header() const { return _header; }
    QLabel* countLabel() const { return _count; }
    QPushButton* addButton() const { return _add; }
    const std::vector<MaterialFieldConfigRow*>& rows() const { return _rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncRows();
    void animateBody(bool opening);

    std::string _group;
    Json _fields = Json::array();
    int _imageCount = 0;
    bool _custom = false;
    bool _expanded = false;
    Callbacks _callbacks;
    QWidget* _header = nullptr;
    QLabel* _count = nullptr;
    QLabel* _chevron = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _rowsLayout = nullptr;
    QPushButton* _add = nullptr;
    std::vector<MaterialFieldConfigRow*> _rows;
    QPointer<QAbstractAnimation> _animation;
};

}  // namespace shelvora

#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_select_field.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace shelvora {

class DestructiveBatchActionButton;
class LabelPreviewPanel;

// The progress card of the last generation run: figures, bar and facts, red once it failed.
class GenerationProgressCard : public QFrame {
    Q_OBJECT
public:
    explicit GenerationProgressCard(const print_labels::Json& job, QWidget* parent = nullptr);
    bool showsFailure() const { return _failed; }
    QString title() const { return _title; }
    QString figures() const { return _figures; }

private:
    bool _failed = false;
    QString _title;
    QString _figures;
};

// The saved label lists: tick box, name, items, source, last generation and the row actions,
// with a heading tick box and the bar of the ticked lists.
class LabelListTable : public QWidget {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    struct Actions {
        std::function<void(const std::string&)> openList;
        std::function<void(const std::string&, bool)> tickList;
        std::function<void(const std::vector<std::string>&, bool)> tickLists;
        std::function<void(const Json&)> renameList;
        std::function<void(const Json&)> deleteList;
        std::function<void()> deleteSelected;
    };
    // How dates are shown: the organization's zone and date pattern.
    struct Dates {
        std::string timezone = "UTC";
        std::string datePattern = "d/m/Y";
    };
    LabelListTable(const std::vector<Json>& rows, const std::vector<std::string>& ticked, bool busy, Actions actions,
                   const Dates& dates, QWidget* parent = nullptr);
    QTableWidget* table() const { return _table; }
    QCheckBox* headingTick() const { return _heading; }
    bool rowTicked(int row) const;
    // As a click on the row.
    void clickRow(int row);
    DestructiveBatchActionButton* deleteSelectedButton() const { return _deleteSelected; }
    // The row's action entries (open, rename, delete).
    std::vector<QString> rowActionLabels(int row);
    void triggerRowAction(int row, int action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addVisibleMenus();
    TableActionMenu* addRowMenu(int row);
    TableActionItems rowActions(int row) const;
    std::vector<Json> _rows;
    Actions _actions;
    bool _busy;
    QTableWidget* _table = nullptr;
    QCheckBox* _heading = nullptr;
    DestructiveBatchActionButton* _deleteSelected = nullptr;
};

// The "Generate Labels" tab: the workflow panel (template, search, lists, figures) beside the
// progress card and the preview.
class PrintLabelsGenerateTab : public QWidget {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    struct Actions {
        // Opening, ticking, renaming and deleting lists.
        LabelListTable::Actions lists;
        std::function<void(const std::string&)> selectTemplate;
        std::function<void(const std::string&)> setPreviewMode;
        std::function<void()> refreshSamples;
        std::function<void()> openGuide;
        std::function<void()> createList;
        std::function<void()> generate;
    };
    struct View {
        const print_labels::PrintLabelsState* state = nullptr;
        bool busy = false;
        bool refreshingSamples = false;
        bool canGenerate = true;
        LabelListTable::Dates dates;
    };

    explicit PrintLabelsGenerateTab(Actions actions, QWidget* parent = nullptr);
    void show(const View& view);

    QPushButton* generateButton() const { return _generate; }
    QPushButton* createListButton() const { return _createList; }
    QPushButton* guideButton() const { return _guide; }
    AppSelectField<std::string>* templateField() const { return _template; }
    QLineEdit* searchField() const { return _search; }
    LabelListTable* listTable() const { return _table; }
    QLabel* countLabel() const { return _count; }
    QLabel* emptyState() const { return _empty; }
    GenerationProgressCard* progressCard() const { return _progress; }
    LabelPreviewPanel* previewPanel() const { return _preview; }
    // The figures of the two chips, as shown.
    QString selectedListsFigure() const { return _selectedFigure; }
    QString totalItemsFigure() const { return _totalFigure; }


protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildTop();
    void rebuildBody();
    void rebuildSide();
    void placeColumns();

    Actions _actions;
    View _view;
    QBoxLayout* _columns = nullptr;
    QFrame* _panel = nullptr;
    QVBoxLayout* _top = nullptr;
    QVBoxLayout* _body = nullptr;
    QWidget* _topContent = nullptr;
    QWidget* _tableContent = nullptr;
    QWidget* _bodyContent = nullptr;
    std::string _topKey;
    std::string _tableKey;
    QWidget* _side = nullptr;
    QVBoxLayout* _sideLayout = nullptr;
    QLineEdit* _search = nullptr;
    QPushButton* _generate = nullptr;
    QPushButton* _createList = nullptr;
    QPushButton* _guide = nullptr;
    AppSelectField<std::string>* _template = nullptr;
    LabelListTable* _table = nullptr;
    QLabel* _count = nullptr;
    QLabel* _empty = nullptr;
    GenerationProgressCard* _progress = nullptr;
    LabelPreviewPanel* _preview = nullptr;
    QString _selectedFigure;
    QString _totalFigure;
};

}  // namespace shelvora

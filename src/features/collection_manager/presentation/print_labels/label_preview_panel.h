#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/print_labels/label_value_readers.h"

class QPushButton;
class QToolButton;

namespace shelvora {

class LabelPreview;

// The strip that chooses the sample mode ("Ideal", "Min", "Max") and refreshes the samples.
class LabelPreviewModeSelector : public QWidget {
    Q_OBJECT
public:
    LabelPreviewModeSelector(const std::string& mode, bool refreshing, std::function<void(const std::string&)> onMode,
                             std::function<void()> onRefresh, QWidget* parent = nullptr);
    QPushButton* chip(const std::string& mode) const;
    QToolButton* refreshButton() const { return _refresh; }

private:
    std::vector<std::pair<std::string, QPushButton*>> _chips;
    QToolButton* _refresh = nullptr;
};

// The "Preview" panel of the generate tab: the mode strip, "Magnify preview" and the labels of
// the first 24 rows at 3.5 px per mm.
class LabelPreviewPanel : public QFrame {
    Q_OBJECT
public:
    using Json = print_labels::Json;
    struct Inputs {
        std::vector<Json> rows;
        Json labelTemplate;
        std::optional<std::string> activeListId;
        std::string mode = "ideal";
        bool refreshing = false;
        std::function<void(const std::string&)> onMode;
        std::function<void()> onRefresh;
    };
    explicit LabelPreviewPanel(Inputs inputs, QWidget* parent = nullptr);
    LabelPreviewModeSelector* modeSelector() const { return _modes; }
    QPushButton* magnifyButton() const { return _magnify; }
    const std::vector<LabelPreview*>& labels() const { return _labels; }

private:
    Inputs _inputs;
    LabelPreviewModeSelector* _modes = nullptr;
    QPushButton* _magnify = nullptr;
    std::vector<LabelPreview*> _labels;
};

// The text an empty preview shows.
QString labelPreviewEmptyText(const std::optional<std::string>& activeListId);

// The magnified preview: the first 48 rows at 5 px per mm, at most 1060 x 720. Answers when it closes.
class LabelPreviewDialog : public QDialog {
    Q_OBJECT
public:
    LabelPreviewDialog(const std::vector<print_labels::Json>& rows, const std::optional<std::string>& activeListId,
                       const print_labels::Json& labelTemplate, QWidget* parent = nullptr);
    const std::vector<LabelPreview*>& labels() const { return _labels; }

private:
    std::vector<LabelPreview*> _labels;
};

}  // namespace shelvora

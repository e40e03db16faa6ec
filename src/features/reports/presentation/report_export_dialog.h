#pragma once

#include <QDialog>

#include <functional>

#include <nlohmann/json.hpp>

#include "core/widgets/async_task.h"
#include "features/reports/domain/report_workspace_rules.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;

namespace shelvora {

template <typename T>
class AppSelectField;
class StickyDataTableViewport;
struct ReportWorkspaceTexts;

// The export dialog of a report run: format, paper, orientation and the include switches of the
// export file, with a preview of its first 50 rows that is read again off the UI thread when a
// choice changes (only the newest preview is shown). "Save file..." accepts with the choices.
class ReportExportDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    // The export payload of a request (the service's previewExport), run on a worker.
    using LoadPreview = std::function<Json(const Json& request)>;

    ReportExportDialog(const ReportWorkspaceTexts& texts, Json runRequest, Json presentation, LoadPreview previewLoader,
                       QWidget* parent = nullptr);

    const report_workspace::ExportChoice& choice() const { return _choice; }
    // The export request of the current choices.
    Json request() const;
    void setFormat(const std::string& format);
    void setIncluded(const std::string& part, bool included);

    bool previewLoading() const { return _loading; }
    const Json& previewPayload() const { return _payload; }
    const QString& previewFailure() const { return _failure; }
    QStandardItemModel* previewModel() const { return _model; }
    QPushButton* saveButton() const { return _save; }
    AppSelectField<std::string>* formatField() const { return _format; }

signals:
    void previewChanged();

private:
    void loadPreview();
    void showPreview();

    const ReportWorkspaceTexts& _texts;
    Json _runRequest;
    Json _presentation;
    LoadPreview _loadPreview;
    report_workspace::ExportChoice _choice;
    RequestSequence _previews;
    bool _loading = false;
    Json _payload;
    QString _failure;
    AppSelectField<std::string>* _format = nullptr;
    AppSelectField<std::string>* _paper = nullptr;
    AppSelectField<std::string>* _orientation = nullptr;
    std::vector<std::pair<std::string, QCheckBox*>> _switches;
    QLabel* _previewTitle = nullptr;
    QLabel* _previewState = nullptr;
    QStackedWidget* _previewArea = nullptr;
    QStandardItemModel* _model = nullptr;
    StickyDataTableViewport* _table = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace shelvora

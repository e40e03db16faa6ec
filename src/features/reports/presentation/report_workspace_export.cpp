// The report workspace's export (the dialog, the file written on a worker, its progress) and its
// saved views.
#include "features/reports/presentation/report_workspace.h"

#include <QPointer>
#include <QPushButton>

#include "core/localization/app_language.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/report_workspace_texts.h"
#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_values.h"
#include "core/services/interfaces/reporting_service.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/reports/domain/localized_report_name.h"
#include "features/reports/presentation/report_export_dialog.h"
#include "features/reports/presentation/report_workspace_parts.h"

namespace shelvora {

std::string ReportWorkspace::choiceLabel(const std::string& filterKey, const Json& option) const {
    const std::string value = report_workspace::cellText(option.value("value", Json()));
    const std::string label = option.contains("label") ? report_workspace::cellText(option["label"]) : value;
    if (filterKey == "material_type") {
        // Only while the label is the built-in English name: an organization's own name stays.
        const auto english = builtInMaterialTypeName(value, AppLanguage::English);
        if (english && *english == label) {
            if (const auto named = builtInMaterialTypeName(value, appLanguageFromCode(language()))) {
                return std::string(*named);
            }
        }
    }
    return localized(label);
}

ReportWorkspace::Json ReportWorkspace::localizedCodes() const {
    Json codes = Json::object();
    const auto add = [&](const Json& code) {
        if (code.is_string() && !codes.contains(code.get<std::string>())) {
            codes[code.get<std::string>()] = localized(report_export::codeLabel(code.get<std::string>()));
        }
    };
    // A code column with a filter of the same key reads as the filter's choices name its codes
    // (a material type by the name the organization gave it).
    const Json formats = _result.is_object() ? _result.value("column_formats", Json::object()) : Json::object();
    const Json options = _selected ? _selected->value("filter_options", Json::object()) : Json::object();
    for (const auto& [key, format] : formats.items()) {
        if (!format.is_string() || format.get<std::string>() != report_export::kCodeValueFormat) continue;
        const Json list = options.is_object() ? options.value(key, Json::array()) : Json::array();
        for (const auto& option : list.is_array() ? list : Json::array()) {
            const Json value = option.is_object() ? option.value("value", Json()) : Json();
            if (value.is_string() && option.value("label", Json()).is_string() &&
                !codes.contains(value.get<std::string>())) {
                codes[value.get<std::string>()] = choiceLabel(key, option);
            }
        }
    }
    const Json declared = _result.is_object() ? _result.value("column_codes", Json::object()) : Json::object();
    for (const auto& [key, list] : declared.items()) {
        if (list.is_array()) {
            for (const auto& code : list) add(code);
        }
    }
    std::vector<std::string> codeColumns;
    for (const auto& [key, format] : formats.items()) {
        if (format.is_string() && format.get<std::string>() == report_export::kCodeValueFormat) codeColumns.push_back(key);
    }
    const Json rows = _result.is_object() ? _result.value("rows", Json::array()) : Json::array();
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        for (const auto& key : codeColumns) {
            if (const auto found = row.find(key); found != row.end()) add(*found);
        }
    }
    return codes;
}

ReportWorkspace::Json ReportWorkspace::presentation() const {
    const ReportWorkspaceTexts& t = texts();
    Json presented = Json::object();
    presented["locale"] = language();
    presented["date_format"] = _services.datePattern ? _services.datePattern() : std::string("d/m/Y");
    presented["time_format"] = _services.timePattern ? _services.timePattern() : std::string("h:i A");
    presented["timezone"] = _services.timezone ? _services.timezone() : std::string("UTC");
    Json labels = Json::object();
    const Json definition = _result.value("definition", _selected.value_or(Json::object()));
    for (const auto& key : _result.value("applied", Json::object()).value("columns", Json::array())) {
        if (!key.is_string()) continue;
        labels[key.get<std::string>()] = localized(report_workspace_detail::columnLabelOf(_selected.value_or(definition),
                                                                                           key.get<std::string>()));
    }
    // Figures and filters have maps of their own: the record count is keyed "total", like a column.
    Json kpiLabels = Json::object();
    for (const auto& kpi : _result.value("kpis", Json::array())) {
        const std::string key = report_workspace_detail::field(kpi, "key");
        if (!key.empty()) kpiLabels[key] = localized(report_workspace_detail::field(kpi, "label"));
    }
    Json filterLabels = Json::object();
    for (const auto& [key, value] : _filters.items()) filterLabels[key] = localized(report_workspace::filterLabel(key));
    presented["localized_labels"] = labels;
    presented["localized_codes"] = localizedCodes();
    presented["localized_kpi_labels"] = kpiLabels;
    presented["localized_filter_labels"] = filterLabels;
    if (_selected) {
        presented["localized_title"] = localized(report_workspace_detail::field(*_selected, "name"));
        presented["localized_description"] =
            localizedReportDescription(language(), report_workspace_detail::field(*_selected, "description"));
    }
    Json exportTexts = Json::object();
    for (const auto& [key, value] : t.exportTexts) exportTexts[std::string(key)] = std::string(value);
    presented["export_text"] = exportTexts;
    return presented;
}

void ReportWorkspace::openExport() {
    if (!_selected || !canExport() || _exporting || !_lastRequest.is_object()) return;
    auto services = _services;
    const std::string module = _module;
    auto* dialog = new ReportExportDialog(
        texts(), _lastRequest, presentation(),
        [services, module](const Json& request) {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            return services.reporting()->previewExport(organization, module, request);
        },
        this);
    _exportDialog = dialog;
    QPointer<ReportExportDialog> guard(dialog);
    const int outcome = dialog->exec();
    if (!guard) return;
    const Json request = dialog->request();
    _exportDialog = nullptr;
    dialog->deleteLater();
    if (outcome != QDialog::Accepted) return;
    const std::string format = report_workspace::exportExtension(request.value("format", std::string("excel")));
    const std::string today = _services.today ? _services.today() : std::string();
    const std::string suggested =
        report_workspace::suggestedFileName(report_workspace_detail::field(*_selected, "key"), today,
                                            request.value("format", std::string("excel")));
    const auto path = _services.chooseSavePath
                          ? _services.chooseSavePath(this, LocalizationScope::text(texts().exportTitle), suggested, format)
                          : std::nullopt;
    if (!path) return;
    writeExport(request, reportExportPathWithExtension(*path, format));
}

void ReportWorkspace::writeExport(Json request, const std::string& path) {
    _exporting = true;
    _exportProgress = std::make_shared<ReportExportProgress>();
    _exportProgressTimer->start();
    showExportProgress();
    refresh();
    showAppNotification(this, LocalizationScope::text(texts().exporting), AppNotificationType::info);
    auto services = _services;
    const std::string module = _module;
    const auto finished = [this] {
        _exporting = false;
        _exportProgress.reset();
        _exportProgressTimer->stop();
        showExportProgress();
        refresh();
        emit stateChanged();
    };
    runInBackground(
        this,
        [services, module, request = std::move(request), path, progress = _exportProgress] {
            const ReportExportProgressScope scope(*progress);
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            // Whole or not at all: a failure or a stop leaves no file under the chosen name.
            services.reporting()->exportReportToFile(organization, module, request, path);
            return path;
        },
        [this, finished](std::string written) {
            _lastExportPath = QString::fromStdString(written);
            showAppNotification(this, LocalizationScope::text(texts().exported).arg(_lastExportPath),
                                AppNotificationType::success);
            finished();
        },
        [this, finished](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const ReportExportCancelled&) {
                showAppNotification(this, LocalizationScope::text(texts().exportCancelled), AppNotificationType::info);
            } catch (...) {
                showAppNotification(this, QString::fromStdString(describeFailure(failure)), AppNotificationType::error);
            }
            finished();
        });
}

void ReportWorkspace::cancelExport() {
    if (!_exporting || !_exportProgress) return;
    _exportProgress->cancel();
    refresh();
}

void ReportWorkspace::showExportProgress() {
    using report_workspace_detail::text;
    if (!_exportProgress) {
        _exportProgressLabel->clear();
        return;
    }
    const ReportExportProgress& progress = *_exportProgress;
    const long long total = progress.rowsTotal();
    if (progress.stage() == ReportExportProgress::Stage::reading || total <= 0) {
        _exportProgressLabel->setText(text(texts().exportReading));
        return;
    }
    const long long percent = std::clamp(progress.rowsWritten() * 100 / total, 0LL, 100LL);
    _exportProgressLabel->setText(text(texts().exportWriting).arg(percent));
}

void ReportWorkspace::saveView() {
    using namespace report_workspace_detail;
    if (!_selected || !_services.askViewName) return;
    const auto name = _services.askViewName(this, text(texts().saveView), text(texts().viewName));
    if (!name) return;
    Json configuration = report_workspace::runRequest(field(*_selected, "key"), _filters, _period, _compare, 1);
    configuration.erase("page");
    configuration.erase("per_page");
    configuration.erase("report_key");
    Json view = {{"module", _module}, {"report_key", field(*_selected, "key")}, {"name", *name},
                 {"configuration", configuration}};
    auto services = _services;
    runInBackground(
        this,
        [services, view] {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            return services.reporting()->saveView(organization, view);
        },
        [this](Json) {
            showAppNotification(this, LocalizationScope::text(texts().viewSaved), AppNotificationType::success);
            loadSavedViews();
        },
        [this](std::exception_ptr failure) {
            showAppNotification(this, QString::fromStdString(describeFailure(failure)), AppNotificationType::error);
        });
}

void ReportWorkspace::deleteView() {
    using namespace report_workspace_detail;
    if (!_viewId || !_services.confirmDeleteView) return;
    const std::string viewId = *_viewId;
    const auto found = std::find_if(_savedViews.begin(), _savedViews.end(), [&](const Json& view) {
        return view.contains("id") && report_workspace::cellText(view["id"]) == viewId;
    });
    if (found == _savedViews.end()) return;
    const QString question = text(texts().deleteViewQuestion).arg(qtext(field(*found, "name")));
    if (!_services.confirmDeleteView(this, text(texts().deleteView), question)) return;
    auto services = _services;
    const std::string module = _module;
    runInBackground(
        this,
        [services, module, viewId] {
            const std::string organization = services.organizationId ? services.organizationId() : std::string();
            services.reporting()->deleteView(organization, module, viewId);
            return true;
        },
        [this, viewId](bool) {
            if (_viewId == viewId) _viewId.reset();
            showAppNotification(this, LocalizationScope::text(texts().viewDeleted), AppNotificationType::success);
            loadSavedViews();
        },
        // A view deleted elsewhere meanwhile leaves the list too.
        [this](std::exception_ptr failure) {
            showAppNotification(this, QString::fromStdString(describeFailure(failure)), AppNotificationType::error);
            loadSavedViews();
        });
}

void ReportWorkspace::chooseView(const std::string& viewId) {
    using namespace report_workspace_detail;
    const auto found = std::find_if(_savedViews.begin(), _savedViews.end(), [&](const Json& view) {
        return view.contains("id") && report_workspace::cellText(view["id"]) == viewId;
    });
    if (found == _savedViews.end()) return;
    const Json view = *found;
    chooseReport(field(view, "report_key"));
    if (!_selected) return;
    _viewId = viewId;
    const Json configuration = view.value("configuration", Json::object());
    const Json filters = configuration.value("filters", Json::object());
    for (const auto& [key, value] : filters.items()) {
        setFilter(key, report_workspace::cellText(value));
    }
    const std::string preset = field(configuration, "date_preset");
    if (!preset.empty()) _period.preset = preset;
    if (preset == "custom") {
        _period.dateFrom = field(configuration, "date_from");
        _period.dateTo = field(configuration, "date_to");
        const std::string pattern = _services.datePattern ? _services.datePattern() : std::string("d/m/Y");
        _fromText = qtext(DateFormatter::formatDateOnly(field(configuration, "date_from"), pattern));
        _toText = qtext(DateFormatter::formatDateOnly(field(configuration, "date_to"), pattern));
    }
    _compare = configuration.value("compare_previous", false);
    rebuildFilters();
    refresh();
    if (canRun()) run();
}

}  // namespace shelvora

#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/print_label_service.h"

namespace shelvora::testing {

// A label service over plain answers for page tests: the workspace, list details, the answers a
// generation job gives batch by batch, and a record of the calls. Called from worker threads.
class FakePrintLabelService final : public PrintLabelService {
public:
    struct Call {
        std::string name;
        Json arguments;
    };

    Json workspace = Json::object();
    std::vector<Json> scopedProfiles;
    bool failScopedProfiles = false;
    bool failWorkspace = false;
    std::map<std::string, std::vector<Json>> details;
    Json createdJob = Json{{"id", "job-1"}, {"status", "queued"}, {"total", 1}, {"processed", 0}};
    // The answers of processGenerationJob in order; the last one repeats.
    std::deque<Json> jobAnswers;
    long long deleteAnswer = -1;  // -1: as many as asked
    Json samples = Json::object();
    // Calls of these names throw "refused".
    std::set<std::string> failing;
    // saveTemplate answers its template with this id when it has none (then "saved-2", ...).
    std::string nextTemplateId = "saved-1";
    // The stamp generateLabelList answers with; empty: none, as a store that sends none.
    std::string generatedAt;

    std::vector<Call> calls() const {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    std::vector<Call> callsOf(const std::string& name) const {
        std::vector<Call> found;
        for (const auto& call : calls()) {
            if (call.name == name) found.push_back(call);
        }
        return found;
    }

    Json archiveTemplate(const std::string& id) override {
        record("archiveTemplate", id);
        return Json{{"id", id}, {"status", "archived"}};
    }
    Json createGenerationJob(const std::string& tenantId, const std::string& templateId, const std::string& listId,
                             const std::string& outputType, const std::string& sourceMode) override {
        record("createGenerationJob", Json{{"tenant", tenantId}, {"template", templateId}, {"list", listId},
                                          {"output", outputType}, {"source", sourceMode}});
        return createdJob;
    }
    Json createLabelList(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::vector<std::string>&) override {
        return record("createLabelList", Json());
    }
    void deleteLabelList(const std::string& id) override { record("deleteLabelList", id); }
    long long deleteLabelLists(const std::vector<std::string>& ids, const std::string& tenantId) override {
        record("deleteLabelLists", Json{{"ids", ids}, {"tenant", tenantId}});
        return deleteAnswer < 0 ? static_cast<long long>(ids.size()) : deleteAnswer;
    }
    void deletePrinterCalibrationProfile(const std::string& id) override { record("deletePrinterCalibrationProfile", id); }
    Json duplicateTemplate(const std::string& id) override {
        record("duplicateTemplate", id);
        return Json{{"id", id + "-copy"}, {"status", "active"}};
    }
    Json generateLabelList(const std::string& listId, const std::string& templateId, const std::string& output) override {
        Json answer = record("generateLabelList", Json{{"list", listId}, {"template", templateId}, {"output", output}});
        if (!generatedAt.empty()) answer["last_generated_at"] = generatedAt;
        return answer;
    }
    Json getLabelListDetail(const std::string& listId) override {
        record("getLabelListDetail", listId);
        std::lock_guard lock(_mutex);
        const auto found = details.find(listId);
        Json items = Json::array();
        if (found != details.end()) {
            for (const auto& item : found->second) items.push_back(item);
        }
        return Json{{"list", {{"id", listId}}}, {"items", items}};
    }
    std::vector<Json> getPrinterCalibrationProfiles(const std::string& tenantId, const std::string& userId) override {
        record("getPrinterCalibrationProfiles", Json{{"tenant", tenantId}, {"user", userId}});
        if (failScopedProfiles) throw std::runtime_error("profiles offline");
        return scopedProfiles;
    }
    Json getWorkspace(const std::string& tenantId) override {
        record("getWorkspace", tenantId);
        if (failWorkspace) throw std::runtime_error("workspace offline");
        return workspace;
    }
    Json processGenerationJob(const std::string& jobId, int limit) override {
        record("processGenerationJob", Json{{"job", jobId}, {"limit", limit}});
        std::lock_guard lock(_mutex);
        if (jobAnswers.empty()) return Json{{"id", jobId}, {"status", "completed"}, {"progress", 100}};
        Json answer = jobAnswers.front();
        if (jobAnswers.size() > 1) jobAnswers.pop_front();
        return answer;
    }
    Json refreshPreviewSampleData(const std::string& tenantId) override {
        record("refreshPreviewSampleData", tenantId);
        return Json{{"samples", samples}};
    }
    Json restoreTemplate(const std::string& id) override {
        record("restoreTemplate", id);
        return Json{{"id", id}, {"status", "active"}};
    }
    Json savePrinterCalibrationProfile(const Json& profile, const std::string&, const std::string&) override {
        return record("savePrinterCalibrationProfile", profile);
    }
    Json saveSettings(const Json& settings, const std::string& tenantId) override {
        record("saveSettings", Json{{"settings", settings}, {"tenant", tenantId}});
        return settings;
    }
    Json saveTemplate(const Json& labelTemplate, const std::optional<std::string>& id, const std::string&) override {
        record("saveTemplate", Json{{"template", labelTemplate}, {"id", id ? Json(*id) : Json()}});
        std::lock_guard lock(_mutex);
        Json answer = labelTemplate;
        if (id && id->rfind("starter-", 0) != 0) {
            answer["id"] = *id;
        } else {
            answer["id"] = nextTemplateId;
            nextTemplateId = "saved-" + std::to_string(++_saved + 1);
        }
        return answer;
    }
    Json setDefaultTemplate(const std::string& id, const std::string&) override {
        record("setDefaultTemplate", id);
        return Json{{"id", id}, {"is_default", true}};
    }
    Json updateLabelList(const std::string& listId, const std::string& name,
                         const std::optional<std::string>& description) override {
        record("updateLabelList", Json{{"id", listId}, {"name", name}});
        return Json{{"id", listId}, {"name", name}, {"description", description.value_or("")}};
    }

private:
    Json record(const std::string& name, Json arguments) {
        std::lock_guard lock(_mutex);
        _calls.push_back({name, arguments});
        if (failing.contains(name)) throw std::runtime_error("refused");
        return arguments;
    }
    int _saved = 0;
    mutable std::mutex _mutex;
    std::vector<Call> _calls;
};

}  // namespace shelvora::testing

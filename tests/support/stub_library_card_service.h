#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/services/interfaces/library_card_service.h"

namespace shelvora::testing {

// A library card service whose preview sample refresh answers a fixed map or fails; it records
// what it was asked. Every other operation refuses.
class StubLibraryCardService final : public LibraryCardService {
public:
    Json sampleData = Json::object();
    bool failRefresh = false;
    std::vector<std::pair<std::vector<std::string>, std::string>> refreshRequests;  // fields, organization

    Json refreshPreviewSampleData(const std::vector<std::string>& fields, const std::string& tenantId) override {
        refreshRequests.emplace_back(fields, tenantId);
        if (failRefresh) throw std::runtime_error("Unable to refresh preview sample data.");
        return sampleData;
    }

    Json archiveTemplate(const std::string&) override { throw std::logic_error("not used"); }
    Json createCardList(const std::string&, const std::string&, const std::string&, const std::vector<std::string>&,
                        const std::string&) override {
        throw std::logic_error("not used");
    }
    void deleteCardList(const std::string&, bool, const std::string&) override { throw std::logic_error("not used"); }
    void deletePrinterCalibrationProfile(const std::string&) override { throw std::logic_error("not used"); }
    Json getCardListDetail(const std::string&, bool, const std::string&) override { throw std::logic_error("not used"); }
    std::vector<Json> getCardLists(const std::string&, bool, const std::string&) override {
        throw std::logic_error("not used");
    }
    std::vector<Json> getPrinterCalibrationProfiles(const std::string&, const std::string&) override {
        throw std::logic_error("not used");
    }
    Json getSettings(const std::string&) override { throw std::logic_error("not used"); }
    std::vector<Json> getTemplates(const std::string&) override { throw std::logic_error("not used"); }
    Json savePrinterCalibrationProfile(const Json&, const std::string&, const std::string&) override {
        throw std::logic_error("not used");
    }
    Json saveSettings(const Json&, const std::string&) override { throw std::logic_error("not used"); }
    Json saveTemplate(const Json&, const std::optional<std::string>&, const std::string&) override {
        throw std::logic_error("not used");
    }
    Json setDefaultTemplate(const std::string&, const std::string&) override { throw std::logic_error("not used"); }
};

}  // namespace shelvora::testing

#pragma once

#include <string>

#include "core/errors/errors.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// The local library card service until it is built: every operation refuses
// with a plain sentence, so a screen shows why instead of failing silently.
inline constexpr const char* kB5LocalUnavailable = "This action is not available in local mode yet.";

class UnavailableLibraryCardService final : public LibraryCardService {
public:
    Json archiveTemplate(const std::string&) override { refuse(); }
    Json createCardList(const std::string&, const std::string&, const std::string&, const std::vector<std::string>&,
                        const std::string&) override {
        refuse();
    }
    void deleteCardList(const std::string&, bool, const std::string&) override { refuse(); }
    void deletePrinterCalibrationProfile(const std::string&) override { refuse(); }
    Json getCardListDetail(const std::string&, bool, const std::string&) override { refuse(); }
    std::vector<Json> getCardLists(const std::string&, bool, const std::string&) override { refuse(); }
    std::vector<Json> getPrinterCalibrationProfiles(const std::string&, const std::string&) override { refuse(); }
    Json getSettings(const std::string&) override { refuse(); }
    std::vector<Json> getTemplates(const std::string&) override { refuse(); }
    Json refreshPreviewSampleData(const std::vector<std::string>&, const std::string&) override { refuse(); }
    Json savePrinterCalibrationProfile(const Json&, const std::string&, const std::string&) override { refuse(); }
    Json saveSettings(const Json&, const std::string&) override { refuse(); }
    Json saveTemplate(const Json&, const std::optional<std::string>&, const std::string&) override { refuse(); }
    Json setDefaultTemplate(const std::string&, const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora

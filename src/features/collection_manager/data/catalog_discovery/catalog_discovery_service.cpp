#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"

#include "core/services/caller_failure_text.h"

#include <future>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/api/secure_api_client.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_candidates.h"
#include "features/collection_manager/data/catalog_discovery/catalog_cover_urls.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_record_merge.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "features/collection_manager/data/catalog_discovery/crossref_catalog_provider.h"
#include "features/collection_manager/data/catalog_discovery/library_of_congress_catalog_provider.h"
#include "features/collection_manager/data/catalog_discovery/open_alex_catalog_provider.h"
#include "features/collection_manager/data/catalog_discovery/open_library_catalog_provider.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// Hands progress values to the caller's callback one at a time, whichever step sends them.
class ProgressReporter {
public:
    explicit ProgressReporter(const CatalogProgressCallback& callback) : _callback(callback) {}

    void operator()(CatalogProviderProgress progress) {
        if (!_callback) return;
        std::lock_guard lock(_mutex);
        _callback(progress);
    }
    void step(const std::string& provider, CatalogDiscoveryStage stage, CatalogProviderStatus status) {
        (*this)(CatalogProviderProgress{.provider = provider, .stage = stage, .status = status});
    }

private:
    const CatalogProgressCallback& _callback;
    std::mutex _mutex;
};

std::string failureText(const std::exception_ptr& failure) {
    return callerFailureText(failure, "CatalogDiscovery");
}

void logProviderFailure(std::string_view what, const std::string& provider, const std::string& error) {
    if (SupportLogger::isEnabled()) SupportLogger::log(std::string(what) + provider + " failed: " + error);
}

CatalogProviderStatus outcomeStatus(bool failed, bool found) {
    if (failed) return CatalogProviderStatus::failed;
    return found ? CatalogProviderStatus::fulfilled : CatalogProviderStatus::missed;
}

// One provider's answer to an ISBN or list step.
struct ProviderStep {
    std::optional<CatalogDiscoveryRecord> record;
    std::vector<CatalogDiscoveryRecord> records;
    std::optional<std::string> error;
};

}  // namespace

std::vector<std::shared_ptr<const CatalogDiscoveryProvider>> CatalogDiscoveryService::defaultProviders(
    const CatalogDiscoverySettings& settings) {
    return {std::make_shared<OpenLibraryCatalogProvider>(settings),
            std::make_shared<LibraryOfCongressCatalogProvider>(settings),
            std::make_shared<CrossrefCatalogProvider>(settings), std::make_shared<OpenAlexCatalogProvider>(settings)};
}

CatalogDiscoveryService::CatalogDiscoveryService(std::shared_ptr<SecureApiClient> cloudApi,
                                                 CatalogDiscoverySettings settings,
                                                 std::vector<std::shared_ptr<const CatalogDiscoveryProvider>> providers)
    : _cloudApi(std::move(cloudApi)), _settings(std::move(settings)), _providers(std::move(providers)) {
    if (_providers.empty()) _providers = defaultProviders(_settings);
}

CatalogDiscoveryRecord CatalogDiscoveryService::withSafeCover(CatalogDiscoveryRecord record) const {
    record.coverUrl = catalog_covers::safeCoverUrl(record.coverUrl, _settings);
    return record;
}

// --- ISBN search ---------------------------------------------------------------------------------

CatalogDiscoveryResult CatalogDiscoveryService::searchByIsbn(std::string_view value,
                                                             const CatalogProgressCallback& onProgress) const {
    return searchByNormalizedIsbn(normalizeCatalogIsbn(value), onProgress);
}

CatalogDiscoveryResult CatalogDiscoveryService::searchByIsbnValue(const Json& value,
                                                                  const CatalogProgressCallback& onProgress) const {
    return searchByNormalizedIsbn(normalizeCatalogIsbnValue(value), onProgress);
}

std::optional<CatalogDiscoveryRecord> CatalogDiscoveryService::searchCentral(const CatalogIsbn& isbn,
                                                                             const CatalogProgressCallback& report) const {
    if (!_cloudApi) return std::nullopt;
    const std::string path = std::string(kCentralPath) + "?isbn=" + HttpClient::encodeQueryValue(isbn.searchKey());
    ApiGetOptions options;
    options.timeout = _settings.centralTimeout;
    options.markTimeout = true;
    const auto result =
        _cloudApi->get<Json>(path, [](const Json& body) { return body; }, options);
    if (!result.success) {
        // The shared catalogue's own limit ran out: a failure of this step. Other unsuccessful
        // answers simply mean no central record.
        if (result.errorCode == SecureApiClient::kRequestTimeout && report) {
            report(CatalogProviderProgress{.provider = catalog_provider::kCentral,
                                           .stage = CatalogDiscoveryStage::central,
                                           .status = CatalogProviderStatus::failed,
                                           .error = result.message.value_or("The shared catalogue did not answer in time.")});
        }
        return std::nullopt;
    }
    if (!result.data || !result.data->is_object()) return std::nullopt;
    const Json& data = *result.data;
    const auto found = data.find("found");
    const auto record = data.find("record");
    if (found == data.end() || *found != true || record == data.end() || !record->is_object()) return std::nullopt;
    return withSafeCover(CatalogDiscoveryRecord::fromJson(*record));
}

CatalogDiscoveryResult CatalogDiscoveryService::searchByNormalizedIsbn(const CatalogIsbn& isbn,
                                                                       const CatalogProgressCallback& onProgress) const {
    CatalogDiscoveryResult result;
    if (!isbn.isValid()) {
        result.status = CatalogDiscoveryStatus::invalid;
        return result;
    }
    ProgressReporter report(onProgress);
    const CatalogProgressCallback forward = [&report](const CatalogProviderProgress& progress) { report(progress); };
    report.step(catalog_provider::kCentral, CatalogDiscoveryStage::central, CatalogProviderStatus::searching);
    if (auto central = searchCentral(isbn, forward)) {
        report(CatalogProviderProgress{.provider = catalog_provider::kCentral,
                                       .stage = CatalogDiscoveryStage::central,
                                       .status = CatalogProviderStatus::fulfilled,
                                       .record = *central});
        result.status = CatalogDiscoveryStatus::found;
        result.primaryRecord = central;
        result.mergedRecord = central;
        result.outcomes.push_back({catalog_provider::kCentral, CatalogProviderStatus::fulfilled});
        return result;
    }
    report.step(catalog_provider::kCentral, CatalogDiscoveryStage::central, CatalogProviderStatus::missed);

    std::vector<std::future<ProviderStep>> running;
    for (const auto& provider : _providers) {
        running.push_back(std::async(std::launch::async, [this, &provider, &isbn, &report]() {
            const std::string name = provider->name();
            report.step(name, CatalogDiscoveryStage::provider, CatalogProviderStatus::searching);
            ProviderStep step;
            try {
                step.record = provider->searchByIsbn(isbn);
                if (step.record) step.record = withSafeCover(std::move(*step.record));
            } catch (...) {
                step.error = failureText(std::current_exception());
                logProviderFailure("Catalog discovery provider ", name, *step.error);
                report(CatalogProviderProgress{.provider = name, .status = CatalogProviderStatus::failed,
                                               .error = step.error});
                return step;
            }
            report(CatalogProviderProgress{
                .provider = name,
                .status = step.record ? CatalogProviderStatus::fulfilled : CatalogProviderStatus::missed,
                .record = step.record});
            return step;
        }));
    }
    std::vector<CatalogDiscoveryRecord> found;
    for (std::size_t i = 0; i < running.size(); ++i) {
        ProviderStep step = running[i].get();
        result.outcomes.push_back({_providers[i]->name(), outcomeStatus(step.error.has_value(), step.record.has_value())});
        if (step.record) found.push_back(std::move(*step.record));
    }
    if (!found.empty()) {
        result.status = CatalogDiscoveryStatus::found;
        result.primaryRecord = found.front();
        result.mergedRecord = mergeCatalogDiscoveryRecords(found);
    } else {
        result.status = CatalogDiscoveryStatus::notFound;
    }
    return result;
}

// --- List searches ------------------------------------------------------------------------------

CatalogTitleDiscoveryResult CatalogDiscoveryService::searchByTitle(std::string_view title,
                                                                   const CatalogProgressCallback& onProgress) const {
    return searchList(ListKind::title, trim(title), onProgress);
}

CatalogTitleDiscoveryResult CatalogDiscoveryService::searchByAuthor(std::string_view author,
                                                                    const CatalogProgressCallback& onProgress) const {
    return searchList(ListKind::author, trim(author), onProgress);
}

CatalogTitleDiscoveryResult CatalogDiscoveryService::searchByIssn(std::string_view issn,
                                                                  const CatalogProgressCallback& onProgress) const {
    std::string prepared = catalog_values::digitsAndX(issn);
    if (prepared.size() != 8) prepared.clear();
    return searchList(ListKind::issn, prepared, onProgress);
}

CatalogTitleDiscoveryResult CatalogDiscoveryService::searchList(ListKind kind, const std::string& query,
                                                                const CatalogProgressCallback& onProgress) const {
    CatalogTitleDiscoveryResult result;
    if (query.empty()) {
        result.status = CatalogDiscoveryStatus::invalid;
        return result;
    }
    ProgressReporter report(onProgress);
    // The shared catalogue takes no part in list searches.
    report.step(catalog_provider::kCentral, CatalogDiscoveryStage::central, CatalogProviderStatus::missed);
    const char* logWhat = kind == ListKind::title    ? "Catalog title discovery provider "
                          : kind == ListKind::author ? "Catalog author discovery provider "
                                                     : "Catalog ISSN discovery provider ";

    std::vector<std::future<ProviderStep>> running;
    for (const auto& provider : _providers) {
        running.push_back(std::async(std::launch::async, [this, &provider, &query, &report, kind, logWhat]() {
            const std::string name = provider->name();
            report.step(name, CatalogDiscoveryStage::provider, CatalogProviderStatus::searching);
            ProviderStep step;
            try {
                step.records = kind == ListKind::title    ? provider->searchByTitle(query)
                               : kind == ListKind::author ? provider->searchByAuthor(query)
                                                          : provider->searchByIssn(query);
                for (auto& record : step.records) record = withSafeCover(std::move(record));
            } catch (...) {
                step.records.clear();
                step.error = failureText(std::current_exception());
                logProviderFailure(logWhat, name, *step.error);
                report(CatalogProviderProgress{.provider = name, .status = CatalogProviderStatus::failed,
                                               .error = step.error});
                return step;
            }
            report(CatalogProviderProgress{
                .provider = name,
                .status = step.records.empty() ? CatalogProviderStatus::missed : CatalogProviderStatus::fulfilled,
                .candidates = step.records});
            return step;
        }));
    }
    std::vector<CatalogDiscoveryRecord> joined;
    for (std::size_t i = 0; i < running.size(); ++i) {
        ProviderStep step = running[i].get();
        result.outcomes.push_back({_providers[i]->name(), outcomeStatus(step.error.has_value(), !step.records.empty())});
        for (auto& record : step.records) joined.push_back(std::move(record));
    }
    if (kind != ListKind::issn) joined = catalog_candidates::shareCovers(std::move(joined));
    joined = catalog_candidates::dedupe(std::move(joined));
    if (joined.size() > kMaxCandidates) joined.resize(kMaxCandidates);
    result.candidates = std::move(joined);
    result.status = result.candidates.empty() ? CatalogDiscoveryStatus::notFound : CatalogDiscoveryStatus::found;
    result.query = query;
    return result;
}

// --- OCLC search --------------------------------------------------------------------------------

CatalogTitleDiscoveryResult CatalogDiscoveryService::searchByOclc(std::string_view oclc) const {
    CatalogTitleDiscoveryResult result;
    const std::string number = trim(oclc);
    if (number.empty() || catalog_values::digitsOnly(number) != number) {
        result.status = CatalogDiscoveryStatus::invalid;
        return result;
    }
    const std::string key = "OCLC:" + number;
    const Json body = catalog_request::getJson(
        catalog_provider::kOpenLibrary, "Open Library",
        catalog_request::address(_settings.openLibraryUrl, "/api/books",
                                 {{"bibkeys", key}, {"format", "json"}, {"jscmd", "data"}}),
        _settings.libraryServiceTimeout, _settings.maxBodyBytes);
    const auto entry = body.is_object() ? body.find(key) : body.end();
    if (!body.is_object() || entry == body.end() || !entry->is_object()) {
        result.status = CatalogDiscoveryStatus::notFound;
        return result;
    }
    CatalogDiscoveryRecord record;
    record.provider = catalog_provider::kOpenLibrary;
    record.confidence = OpenLibraryCatalogProvider::kConfidence;
    record.source = "Open Library";
    if (const auto title = entry->find("title"); title != entry->end()) record.title = catalog_values::textForm(*title);
    if (const auto authors = entry->find("authors"); authors != entry->end() && authors->is_array()) {
        for (const auto& author : *authors) {
            if (!author.is_object()) continue;
            const auto name = author.find("name");
            std::string text = name == author.end() ? "" : trim(catalog_values::textForm(*name));
            if (!text.empty()) record.authors.push_back(std::move(text));
        }
    }
    if (const auto cover = entry->find("cover"); cover != entry->end() && cover->is_object()) {
        for (const char* size : {"large", "medium"}) {
            const auto address = cover->find(size);
            if (address == cover->end() || address->is_null()) continue;
            record.coverUrl = catalog_values::textForm(*address);
            break;
        }
    }
    record.metadata["oclcNumbers"] = Json::array({number});
    record = withSafeCover(std::move(record));
    result.status = CatalogDiscoveryStatus::found;
    result.query = record.title;
    result.candidates.push_back(std::move(record));
    return result;
}

}  // namespace shelvora

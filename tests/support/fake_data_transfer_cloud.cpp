#include "support/fake_data_transfer_cloud.h"

#include <stdexcept>

namespace shelvora::testing {

struct FakeDataTransferCloud::State {};

namespace {
[[noreturn]] void notBuilt() { throw std::logic_error("FakeDataTransferCloud: not built yet"); }
}  // namespace

FakeDataTransferCloud::FakeDataTransferCloud() : _state(std::make_unique<State>()) {
    _server.onOther([this](const FakeHttpRequest& request) { return handle(request); });
}
FakeDataTransferCloud::~FakeDataTransferCloud() { _server.stop(); }

std::string FakeDataTransferCloud::baseUrl() const { return _server.url(); }
FakeHttpResponse FakeDataTransferCloud::handle(const FakeHttpRequest&) {
    return FakeHttpResponse::json(501, R"({"message":"Not built."})");
}
void FakeDataTransferCloud::setAdministrator(const std::string&, const std::string&) { notBuilt(); }
void FakeDataTransferCloud::setOwnedTenants(const Json&) { notBuilt(); }
void FakeDataTransferCloud::setIssuedToken(std::optional<std::string>) { notBuilt(); }
void FakeDataTransferCloud::acceptToken(const std::string&) { notBuilt(); }
std::optional<std::string> FakeDataTransferCloud::issuedToken() const { notBuilt(); }
void FakeDataTransferCloud::setLegacyProvenance(bool) { notBuilt(); }
void FakeDataTransferCloud::seedLibraries(const std::string&, const Json&) { notBuilt(); }
void FakeDataTransferCloud::seedRecords(const std::string&, const std::string&, const Json&) { notBuilt(); }
FakeDataTransferCloud::Json FakeDataTransferCloud::records(const std::string&, const std::string&) const { notBuilt(); }
std::vector<std::string> FakeDataTransferCloud::tables(const std::string&) const { notBuilt(); }
std::string FakeDataTransferCloud::seedFile(const std::string&, const std::string&, const std::string&,
                                            const std::string&, const std::string&, std::optional<std::int64_t>) {
    notBuilt();
}
std::optional<std::string> FakeDataTransferCloud::fileBytes(const std::string&, const std::string&,
                                                            const std::string&) const {
    notBuilt();
}
FakeDataTransferCloud::Json FakeDataTransferCloud::jobs() const { notBuilt(); }
FakeDataTransferCloud::Json FakeDataTransferCloud::job(const std::string&) const { notBuilt(); }
FakeDataTransferCloud::Json FakeDataTransferCloud::chunks(const std::string&) const { notBuilt(); }
FakeDataTransferCloud::Json FakeDataTransferCloud::fileFailures(const std::string&) const { notBuilt(); }
std::vector<std::string> FakeDataTransferCloud::acknowledgedFiles(const std::string&) const { notBuilt(); }
std::optional<FakeDataTransferCloud::Json> FakeDataTransferCloud::completion(const std::string&) const { notBuilt(); }
void FakeDataTransferCloud::setCompleteWithWarnings(bool) { notBuilt(); }
void FakeDataTransferCloud::failNext(int, int, const std::string&) { notBuilt(); }
void FakeDataTransferCloud::dropConnectionAfterChunks(int) { notBuilt(); }
void FakeDataTransferCloud::setCorruptExportChecksums(bool) { notBuilt(); }
void FakeDataTransferCloud::setCorruptFileDownloads(bool) { notBuilt(); }
std::vector<FakeHttpRequest> FakeDataTransferCloud::requests() const { return _server.requests(); }
std::vector<FakeHttpRequest> FakeDataTransferCloud::requestsTo(const std::string&) const { notBuilt(); }

}  // namespace shelvora::testing

#include "features/scheduled_reporting/data/scheduled_report_delivery.h"

#include <algorithm>
#include <stdexcept>

#include "core/config/paths.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/localization/scheduled_reporting_texts.h"
#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_values.h"
#include "core/services/implementations/sqlite/notifications/notification_send_error.h"
#include "core/services/implementations/sqlite/notifications/smtp_notification_sender.h"
#include "core/services/security_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text_shape.h"
#include "features/scheduled_reporting/data/scheduled_report_files.h"
#include "features/scheduled_reporting/data/scheduled_reporting_support.h"
#include "features/scheduled_reporting/data/scheduled_reporting_repository.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

struct ScheduledExportFormat {
    const char* format;
    const char* action;
    const char* mime;
};

constexpr ScheduledExportFormat kScheduledExportFormats[] = {
    {"xlsx", "excel", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pdf", "pdf", "application/pdf"},
    {"docx", "word", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
};

const ScheduledExportFormat& scheduledExportFormatOf(const Json& snapshot) {
    const std::string format = scheduledField(snapshot, "format");
    for (const auto& known : kScheduledExportFormats) {
        if (format == known.format) return known;
    }
    throw std::runtime_error("The schedule's file format is not one the runner writes.");
}

void layOverScheduledRequest(Json& request, const Json& entries) {
    if (!entries.is_object()) return;
    for (const auto& [key, value] : entries.items()) request[key] = value;
}

// A JSON column's value decoded (null when it is not JSON); any other value as it is.
Json scheduledJsonColumn(const Json& value) {
    if (!value.is_string()) return value;
    return Json::parse(value.get<std::string>(), nullptr, false, true);
}

long long scheduledRetentionDays(const Json& snapshot) {
    const auto it = snapshot.find("retention_days");
    if (it != snapshot.end() && it->is_number_integer()) return it->get<long long>();
    return 30;
}

// The schedule's language when it is one of the application's, else English.
AppLanguage scheduledMailLanguage(const Json& snapshot) {
    const std::string locale = scheduledField(snapshot, "locale");
    return locale == "bn" || locale == "ar" ? appLanguageFromCode(locale) : AppLanguage::English;
}

// `^[^\s@]+@[^\s@]+\.[^\s@]+$`, written out: one "@" with a dot somewhere after the first
// character behind it, and no blank anywhere.
bool isScheduledMailAddress(std::string_view address) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    if (address.empty() || std::any_of(address.begin(), address.end(), blank)) return false;
    const auto at = address.find('@');
    if (at == 0 || at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view domain = address.substr(at + 1);
    const auto dot = domain.find('.', 1);
    return domain.size() >= 3 && dot != std::string_view::npos && dot + 1 < domain.size();
}

// The export request with the built-in material types named as the report screen names them, in
// the schedule's language ("eBook", "Rare Book"; Bengali and Arabic names), where the run shows a
// material type column: a scheduled file has no filter choices to take the names from. A name the
// request already gives stays.
Json withMaterialTypeNames(Json request, const Json& result, AppLanguage language) {
    const Json formats = result.is_object() ? result.value("column_formats", Json::object()) : Json::object();
    const auto format = formats.is_object() ? formats.find("material_type") : formats.end();
    if (format == formats.end() || *format != report_export::kCodeValueFormat) return request;
    Json codes = request.value("localized_codes", Json::object());
    if (!codes.is_object()) codes = Json::object();
    for (const std::string_view key : builtInMaterialTypeKeys()) {
        const std::string code(key);
        if (codes.contains(code)) continue;
        if (const auto name = builtInMaterialTypeName(key, language)) codes[code] = std::string(*name);
    }
    request["localized_codes"] = std::move(codes);
    return request;
}

}  // namespace

Json scheduledReportRequest(const Json& snapshot, const ScheduledReportingRepository& repository) {
    const ScheduledExportFormat& format = scheduledExportFormatOf(snapshot);
    Json request = scheduledMap(snapshot.value("configuration_json", Json()));
    layOverScheduledRequest(request, scheduledMap(snapshot.value("resolvedPeriod", Json())));
    layOverScheduledRequest(request, scheduledMap(snapshot.value("export_options_json", Json())));
    const auto& backend = repository.backend();
    request["locale"] = snapshot.value("locale", Json("en"));
    request["report_key"] = snapshot.value("report_key", Json());
    request["library_ids"] = scheduledIds(scheduledJsonColumn(snapshot.value("library_ids_json", Json())));
    request["library_id"] = nullptr;
    request["_action"] = format.action;
    request["_defer_audit"] = true;
    request["page"] = 1;
    request["per_page"] = 100000;
    request["date_format"] = backend.dateTimeFormat ? backend.dateTimeFormat() : "d/m/Y";
    request["time_format"] = backend.timeFormat ? backend.timeFormat() : "h:i A";
    request["timezone"] = snapshot.value("timezone", Json("UTC"));
    // The organization's name heads the report (not the administrator's).
    const auto organizationName = backend.establishmentName ? backend.establishmentName() : std::nullopt;
    request["organization_name"] = organizationName.value_or("");
    return request;
}

Json generateScheduledReport(const ScheduledReportingRepository& repository, const Json& snapshot,
                             const std::string& runId, const Clock& clock, const ScheduledReportExport& exportFile) {
    const auto started = std::chrono::steady_clock::now();
    const ScheduledExportFormat& format = scheduledExportFormatOf(snapshot);
    if (!isScheduledRunFolderName(runId)) throw std::runtime_error("The run id cannot name a folder.");
    const Json request = scheduledReportRequest(snapshot, repository);
    const std::string organization = repository.organization();
    const std::string owner = scheduledField(snapshot, "owner_id");
    const std::string module = scheduledField(snapshot, "module");
    auto& database = repository.backend().localDatabase();

    Json result = database.reporting().runLocalReport(organization, owner, module, request);
    const auto rows = result.find("rows");
    const long long rowCount = rows != result.end() && rows->is_array() ? static_cast<long long>(rows->size()) : 0;
    const Json exportRequest = withMaterialTypeNames(request, result, scheduledMailLanguage(snapshot));
    const std::string bytes =
        exportFile(ReportExportBuilder::previewModel(exportRequest, std::move(result), false), format.action);

    const auto folder = PathHelper::ensureDirectory(repository.reportsFolder() / runId);
    const auto path = folder / (SecurityService::generateUuidV7() + "." + format.format);
    writeFileAtomically(path, bytes, FilePermissions::OwnerOnly);

    ReportRunEntry entry;
    entry.tenantId = organization;
    entry.userId = owner;
    entry.module = module;
    entry.reportKey = scheduledField(snapshot, "report_key");
    entry.action = format.action;
    entry.configuration = request;
    entry.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                           .count();
    entry.outcome = "succeeded";
    entry.rowCount = rowCount;
    database.reporting().recordLocalReportRun(entry);

    Sha256Stream digest;
    digest.update(bytes);
    const auto generatedAt = clock.now();
    return Json{{"path", path.string()},
                {"filename", std::string("report.") + format.format},
                {"mime", format.mime},
                {"sizeBytes", static_cast<long long>(bytes.size())},
                {"sha256", digest.hexDigest()},
                {"rowCount", rowCount},
                {"generatedAt", formatUtcIsoTimeMillis(generatedAt)},
                {"expiresAt", formatUtcIsoTimeMillis(generatedAt + std::chrono::days(scheduledRetentionDays(snapshot)))}};
}

void emailScheduledReport(const ScheduledReportingRepository& repository, const Json& snapshot, const Json& recipient,
                          const Json& artifact, const NotificationSenderSettings& settings,
                          std::chrono::milliseconds timeout) {
    const auto gateway = repository.backend().localDatabase().notifications().getNotificationGatewayPrivateData(
        repository.organization(), "email");
    if (!gateway || scheduledField(*gateway, "gateway_type") != "smtp") {
        throw ScheduledReportingException("scheduled_email_unavailable");
    }
    const std::string address = scheduledField(recipient, "email");
    if (!isScheduledMailAddress(address) || text_shape::longerThan(address, text_shape::kMaxEmailLength) ||
        !text_shape::isEmailShape(address, "<>,;\"")) {
        throw ScheduledReportingException("scheduled_recipient_unavailable");
    }
    const AppLanguage language = scheduledMailLanguage(snapshot);
    const std::string name = scheduledField(snapshot, "name");
    const std::string subject = std::string(scheduledReportingText(language, "title")) + ": " + name;
    const std::string body = name + " — " + std::string(scheduledReportingText(language, "statuses_ready"));
    const SmtpNotificationSender::Attachment attachment{scheduledField(artifact, "path"), scheduledField(artifact, "filename"),
                                                        scheduledField(artifact, "mime")};
    try {
        SmtpNotificationSender(settings).sendWithAttachment(*gateway, address, body, subject, attachment, timeout);
    } catch (const NotificationSendError& error) {
        if (error.stage() == MailSendStage::AwaitingFinalReply) throw;
        throw ScheduledReportingException(error.stage() == MailSendStage::RecipientRefused
                                              ? "scheduled_recipient_unavailable"
                                              : "scheduled_email_unavailable");
    } catch (const StateError&) {
        // Settings that do not read, a line break in the subject or sender: nothing was sent.
        throw ScheduledReportingException("scheduled_email_unavailable");
    } catch (const std::invalid_argument&) {
        throw ScheduledReportingException("scheduled_email_unavailable");
    }
}

}  // namespace shelvora

#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/services/implementations/sqlite/notifications/notification_sender_settings.h"

namespace shelvora {

class Clock;
class ScheduledReportingRepository;

using ScheduledReportExport = std::function<std::string(const nlohmann::ordered_json& payload, std::string_view format)>;

// The report request of a run snapshot: the saved configuration, the run's period and the
// schedule's export options laid over it, then the fixed entries of a scheduled export.
nlohmann::ordered_json scheduledReportRequest(const nlohmann::ordered_json& snapshot,
                                              const ScheduledReportingRepository& repository);

// Runs the snapshot's report for its owner, writes the export into the run's folder (owner-only,
// through a temporary name) and logs it in the engine's run log; answers the artifact: "path",
// "filename", "mime", "sizeBytes", "sha256", "rowCount", "generatedAt", "expiresAt".
nlohmann::ordered_json generateScheduledReport(const ScheduledReportingRepository& repository,
                                               const nlohmann::ordered_json& snapshot, const std::string& runId,
                                               const Clock& clock, const ScheduledReportExport& exportFile);

// E-mails the artifact to the recipient through the organization's SMTP gateway. Refusals are
// ScheduledReportingException: "scheduled_email_unavailable" (no SMTP gateway, settings that do
// not read, any refusal of the server but the recipient's) or "scheduled_recipient_unavailable"
// (no valid address, refused at RCPT). A dialogue lost after the whole message went out leaves
// as NotificationSendError: the message may have arrived.
void emailScheduledReport(const ScheduledReportingRepository& repository, const nlohmann::ordered_json& snapshot,
                          const nlohmann::ordered_json& recipient, const nlohmann::ordered_json& artifact,
                          const NotificationSenderSettings& settings, std::chrono::milliseconds timeout);

}  // namespace shelvora

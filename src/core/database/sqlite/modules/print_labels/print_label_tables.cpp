#include "core/database/sqlite/modules/print_labels/print_label_tables.h"

namespace shelvora::print_labels {
namespace {

// Spine and barcode labels: lists of copies to label, label templates, the organization's label
// settings, printer calibration profiles and the print jobs.

constexpr std::string_view kCreatePrintLabelLists = R"(CREATE TABLE IF NOT EXISTS print_label_lists (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    source_type TEXT DEFAULT 'copies',
    status TEXT DEFAULT 'active',
    items_count INTEGER DEFAULT 0,
    last_generated_at TEXT,
    created_at TEXT,
    updated_at TEXT,
    deleted_at TEXT
))";

constexpr std::string_view kCreatePrintLabelListItems = R"(CREATE TABLE IF NOT EXISTS print_label_list_items (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    list_id TEXT NOT NULL,
    copy_id TEXT NOT NULL,
    created_at TEXT,
    updated_at TEXT,
    UNIQUE(list_id, copy_id)
))";

constexpr std::string_view kCreatePrintLabelTemplates = R"(CREATE TABLE IF NOT EXISTS print_label_templates (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    name TEXT NOT NULL,
    label_type TEXT DEFAULT 'barcode',
    status TEXT DEFAULT 'active',
    is_default INTEGER DEFAULT 0,
    template_json TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreatePrintLabelSettings = R"(CREATE TABLE IF NOT EXISTS print_label_settings (
    id TEXT PRIMARY KEY,
    tenant_id TEXT UNIQUE NOT NULL,
    settings_json TEXT,
    updated_at TEXT
))";

constexpr std::string_view kCreatePrintLabelPrinterProfiles =
    R"(CREATE TABLE IF NOT EXISTS print_label_printer_calibration_profiles (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    user_id TEXT,
    name TEXT NOT NULL,
    profile_json TEXT,
    is_default INTEGER DEFAULT 0,
    created_at TEXT,
    updated_at TEXT,
    deleted_at TEXT
))";

constexpr std::string_view kCreatePrintLabelJobs = R"(CREATE TABLE IF NOT EXISTS print_label_jobs (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    template_id TEXT,
    list_id TEXT,
    job_type TEXT DEFAULT 'generate',
    source_mode TEXT DEFAULT 'list',
    filters_json TEXT,
    copy_ids_json TEXT,
    output_type TEXT DEFAULT 'pdf',
    status TEXT DEFAULT 'queued',
    total INTEGER DEFAULT 0,
    processed INTEGER DEFAULT 0,
    success INTEGER DEFAULT 0,
    failed INTEGER DEFAULT 0,
    progress INTEGER DEFAULT 0,
    report_json TEXT,
    export_path TEXT,
    started_at TEXT,
    completed_at TEXT,
    created_at TEXT,
    updated_at TEXT
))";

}  // namespace

const std::array<std::string_view, 6>& createTableStatements() {
    static constexpr std::array<std::string_view, 6> kStatements = {
        kCreatePrintLabelLists,    kCreatePrintLabelListItems,       kCreatePrintLabelTemplates,
        kCreatePrintLabelSettings, kCreatePrintLabelPrinterProfiles, kCreatePrintLabelJobs};
    return kStatements;
}

}  // namespace shelvora::print_labels

#pragma once

#include <zip.h>

#include "support/fixture_files.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds workbooks part by part for the XLSX reader tests.
namespace shelvora::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Level 1 packs long runs of one byte almost as tightly as the default and much faster.
inline std::string zipOf(const ZipEntries& entries, bool deflate = true, int level = 0) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open_from_source failed");
    zip_source_keep(buffer);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add failed");
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 static_cast<zip_uint32_t>(level));
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    zip_source_open(buffer);
    std::string bytes;
    char chunk[16384];
    zip_int64_t count = 0;
    while ((count = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, count);
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

// The entries of an archive in their stored order, unpacked.
inline ZipEntries unzip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) throw std::runtime_error("not a zip archive");
    ZipEntries entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        entries.emplace_back(stat.name, std::move(content));
    }
    zip_discard(archive);
    return entries;
}

// Rewrites the recorded unpacked size of every entry in the local and central headers, as a
// crafted archive would, without touching the data.
inline std::string withRecordedSize(std::string bytes, std::uint32_t size) {
    const auto patch = [&](std::string_view signature, std::size_t offset) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            for (int k = 0; k < 4; ++k) {
                bytes[at + offset + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
            }
        }
    };
    patch(std::string_view("PK\x03\x04", 4), 22);
    patch(std::string_view("PK\x01\x02", 4), 24);
    return bytes;
}

inline const std::string& spreadsheetNamespace() {
    static const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    return ns;
}

// <worksheet><sheetData>rows</sheetData></worksheet>
inline std::string sheetXml(std::string_view rows) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" +
           spreadsheetNamespace() + "\"><sheetData>" + std::string(rows) +
           "</sheetData></worksheet>";
}

// <sst> with one plain <si><t> per text.
inline std::string sharedStringsXml(const std::vector<std::string>& texts) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" +
                      spreadsheetNamespace() + "\">";
    for (const std::string& text : texts) xml += "<si><t>" + text + "</t></si>";
    return xml + "</sst>";
}

// Styles whose cell formats use the given number formats in order; custom formats are given as
// (id, code) pairs.
inline std::string stylesXml(const std::vector<std::string>& xfNumFmtIds,
                             const std::vector<std::pair<int, std::string>>& customFormats = {}) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" +
                      spreadsheetNamespace() + "\"><numFmts>";
    for (const auto& [id, code] : customFormats) {
        xml += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
    }
    xml += "</numFmts><cellXfs>";
    for (const std::string& id : xfNumFmtIds) xml += "<xf numFmtId=\"" + id + "\"/>";
    return xml + "</cellXfs></styleSheet>";
}

// Two workbooks of a few hundred bytes whose rows, read naively, take hundreds of megabytes:
// 600 rows of one cell at column XFC (16,382 empty cells filled in before each), and one 1 MB
// shared string standing in 240 cells.
inline std::string farRightCellsWorkbook() {
    std::string rows;
    for (int i = 1; i <= 600; ++i) rows += "<row><c r=\"XFC" + std::to_string(i) + "\"><v>1</v></c></row>";
    return zipOf({{"xl/worksheets/sheet1.xml", sheetXml(rows)}}, true, 9);
}

inline std::string repeatedSharedStringWorkbook() {
    std::string rows = "<row>";
    for (int i = 0; i < 240; ++i) rows += "<c t=\"s\"><v>0</v></c>";
    return zipOf({{"xl/sharedStrings.xml", sharedStringsXml({std::string(1 << 20, 'x')})},
                  {"xl/worksheets/sheet1.xml", sheetXml(rows + "</row>")}},
                 true, 9);
}

}  // namespace shelvora::testing

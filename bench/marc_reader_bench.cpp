// Reading MARC files. Goals, one core, records of about 1 KB: 100,000 MARC-8 records with
// diacritics and East Asian text read at 40,000 records/s or more, the same records in UTF-8 at
// 120,000 records/s or more (at least what Debian's yaz-marcdump does with the same file, run
// beside them in BM_YazMarcdumpReference when it is installed); the same records as MARCXML at
// 4,000 records/s or more; the MARC-8 decoder alone at 50 MB/s or more; and peak memory growing
// by at most 32 MB whatever the file size (a 500 MB file included). The "AsJson" runs also write
// each entry as the JSON staging stores, for comparison with yaz-marcdump's JSON output.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/marc/marc8_decoder.h"
#include "core/marc/marc_byte_source.h"
#include "core/marc/marc_reader.h"
#include "core/marc/marc_record_entry.h"
#include "support/marc_record_writer.h"

namespace {

using shelvora::testing::marcDataField;
using shelvora::testing::marcIsoRecord;

// A title in ANSEL with combining marks, and a parallel title in East Asian characters.
const std::string kLatinTitle = "Los ni\xE4nos de la guerra : \xE2" "economi\xE2" "a y pol\xE2itica";
const std::string kEastAsianTitle = "\x1B$1\x21\x30\x21\x21\x30\x22\x21\x30\x23\x21\x30\x24\x1B(B";

std::vector<std::pair<std::string, std::string>> bookFields(int n) {
    const std::string number = std::to_string(n);
    std::vector<std::pair<std::string, std::string>> fields = {
        {"001", "bench" + number},
        {"005", "20261218120000.0"},
        {"008", "261218s2026    xx            000 0 spa d"},
        {"020", marcDataField("  ", {{'a', "978000000" + number}})},
        {"100", marcDataField("1 ", {{'a', "P\xE2" "erez, Mar\xE2ia"}, {'d', "1950-"}})},
        {"245", marcDataField("10", {{'a', kLatinTitle}, {'c', "edited by Jos\xE2" "e Garc\xE2ia"}})},
        {"264", marcDataField(" 1", {{'a', "M\xE2" "exico"}, {'b', "Editorial"}, {'c', "2026"}})},
        {"300", marcDataField("  ", {{'a', "xii, 345 p."}, {'c', "24 cm"}})},
        {"880", marcDataField("10", {{'6', "245-01"}, {'a', kEastAsianTitle + kEastAsianTitle}})},
    };
    std::string notes;
    while (notes.size() < 520) notes += "Includes bibliographical references and index. ";
    fields.emplace_back("500", marcDataField("  ", {{'a', notes}}));
    return fields;
}

std::string isoRecordOf(int n) {
    std::vector<shelvora::testing::MarcFixtureField> fields;
    for (auto& [tag, data] : bookFields(n)) fields.push_back({tag, data});
    return marcIsoRecord(fields);
}

// The same record in UTF-8: each value decoded, the delimiters and indicators as they are.
std::string utf8IsoRecordOf(int n) {
    std::vector<shelvora::testing::MarcFixtureField> fields;
    for (auto& [tag, data] : bookFields(n)) {
        shelvora::Marc8Decoder decoder;
        if (tag < "010") {
            fields.push_back({tag, decoder.decode(data)});
            continue;
        }
        std::string decoded = data.substr(0, 2);
        std::size_t at = 2;
        while (at < data.size()) {
            std::size_t next = data.find('\x1F', at + 1);
            if (next == std::string::npos) next = data.size();
            decoded += data.substr(at, 2) + decoder.decode(data.substr(at + 2, next - at - 2));
            at = next;
        }
        fields.push_back({tag, decoded});
    }
    return marcIsoRecord(fields, {.encoding = 'a'});
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

// The same record as MARCXML, its values decoded to UTF-8.
std::string xmlRecordOf(int n) {
    shelvora::Marc8Decoder decoder;
    std::string out = "<record><leader>00000nam a2200000 a 4500</leader>";
    for (auto& [tag, data] : bookFields(n)) {
        if (tag < "010") {
            out += "<controlfield tag=\"" + tag + "\">" + xmlEscaped(decoder.decode(data)) + "</controlfield>";
            continue;
        }
        out += "<datafield tag=\"" + tag + "\" ind1=\"" + data.substr(0, 1) + "\" ind2=\"" + data.substr(1, 1) + "\">";
        std::size_t at = 2;
        while (at < data.size()) {
            std::size_t next = data.find('\x1F', at + 1);
            if (next == std::string::npos) next = data.size();
            out += "<subfield code=\"" + data.substr(at + 1, 1) + "\">" +
                   xmlEscaped(decoder.decode(data.substr(at + 2, next - at - 2))) + "</subfield>";
            at = next;
        }
        out += "</datafield>";
    }
    return out + "</record>\n";
}

// A file of `count` records made on the fly from a few distinct ones, so that no file or copy of
// it has to be held: what the reader keeps is all the memory that grows.
enum class MarcBenchKind { Marc8, Utf8, Xml };

class GeneratedMarcFile final : public shelvora::MarcByteSource {
public:
    GeneratedMarcFile(MarcBenchKind kind, std::size_t count) : _count(count) {
        const bool xml = kind == MarcBenchKind::Xml;
        for (int n = 0; n < 64; ++n) {
            _records.push_back(xml ? xmlRecordOf(n) : kind == MarcBenchKind::Utf8 ? utf8IsoRecordOf(n) : isoRecordOf(n));
        }
        if (xml) {
            _head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n";
            _tail = "</collection>\n";
        }
        _current = _head;
    }

    std::size_t recordBytes() const { return _records.front().size(); }

    std::size_t read(char* buffer, std::size_t capacity) override {
        std::size_t written = 0;
        while (written < capacity) {
            if (_offset == _current.size()) {
                if (_emitted < _count) {
                    _current = _records[_emitted++ % _records.size()];
                } else if (!_tailDone) {
                    _current = _tail;
                    _tailDone = true;
                } else {
                    break;
                }
                _offset = 0;
                continue;
            }
            const std::size_t n = std::min(capacity - written, _current.size() - _offset);
            std::memcpy(buffer + written, _current.data() + _offset, n);
            written += n;
            _offset += n;
        }
        return written;
    }

private:
    std::vector<std::string> _records;
    std::string _head;
    std::string _tail;
    std::string_view _current;
    std::size_t _offset = 0;
    std::size_t _count;
    std::size_t _emitted = 0;
    bool _tailDone = false;
};

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void readWholeFile(benchmark::State& state, MarcBenchKind kind, bool asJson = false) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::size_t entries = 0;
    std::size_t bytes = 0;
    std::size_t jsonBytes = 0;
    long peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GeneratedMarcFile file(kind, count);
        bytes = file.recordBytes() * count;
        const long before = peakResidentKilobytes();
        state.ResumeTiming();
        shelvora::MarcReader reader(file);
        entries = 0;
        jsonBytes = 0;
        while (auto entry = reader.next()) {
            if (!entry->errors.empty()) state.SkipWithError("a generated record failed");
            if (asJson) jsonBytes += shelvora::marcEntryJson(*entry).dump().size();
            benchmark::DoNotOptimize(entry->fields().data());
            ++entries;
        }
        peakGrowth = std::max(peakGrowth, peakResidentKilobytes() - before);
    }
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(entries) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_growth_MB"] = static_cast<double>(peakGrowth) / 1024.0;
    if (asJson) state.counters["json_MB"] = static_cast<double>(jsonBytes) / 1e6;
}

void BM_MarcReaderIso2709Marc8(benchmark::State& state) { readWholeFile(state, MarcBenchKind::Marc8); }
BENCHMARK(BM_MarcReaderIso2709Marc8)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
// About 500 MB: memory must stay flat.
BENCHMARK(BM_MarcReaderIso2709Marc8)->Arg(500'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarcReaderIso2709Utf8(benchmark::State& state) { readWholeFile(state, MarcBenchKind::Utf8); }
BENCHMARK(BM_MarcReaderIso2709Utf8)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarcReaderIso2709Marc8AsJson(benchmark::State& state) { readWholeFile(state, MarcBenchKind::Marc8, true); }
BENCHMARK(BM_MarcReaderIso2709Marc8AsJson)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarcReaderIso2709Utf8AsJson(benchmark::State& state) { readWholeFile(state, MarcBenchKind::Utf8, true); }
BENCHMARK(BM_MarcReaderIso2709Utf8AsJson)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarcReaderMarcXml(benchmark::State& state) { readWholeFile(state, MarcBenchKind::Xml); }
BENCHMARK(BM_MarcReaderMarcXml)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Debian's yaz-marcdump writing the same records as JSON, for the rate to compare with; skipped
// when it is not installed. The file is written to the temporary folder and removed after.
void yazReference(benchmark::State& state, MarcBenchKind kind) {
    if (std::system("command -v yaz-marcdump > /dev/null 2>&1") != 0) {
        state.SkipWithError("yaz-marcdump is not installed");
        return;
    }
    const auto count = static_cast<std::size_t>(state.range(0));
    const bool marc8 = kind == MarcBenchKind::Marc8;
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string("shelvora-bench-yaz-") + (marc8 ? "marc8" : "utf8") + ".mrc");
    {
        GeneratedMarcFile file(kind, count);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string piece(shelvora::MarcReader::kChunkSize, '\0');
        while (const std::size_t n = file.read(piece.data(), piece.size())) out.write(piece.data(), static_cast<std::streamsize>(n));
    }
    const std::string command = std::string("yaz-marcdump -o json ") + (marc8 ? "-f MARC-8 -t UTF-8 " : "") + "'" +
                                path.string() + "' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("yaz-marcdump failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(path);
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_YazMarcdumpReference(benchmark::State& state) {
    yazReference(state, state.range(1) == 0 ? MarcBenchKind::Marc8 : MarcBenchKind::Utf8);
}
BENCHMARK(BM_YazMarcdumpReference)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->ArgNames({"records", "utf8"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Marc8Decoder(benchmark::State& state) {
    std::string text;
    while (text.size() < (1 << 20)) text += kLatinTitle + " " + kEastAsianTitle + " ";
    for (auto _ : state) {
        shelvora::Marc8Decoder decoder;
        benchmark::DoNotOptimize(decoder.decode(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Marc8Decoder)->Unit(benchmark::kMillisecond);

}  // namespace

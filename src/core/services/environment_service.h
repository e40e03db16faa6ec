#pragma once

#include <string>

namespace shelvora {

// What the start-up check found on this machine. The splash screen goes on only when every
// flag holds; otherwise the repair screen shows which requirement is missing.
struct EnvironmentStatus {
    bool vcRedist = false;  // the database engine's runtime library is loaded and answers
    bool webView2 = false;  // the web-view runtime is usable
    bool writable = false;  // the data folder can be written

    // "EnvironmentStatus(VCRedist: true, WebView2: true, Writable: false)"
    std::string toString() const;
    bool allPassed() const { return vcRedist && webView2 && writable; }

    bool operator==(const EnvironmentStatus&) const = default;
};

class EnvironmentService {
public:
    // Never fails: each check turns its own errors into false.
    static EnvironmentStatus checkIntegrity();

    // The file the write check creates in the data folder and removes again.
    static constexpr const char* kWriteTestFileName = ".integrity_test";
};

}  // namespace shelvora

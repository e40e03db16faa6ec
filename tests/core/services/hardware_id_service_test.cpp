#include "core/services/hardware_id_service.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {
namespace fs = std::filesystem;

TEST(HardwareIdServiceFormat, JoinsNameAndVersionWithoutRepeatingTheName) {
    struct Case {
        std::string name;
        std::string version;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {" Windows ", "", "Windows"},
        {"", " Ubuntu 24.04 ", "Ubuntu 24.04"},
        {"", "", ""},
        {"Windows", "windows-server", "windows-server"},
        {"Windows", "Windows 11 Pro (Build 22631)", "Windows 11 Pro (Build 22631)"},
        {"Windows", "WINDOWS", "WINDOWS"},
        {"Windows", "Windows(Server)", "Windows(Server)"},
        {"Linux", "Ubuntu 24.04", "Linux Ubuntu 24.04"},
        // Only a whole leading word counts as the name.
        {"Win", "Windows 11", "Win Windows 11"},
        {"Linux", "Linuxmint 22", "Linux Linuxmint 22"},
        {"Linux", "Debian GNU/Linux 12 (bookworm)", "Linux Debian GNU/Linux 12 (bookworm)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HardwareIdService::formatOsDisplayName(c.name, c.version), c.expected)
            << "'" << c.name << "' + '" << c.version << "'";
    }
}

TEST(HardwareIdServiceOsInfo, ReadsThePrettyNameOfOsRelease) {
    struct Case {
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"NAME=\"Ubuntu\"\nVERSION_ID=\"24.04\"\nPRETTY_NAME=\"Ubuntu 24.04 LTS\"\nID=ubuntu\n",
         "Linux Ubuntu 24.04 LTS"},
        {"PRETTY_NAME='Fedora Linux 40 (Workstation Edition)'\n", "Linux Fedora Linux 40 (Workstation Edition)"},
        {"# comment\n\n  PRETTY_NAME=Arch\\ Linux  \n", "Linux Arch Linux"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\n", "Linux Say \"hi\" $HOME"},
        // A distribution that calls itself Linux is not named twice.
        {"PRETTY_NAME=\"Linux\"\n", "Linux"},
        {"PRETTY_NAME=\"Linux From Scratch 12.1\"\n", "Linux From Scratch 12.1"},
        // Without PRETTY_NAME, NAME and VERSION say the same.
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n", "Linux Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME=\"\"\nNAME=Alpine\n", "Linux Alpine"},
        {"ID=unknown\n", "Linux"},
        {"", "Linux"},
    };
    testing::TemporaryDirectory folder;
    const fs::path file = folder.path() / "os-release";
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(HardwareIdService::getOsInfo(file), c.expected) << c.content;
    }
}

TEST(HardwareIdServiceOsInfo, UnreadableFileGivesUnknownOs) {
    testing::TemporaryDirectory folder;
    EXPECT_EQ(HardwareIdService::getOsInfo(folder.path() / "missing"), "Unknown OS");
    EXPECT_EQ(HardwareIdService::getOsInfo(folder.path()), "Unknown OS");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "support/loopback_smtp_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "support/fixture_files.h"

extern char** environ;

namespace shelvora::testing {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The first line the server prints, waiting at most ten seconds.
std::string readFirstLine(int fd) {
    std::string line;
    char c = 0;
    pollfd watch{fd, POLLIN, 0};
    while (line.size() < 16 && poll(&watch, 1, 10000) > 0 && read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace

LoopbackSmtpServer::LoopbackSmtpServer(std::optional<std::string> user, std::optional<std::string> password) {
    std::vector<std::string> options;
    if (user) options.insert(options.end(), {"--user", *user});
    if (password) options.insert(options.end(), {"--password", *password});
    launch(std::move(options));
}

LoopbackSmtpServer::LoopbackSmtpServer(const Behaviour& behaviour) {
    std::vector<std::string> options;
    if (behaviour.refuseRecipientOnce) options.insert(options.end(), {"--refuse-rcpt-once", *behaviour.refuseRecipientOnce});
    if (behaviour.refuseData) options.push_back("--refuse-data");
    if (behaviour.stallAfterData > 0) options.insert(options.end(), {"--stall-data", std::to_string(behaviour.stallAfterData)});
    launch(std::move(options));
}

void LoopbackSmtpServer::launch(std::vector<std::string> options) {
    if (access(kPython, X_OK) != 0) return;
    const std::string script = fixturePath("smtp/loopback_smtp_server.py").string();
    std::vector<std::string> args = {kPython, script, "--out", _folder.path().string()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int input[2];
    int output[2];
    if (pipe(input) != 0) return;
    if (pipe(output) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const int spawned = posix_spawn(&_pid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (spawned != 0) {
        _pid = -1;
        close(input[1]);
        close(output[0]);
        return;
    }
    _stdin = input[1];
    const std::string line = readFirstLine(output[0]);
    close(output[0]);
    int port = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), port);
    if (error == std::errc() && port > 0 && port < 65536) _port = static_cast<std::uint16_t>(port);
}

LoopbackSmtpServer::~LoopbackSmtpServer() {
    // Closing standard input asks the server to stop; a server that does not is ended.
    if (_stdin >= 0) close(_stdin);
    if (_pid <= 0) return;
    for (int i = 0; i < 50; ++i) {
        if (waitpid(_pid, nullptr, WNOHANG) == _pid) return;
        usleep(100000);
    }
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
}

std::vector<LoopbackSmtpServer::Message> LoopbackSmtpServer::messages() const {
    std::vector<Message> found;
    for (int n = 1;; ++n) {
        const auto base = _folder.path() / std::to_string(n);
        if (!std::filesystem::exists(base.string() + ".eml")) break;
        Message message;
        auto envelope = fileLines(base.string() + ".envelope");
        if (!envelope.empty()) {
            message.mailFrom = envelope.front();
            message.recipients.assign(envelope.begin() + 1, envelope.end());
        }
        message.content = readWholeFile(base.string() + ".eml");
        found.push_back(std::move(message));
    }
    return found;
}

std::vector<std::string> LoopbackSmtpServer::commands() const { return fileLines(_folder.path() / "commands.log"); }

}  // namespace shelvora::testing

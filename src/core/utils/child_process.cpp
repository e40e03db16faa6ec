#include "core/utils/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shelvora {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

void openPipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    pipe.read = fds[0];
    pipe.write = fds[1];
}

// Splits standard output into lines; a line over the cap is dropped up to its end.
class LineSplitter {
public:
    LineSplitter(std::size_t maxLine, const std::function<void(std::string_view)>& onLine)
        : _maxLine(maxLine), _onLine(onLine) {}

    void feed(std::string_view data) {
        for (const char c : data) {
            if (c == '\n') {
                if (!_dropping) emit();
                _line.clear();
                _dropping = false;
            } else if (!_dropping) {
                _line.push_back(c);
                if (_line.size() > _maxLine) {
                    _line.clear();
                    _dropping = true;
                }
            }
        }
    }
    void finish() {
        if (!_dropping && !_line.empty()) emit();
        _line.clear();
    }

private:
    void emit() {
        std::string_view line = _line;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!_onLine) return;
        try {
            _onLine(line);
        } catch (...) {
            // A line the caller cannot handle is skipped; the child must still be drained.
        }
    }

    std::size_t _maxLine;
    const std::function<void(std::string_view)>& _onLine;
    std::string _line;
    bool _dropping = false;
};

}  // namespace

ChildProcessOutcome runChildProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                                    const ChildProcessOptions& options,
                                    const std::function<void(std::string_view line)>& onLine) {
    Pipe out;
    Pipe err;
    openPipe(out);
    openPipe(err);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    if (!options.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    }

    std::vector<std::string> argvStorage;
    argvStorage.push_back(executable.string());
    argvStorage.insert(argvStorage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argvStorage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        throw std::runtime_error("The program " + executable.filename().string() +
                                 " could not be started: " + std::strerror(started));
    }
    ::close(out.write);
    out.write = -1;
    ::close(err.write);
    err.write = -1;

    ChildProcessOutcome outcome;
    LineSplitter lines(options.maxLineBytes, onLine);
    char buffer[65536];
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[2];
        nfds_t count = 0;
        if (outOpen) fds[count++] = {out.read, POLLIN, 0};
        if (errOpen) fds[count++] = {err.read, POLLIN, 0};
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            const bool isOut = fds[i].fd == out.read;
            if (got <= 0) {
                (isOut ? outOpen : errOpen) = false;
                continue;
            }
            if (isOut) {
                lines.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            } else if (outcome.standardError.size() < options.maxErrorBytes) {
                const std::size_t room = options.maxErrorBytes - outcome.standardError.size();
                outcome.standardError.append(buffer, std::min(room, static_cast<std::size_t>(got)));
            }
        }
    }
    lines.finish();

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return outcome;
    }
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) outcome.exitCode = 128 + WTERMSIG(status);
    return outcome;
}

}  // namespace shelvora

#include "runprogram.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace arvel::testing {

namespace {

// The test's environment with the entries of `changes` in place of those of their names.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('=') + 1);
        bool changed = false;
        for (const std::string& c : changes)
            changed = changed || c.compare(0, name.size(), name) == 0;
        if (!changed)
            env.push_back(var);
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& v)
{
    std::vector<char*> p;
    for (std::string& s : v)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

// posix_spawn, not fork: the tests run their emulators' threads while they start programs,
// and a fork of a threaded process is more than ThreadSanitizer allows. The pipes close at
// the exec, so that a program started at the same time by another thread holds none of them.
ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    ProgramResult r;
    if (argv.empty())
        return r;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    if (!options.mergeErrors && pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, options.mergeErrors ? out[1] : err[1], 2);
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(options.environment);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (err[1] >= 0)
        close(err[1]);

    // Both streams are read as they come, to their ends or to the deadline.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    bool late = false;
    while (spawned == 0 && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        int wait = -1;
        if (options.timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                late = true;
                break;
            }
            wait = static_cast<int>(left);
        }
        if (poll(fds, 2, wait) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0)
                into[i]->append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                fds[i].fd = -1;
        }
    }
    close(out[0]);
    if (err[0] >= 0)
        close(err[0]);
    if (spawned != 0)
        return r;
    if (late)
        kill(pid, SIGKILL);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    r.finished = !late;
    r.status = !late && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

} // namespace arvel::testing

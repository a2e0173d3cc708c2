#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kel::test
{

/// True when `program` is found on the search path.
inline bool hasProgram(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

/// A virtual X display of its own for the lifetime of the object, named in DISPLAY meanwhile.
///
/// The server says which display number it took when it is ready for clients, so nothing waits on a guess.
class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        fcntl(ready[0], F_SETFD, FD_CLOEXEC);
        const std::string readyFd = std::to_string(ready[1]);
        const char* arguments[] = {"Xvfb",       "-displayfd", readyFd.c_str(), "-screen",  "0",
                                   "640x480x24", "-nolisten",  "tcp",           "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const bool spawned =
            posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (!spawned)
        {
            server_ = -1;
            close(ready[0]);
            return;
        }
        std::string number;
        char c = 0;
        pollfd waiting = {ready[0], POLLIN, 0};
        // A generous bound: the server normally answers at once, and a hung one must not hang the test.
        while (poll(&waiting, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return;
        name_ = ":" + number;
        if (const char* previous = std::getenv("DISPLAY"))
            previousDisplay_ = previous;
        setenv("DISPLAY", name_.c_str(), 1);
    }

    ~XvfbDisplay()
    {
        if (server_ > 0)
        {
            // A terminate that lands just before the server goes back to waiting for clients is only seen at
            // its next event, which may never come: after five seconds it is killed.
            kill(server_, SIGTERM);
            for (int tries = 0; waitpid(server_, nullptr, WNOHANG) == 0; ++tries)
            {
                if (tries == 500)
                {
                    kill(server_, SIGKILL);
                    waitpid(server_, nullptr, 0);
                    break;
                }
                usleep(10000);
            }
        }
        if (name_.empty())
            return;
        if (previousDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previousDisplay_.c_str(), 1);
    }

    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    /// True once the server accepts clients.
    bool ready() const { return !name_.empty(); }
    /// The display's name, such as ":1".
    const std::string& name() const { return name_; }

private:
    pid_t server_ = -1;
    std::string name_;
    std::string previousDisplay_;
};

} // namespace kel::test

// SPDX-License-Identifier: GPL-3.0-or-later
// The real executable asked for its usage, its version or an unknown option:
// answered without a display and without touching any file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Starts the built program as a child process and checks its exit status and what it writes to its
// two output streams. RunProgram forks, connects the pipes and sets up a small environment,
// ReadAll drains each pipe to its end, and an Outcome carries the results back, with status -1 if
// the pipes could not be made. Each test makes a home folder named after the process id, so that
// test processes running side by side do not share one, and removes it at the end.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives, and that is no end of the
        // stream, so it is tried again. Zero, or another error, returns what was gathered so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Runs the program with only HOME set (no display, no XDG folders) and the
// `environment` entries ("NAME=value"), standard output going to `outPath`
// when one is given.
Outcome RunProgram(const std::vector<std::string>& args, const fs::path& home, const char* outPath = nullptr,
                   const std::vector<std::string>& environment = {})
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The file is opened without O_CREAT, so `outPath` must name something that already
        // exists, such as a device.
        const int target = outPath ? ::open(outPath, O_WRONLY) : out[1];
        ::dup2(target, 1);
        ::dup2(err[1], 2);
        std::vector<char*> argv{const_cast<char*>("calvora")};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // execve takes no lengths: it finds the end of the arguments, and of the environment
        // below, by a null pointer.
        argv.push_back(nullptr);
        // The environment list holds bare pointers, so this string needs a name that lives until
        // execve; a temporary would be gone by then.
        const std::string homeVar = "HOME=" + home.string();
        // This list replaces the inherited environment, so a DISPLAY set in the session that runs
        // the tests does not reach the program.
        std::vector<char*> envp{const_cast<char*>(homeVar.c_str()), const_cast<char*>("PATH=/usr/bin:/bin")};
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        ::execve(CALVORA_PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The write ends had to be closed in the parent first: while it held them open, read would
    // never report the end and ReadAll would wait forever.
    Outcome outcome;
    outcome.out = ReadAll(out[0]);
    outcome.err = ReadAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    // The child is waited for after its output is read, because a child blocked on a full pipe
    // never exits.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit gives its own code, where 127 means that execve failed. A child killed by a
    // signal gives 128 plus its number, as in a shell: signal 11 gives 139.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(CommandLineProgram, AnswersOptionsWithoutADisplayOrAnyFile)
{
    const fs::path home = fs::temp_directory_path() / ("calvora-cli-" + std::to_string(::getpid()));
    fs::create_directories(home);
    const std::string unknown = "calvora: unknown option '--bogus'; 'calvora --help' lists the options\n";
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string outStart;  // the start of standard output
        std::string err;
    };
    // Help wins even after a file and a print switch, but an unknown option standing before --help
    // wins over it. Control and stray bytes of an argument must come back as visible escapes.
    const Row rows[] = {
        {{"--help"}, 0, "Usage: calvora [--] [FILE | /p FILE]...\n", ""},
        {{"a.bin", "/p", "--help"}, 0, "Usage: calvora", ""},
        {{"--version"}, 0, "Calvora 1.1\n", ""},
        {{"-h"}, 0, "Usage: calvora", ""},
        {{"-V"}, 0, "Calvora 1.1\nCopyright (C) ", ""},
        {{"--b\xff\x1b[2J"}, 2, "", "calvora: unknown option '--b\\xff\\x1b[2J'; 'calvora --help' lists the options\n"},
        {{"--bogus"}, 2, "", unknown},
        {{"--bogus", "--help"}, 2, "", unknown},
    };
    for (const Row& row : rows) {
        const std::string name = row.args.front() + " ... " + row.args.back();
        const Outcome outcome = RunProgram(row.args, home);
        EXPECT_EQ(outcome.status, row.status) << name;
        EXPECT_EQ(outcome.out.substr(0, row.outStart.size()), row.outStart) << name;
        // An empty prefix matches any output, so rows that expect none need this check of their
        // own.
        if (row.outStart.empty()) {
            EXPECT_EQ(outcome.out, "") << name;
        }
        EXPECT_EQ(outcome.err, row.err) << name;
        EXPECT_TRUE(fs::is_empty(home)) << name << ": nothing written in the home folder";
    }
    const Outcome help = RunProgram({"--help"}, home);
    for (const char* where : {"~/.config/calvora.INI", "~/.local/state/calvora/recovery/", "/p FILE", "--version"})
        EXPECT_NE(help.out.find(where), std::string::npos) << "the usage names " << where;
    fs::remove_all(home);
}

TEST(CommandLineProgram, WithoutADisplayAFileEndsWithOneLineAndStatus1)
{
    const fs::path home = fs::temp_directory_path() / ("calvora-cli-display-" + std::to_string(::getpid()));
    fs::create_directories(home);
    // The path leads out of the home folder, so that the check for an empty home is not about this
    // file.
    const std::string file = (home / ".." / "calvora-cli-display.bin").string();
    // The rows differ in the platform and display they name. The last one names two platforms, and
    // both reasons must appear on the one line, Wayland first.
    const struct {
        std::vector<std::string> environment;
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{}, {file}, "calvora: cannot open a window: DISPLAY is not set\n"},
        {{"QT_QPA_PLATFORM=xcb"}, {"/p", file}, "calvora: cannot open a window: DISPLAY is not set\n"},
        {{"DISPLAY=:1999"}, {}, "calvora: cannot open a window: cannot connect to the X display :1999\n"},
        {{"QT_QPA_PLATFORM=wayland;xcb", "XDG_RUNTIME_DIR=/nonexistent"}, {file},
         "calvora: cannot open a window: cannot connect to the Wayland display wayland-0; DISPLAY is not set\n"},
    };
    for (const auto& row : rows) {
        const Outcome outcome = RunProgram(row.args, home, nullptr, row.environment);
        EXPECT_EQ(outcome.status, 1) << row.err;
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(fs::is_empty(home)) << row.err << ": nothing written in the home folder";
    }
    fs::remove_all(home);
}

TEST(CommandLineProgram, AFullOutputIsReportedAndFails)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    const fs::path home = fs::temp_directory_path() / ("calvora-cli-full-" + std::to_string(::getpid()));
    fs::create_directories(home);
    const Outcome outcome = RunProgram({"--version"}, home, "/dev/full");
    EXPECT_EQ(outcome.status, 1);
    // Writing to /dev/full fails with ENOSPC. The child gets no locale variables, so the system's
    // text for that error is the plain English one.
    EXPECT_EQ(outcome.err, "calvora: cannot write: No space left on device\n");
    fs::remove_all(home);
}

} // namespace

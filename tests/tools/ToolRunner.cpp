/*
 * Starts a program as a child process, waits for it to end and returns its exit code, output, run
 * time and peak memory. The public run functions all lead to runProgramWithin, where a timeout of
 * 0 means waiting without limit. The child writes into two files in the working directory that are
 * read once it has ended and then removed. Their names depend only on this process's id and the
 * stream, so runs in one process must follow one another and not overlap. Small helpers for files,
 * text and paths serve the tests around these runs.
 */
#include "ToolRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ovra {
namespace test {

namespace {

std::string captureFile(const std::string& stream) {
    return (std::filesystem::current_path() / ("tool-" + std::to_string(getpid()) + "-" + stream + ".txt")).string();
}

}  // namespace

// Runs the program; with a positive `timeoutSeconds` kills it once it has run that long.
ToolRun runProgramWithin(const std::string& path, const std::vector<std::string>& arguments, double timeoutSeconds);

ToolRun runTool(const std::vector<std::string>& arguments) { return runProgram(OVRA_TOOL_PATH, arguments); }

ToolRun runProgram(const std::string& path, const std::vector<std::string>& arguments) {
    return runProgramWithin(path, arguments, 0.0);
}

ToolRun runToolWithin(const std::vector<std::string>& arguments, double timeoutSeconds) {
    return runProgramWithin(OVRA_TOOL_PATH, arguments, timeoutSeconds);
}

ToolRun runProgramWithin(const std::string& path, const std::vector<std::string>& arguments, double timeoutSeconds) {
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into `words`, so it has to be complete before this loop and outlive the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string outPath = captureFile("out");
    const std::string errPath = captureFile("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Files rather than pipes: the parent reads nothing until the child has ended, and a full pipe
    // would block the child forever.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + path);

    ToolRun run;
    int status = 0;
    struct rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (;;) {
        // With a timeout this returns 0 at once while the child still runs, so the loop polls;
        // without one it blocks until the child ends.
        const pid_t ended = wait4(pid, &status, timeoutSeconds > 0.0 ? WNOHANG : 0, &usage);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) throw std::runtime_error("lost " + path);
        // The kill is sent once, and the loop goes on so that wait4 still collects the child's
        // status and usage.
        if (timeoutSeconds > 0.0 && elapsed() > timeoutSeconds && !run.timedOut) {
            run.timedOut = true;
            kill(pid, SIGKILL);
        }
        if (timeoutSeconds > 0.0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = elapsed();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;  // Linux counts it in kilobytes
    // A process killed by SIGKILL, signal 9, gives 128 + 9 = 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

std::string makeScratchDirectory(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::current_path() / "scratch" / name;
    // Deletes whatever an earlier run left under this name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the file can be read back right
    // after.
    std::ofstream(path, std::ios::binary) << content;
}

bool hasLineStartingWith(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A line shorter than `start` compares as different; an empty `start` matches the first
        // line.
        if (line.compare(0, start.size(), start) == 0) return true;
    }
    return false;
}

std::string missingLineStarts(const std::string& text, const std::vector<std::string>& starts) {
    std::string missing;
    for (const std::string& start : starts) {
        if (!hasLineStartingWith(text, start)) missing += start + "\n";
    }
    return missing;
}

std::string examplePath(const std::string& fileName) { return std::string(OVRA_EXAMPLE_ASSETS_DIR) + "/" + fileName; }

std::string fixturePath(const std::string& fileName) { return std::string(OVRA_TEST_DATA_DIR) + "/tool/" + fileName; }

}  // namespace test
}  // namespace ovra

#include "ToolRunner.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ovra {
namespace test {

namespace {

std::string captureFile(const std::string& stream) {
    return (std::filesystem::current_path() / ("tool-" + std::to_string(getpid()) + "-" + stream + ".txt")).string();
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments) { return runProgram(OVRA_TOOL_PATH, arguments); }

ToolRun runProgram(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string outPath = captureFile("out");
    const std::string errPath = captureFile("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + path);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {}
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

std::string makeScratchDirectory(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::current_path() / "scratch" / name;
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
    std::ofstream(path, std::ios::binary) << content;
}

bool hasLineStartingWith(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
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

#pragma once
// Runs the ovra-model executable with arguments and captures its exit status and both output
// streams separately.
#include <string>
#include <vector>

namespace ovra {
namespace test {

struct ToolRun {
    int exitCode = -1;  // the exit status; 128 + signal number when the tool was killed
    std::string out;    // standard output
    std::string err;    // standard error
    bool timedOut = false;      // killed by runToolWithin for running too long
    double seconds = 0.0;       // wall-clock time of the run
    double cpuSeconds = 0.0;    // user and system time of the process
    double peakMegabytes = 0.0; // its largest resident size
};

// Runs the tool (standard input closed) and waits for it.
ToolRun runTool(const std::vector<std::string>& arguments);
// Runs any program the same way.
ToolRun runProgram(const std::string& path, const std::vector<std::string>& arguments);
// Runs the tool, killing it once it has run `timeoutSeconds` (timedOut is then set).
ToolRun runToolWithin(const std::vector<std::string>& arguments, double timeoutSeconds);

// A fresh empty directory under the test's working directory, for files the tool writes.
std::string makeScratchDirectory(const std::string& name);

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Writes `content` to the file at `path`, replacing what was there.
void writeFile(const std::string& path, const std::string& content);

// True when one of the lines of `text` starts with `start`.
bool hasLineStartingWith(const std::string& text, const std::string& start);
// The entries of `starts` that no line of `text` starts with, one a line; empty when none is missing.
std::string missingLineStarts(const std::string& text, const std::vector<std::string>& starts);

// The path of an example asset and of a fixture of the tool's tests.
std::string examplePath(const std::string& fileName);
std::string fixturePath(const std::string& fileName);

}  // namespace test
}  // namespace ovra

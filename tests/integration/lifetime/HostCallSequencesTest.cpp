// Random host call sequences, checked after every call (see HostSequence.h), and the sequences
// kept in regressions/ replayed. The number of sequences and the seed come from RC_PARAMS (CTest
// sets a fixed seed and a few hundred; `./ovra.sh lifetime` runs many more). When a sequence fails,
// RapidCheck shrinks it and the smallest one is written to the file OVRA_LIFETIME_FAILURE names
// (default: lifetime-failure.txt in the working folder), ready to be kept in regressions/. A
// sanitizer stops the process at once, so that nothing can be shrunk: when OVRA_LIFETIME_FAILURE is
// set, every sequence is written there before it runs, and the file is removed when all passed.
#include "integration/lifetime/HostSequence.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ovra {
namespace test {
namespace {

// The sequence run last; RapidCheck runs the smallest failing one last before it reports.
std::string lastSequence;

// Silences what the library writes to standard error while a sequence runs.
struct QuietStandardError {
    QuietStandardError() : previous(std::cerr.rdbuf(sink.rdbuf())) {}
    ~QuietStandardError() { std::cerr.rdbuf(previous); }
    std::ostringstream sink;
    std::streambuf* previous;
};

void runSequence(const std::vector<HostCommandPtr>& commands) {
    LogCapture log;
    QuietStandardError quiet;
    HostState state;
    HostSystem host;
    rc::state::runAll(commands, state, host);
}

const char* failureFileSet() {
    const char* path = std::getenv("OVRA_LIFETIME_FAILURE");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

std::string failureFile() { return failureFileSet() != nullptr ? failureFileSet() : "lifetime-failure.txt"; }

TEST(HostCallSequences, KeepEveryInvariant) {
    const bool passed = rc::check("host call sequences keep every invariant", [] {
        const auto commands = *rc::state::gen::commands(HostState(), &nextCommand);
        lastSequence = showSequence(commands);
        RC_TAG(commands.size() < 10 ? "under 10 calls" : commands.size() < 25 ? "10 to 24 calls" : "25 calls or more");
        if (failureFileSet() != nullptr) {
            std::ofstream(failureFileSet()) << "# sequence running when the process stopped (not shrunk)\n"
                                            << lastSequence;
        }
        runSequence(commands);
    });
    if (passed && failureFileSet() != nullptr) std::remove(failureFileSet());
    if (!passed) {
        std::ofstream(failureFile()) << "# smallest failing sequence found\n" << lastSequence;
        FAIL() << "smallest failing sequence written to " << failureFile() << ":\n" << lastSequence;
    }
}

std::vector<std::string> regressionFiles() {
    std::vector<std::string> files;
    const std::string folder = OVRA_LIFETIME_REGRESSIONS_DIR;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) files.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(HostCallSequences, KeptRegressionsStillPass) {
    const std::vector<std::string> files = regressionFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::ifstream in(file);
        std::vector<HostCommandPtr> commands;
        for (std::string line; std::getline(in, line);) {
            if (HostCommandPtr command = parseCommand(line)) commands.push_back(command);
        }
        ASSERT_FALSE(commands.empty());
        try {
            runSequence(commands);
        } catch (const rc::detail::CaseResult& result) {
            ADD_FAILURE() << result.description;
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace ovra

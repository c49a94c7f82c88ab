#pragma once
// The subcommands of ovra-model. Each returns the process exit status: 0 on success, 1 when the
// assets have errors or the command could not do its job.
#include <iosfwd>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

// Settings shared by every subcommand.
struct GlobalOptions {
    int logLevel = -1;  // raw library log lines up to this level go to standard error; -1: none
};

struct ListOptions {
    std::string modelFile;
    bool json = false;  // --format json: one JSON document on standard output, problems included
};

struct CheckOptions {
    std::vector<std::string> modelFiles;
    bool warningsAsErrors = false;
    bool json = false;
};

struct ShowOptions {
    std::string modelFile;
    std::string templateName;
    bool json = false;
};

struct SimulateOptions {
    std::string modelFile;
    std::string templateName;
    unsigned int count = 1;
    double seconds = 5.0;
    double dt = 1.0 / 60.0;
    double fps = 0.0;  // frames per second, apart from the physics step; 0: one frame per step
    double spacing = 6.0;
    std::vector<std::string> scenery;  // templates of the same file built once before the instances
    std::string csvFile;
    std::string svgFile;
    bool progress = true;  // a progress bar, drawn only when standard error is a terminal
};

struct ViewOptions {
    std::string modelFile;
    std::string templateName;
    unsigned int count = 1;
    double seconds = 0.0;  // 0: the instances as built, nothing replayed
    double dt = 1.0 / 60.0;
    double fps = 0.0;  // frames per second, apart from the physics step; 0: one frame per step
    double spacing = 6.0;
    std::vector<std::string> scenery;  // templates of the same file built once before the instances
    std::string outFile;  // empty: "<template>.html"
};

int runList(const GlobalOptions& global, const ListOptions& options, std::ostream& out, std::ostream& err);
int runCheck(const GlobalOptions& global, const CheckOptions& options, std::ostream& out, std::ostream& err);
int runShow(const GlobalOptions& global, const ShowOptions& options, std::ostream& out, std::ostream& err);
int runSimulate(const GlobalOptions& global, const SimulateOptions& options, std::ostream& out, std::ostream& err);
int runView(const GlobalOptions& global, const ViewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tool
}  // namespace ovra

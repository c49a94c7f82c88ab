// Fuzzes `ovra-model check` the way a user runs it: on files. The input is up to four files
// separated by NUL bytes (which XML cannot hold): a dotModel file, then a dotScene, an XODE and a
// dotLink file, written as fuzz.model, fuzz.scene, fuzz.xode and fuzz.link into a private folder
// (a part that is absent leaves its file absent). The tool's check command then reads the dotModel
// file, builds every template in scratch worlds through the library and steps them once. Besides
// crashes, leaks, undefined behaviour and hangs, it checks what the command promises: it ends with
// status 0 or 1 and a summary line, and every problem it prints names one of the files (by its
// path in the folder, or as the dotModel file names it when it does not exist).
#include "Commands.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using ovra::fuzz::fail;

const char* const kFileNames[] = {"fuzz.model", "fuzz.scene", "fuzz.xode", "fuzz.link"};

// The folder the files are written to, made once per process and removed at its exit (the path is
// never freed, so that the exit handler can still read it).
const std::filesystem::path& folder() {
    static const std::filesystem::path* const path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovra-fuzz-check-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder", pattern);
        auto* made = new std::filesystem::path(pattern);
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return made;
    }();
    return *path;
}

void writeParts(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t begin = 0;
    for (std::size_t part = 0; part < std::size(kFileNames); ++part) {
        const std::filesystem::path file = folder() / kFileNames[part];
        if (begin > size) {
            std::filesystem::remove(file);
            continue;
        }
        std::size_t end = begin;
        while (end < size && bytes[end] != '\0') ++end;
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes + begin, std::streamsize(end - begin));
        begin = end + 1;
    }
}

// True when the problem starts with one of the files: a path in the folder, or a file name as the
// dotModel file writes it (a file that does not exist is reported under the name it was given).
bool namesAFile(const std::string& problem, const std::string& model) {
    const std::string prefix = folder().string() + "/";
    if (problem.compare(0, prefix.size(), prefix) == 0) return true;
    std::size_t end = problem.find(": ");
    if (end == std::string::npos || end == 0) return false;
    // Without ":line" and ":column".
    std::string location = problem.substr(0, end);
    for (int part = 0; part < 2; ++part) {
        const std::size_t colon = location.rfind(':');
        if (colon == std::string::npos || colon + 1 == location.size() ||
            location.find_first_not_of("0123456789", colon + 1) != std::string::npos) {
            break;
        }
        location.resize(colon);
    }
    return !location.empty() && model.find(location) != std::string::npos;
}

void checkOutput(const std::string& out, int status, const std::string& model) {
    if (status != 0 && status != 1) fail("check ended with status " + std::to_string(status), out);
    std::istringstream lines(out);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        if (!last.empty() && !namesAFile(last, model)) fail("a problem that names no file", last);
        last = line;
    }
    if (last.rfind("checked ", 0) != 0) fail("check printed no summary", out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovra::logging::logger::instance().setStderrLevel(-1);
    writeParts(data, size);
    ovra::tool::GlobalOptions global;
    ovra::tool::CheckOptions options;
    options.modelFiles.push_back((folder() / kFileNames[0]).string());
    std::ostringstream out;
    std::ostringstream err;
    const int status = ovra::tool::runCheck(global, options, out, err);
    const char* bytes = reinterpret_cast<const char*>(data);
    checkOutput(out.str(), status, std::string(bytes, std::find(bytes, bytes + size, '\0')));
    return 0;
}

// Fuzzes `ovra-model check` the way a user runs it: on files. The input is up to four files
// separated by NUL bytes (which XML cannot hold): a dotModel file, then a dotScene, an XODE and a
// dotLink file, written as fuzz.model, fuzz.scene, fuzz.xode and fuzz.link into a private folder
// (a part that is absent leaves its file absent). The tool's check command then reads the dotModel
// file, builds every template in scratch worlds through the library and steps them once. Besides
// crashes, leaks, undefined behaviour and hangs, it checks what the command promises: it ends with
// status 0 or 1 and a summary line, and every problem it prints starts with the path of one of the
// files in the folder (a component file that does not exist is one problem, placed in the dotModel
// file).
#include "Commands.h"

#include "FuzzSupport.h"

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

void checkOutput(const std::string& out, int status) {
    if (status != 0 && status != 1) fail("check ended with status " + std::to_string(status), out);
    std::istringstream lines(out);
    std::string line;
    std::string last;
    const std::string prefix = folder().string() + "/";
    while (std::getline(lines, line)) {
        if (!last.empty() && last.compare(0, prefix.size(), prefix) != 0) fail("a problem that names no file", last);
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
    checkOutput(out.str(), status);
    return 0;
}

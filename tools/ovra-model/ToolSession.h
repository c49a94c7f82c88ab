#pragma once
// What every subcommand sets up before it reads assets and undoes when it ends: the library's raw
// log lines up to --log-level on the tool's error stream (in the logger's own "[level] domain:
// text" form) and the folder of the dotModel file as a resource directory. Whether the library's
// own standard-error progress lines are wanted (the dotLink reader's, silenced through the
// creation parameter "dotLink.stderr") follows --log-level.
#include "Commands.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class ToolSession {
public:
    // Raw log lines go to `err`, which must outlive the session.
    ToolSession(const GlobalOptions& options, std::ostream& err);
    // Removes the log sink, restores the logger threshold and the resource directories.
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // Makes the folder holding `modelFile` the last resource directory (after those the session
    // started with, replacing the folder of an earlier model file), so that the file names in it
    // resolve beside it.
    void useModelFolder(const std::string& modelFile);

    // True when --log-level asks for progress lines: then the library's own progress lines on
    // standard error (the dotLink reader's two per link) are written too.
    bool showsLibraryProgress() const { return showsLibraryProgress_; }

private:
    int previousStderrLevel_;
    std::size_t sinkId_ = 0;
    std::vector<std::string> previousDirectories_;
    bool showsLibraryProgress_;
};

}  // namespace tool
}  // namespace ovra

#pragma once
// What every subcommand sets up before it reads assets and undoes when it ends: the library's raw
// log lines up to --log-level on the tool's error stream (in the logger's own "[level] domain:
// text" form), the folder of the dotModel file as a resource directory, and a quiet std::cerr
// while the library builds models (its dotLink reader writes progress lines there) unless the
// user asked for progress lines.
#include "Commands.h"

#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class ToolSession {
public:
    // `err` must not write through std::cerr's buffer object (main gives it stderr's own buffer).
    ToolSession(const GlobalOptions& options, std::ostream& err);
    // Removes the log sink, restores the logger threshold, the resource directories and std::cerr.
    ~ToolSession();
    ToolSession(const ToolSession&) = delete;
    ToolSession& operator=(const ToolSession&) = delete;

    // Makes the folder holding `modelFile` the last resource directory (after those the session
    // started with, replacing the folder of an earlier model file), so that the file names in it
    // resolve beside it.
    void useModelFolder(const std::string& modelFile);

    // Silences std::cerr unless --log-level asks for progress lines; restores it.
    void silenceLibraryStream();
    void restoreLibraryStream();

private:
    class NullBuffer : public std::streambuf {
    protected:
        int overflow(int c) override { return traits_type::not_eof(c); }
    };

    int previousStderrLevel_;
    std::size_t sinkId_ = 0;
    std::vector<std::string> previousDirectories_;
    bool keepLibraryStream_;
    NullBuffer nullBuffer_;
    std::streambuf* savedBuffer_ = nullptr;
};

// RAII form of silenceLibraryStream / restoreLibraryStream.
class LibraryStreamSilencer {
public:
    explicit LibraryStreamSilencer(ToolSession& session) : session_(session) { session_.silenceLibraryStream(); }
    ~LibraryStreamSilencer() { session_.restoreLibraryStream(); }
    LibraryStreamSilencer(const LibraryStreamSilencer&) = delete;
    LibraryStreamSilencer& operator=(const LibraryStreamSilencer&) = delete;

private:
    ToolSession& session_;
};

}  // namespace tool
}  // namespace ovra

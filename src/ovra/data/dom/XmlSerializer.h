#pragma once
// Reads an XML file into a document tree. One serializer per file read; it holds the document
// until it is destroyed or hands it over (nodes handed out keep the document alive on their own).
#include <ovra/base/SharedPtr.h>
#include <ovra/data/dom/INode.h>
#include <ovra/data/ovra_data_export.h>

#include <cstddef>
#include <memory>
#include <string>

namespace ovra {
namespace data {
namespace dom {
namespace xml {

class LineTable;

class OVRA_DATA_EXPORT XmlSerializer {
public:
    // The largest file parse() reads unless setFileSizeLimit says otherwise: 256 MiB, far above
    // a scene of a million nodes (about 60 MB), far below what would exhaust a machine.
    static constexpr std::size_t kDefaultFileSizeLimit = std::size_t(256) << 20;
    // Sets the largest file, in bytes, that parse() reads in this process (at most 1 GiB, the
    // largest document the reader can hold). A larger file is refused with a level-3 line.
    static void setFileSizeLimit(std::size_t bytes);
    // The limit in force.
    static std::size_t getFileSizeLimit();

    XmlSerializer();
    virtual ~XmlSerializer();
    XmlSerializer(const XmlSerializer&) = delete;
    XmlSerializer& operator=(const XmlSerializer&) = delete;

    // Reads the file (looked up in the resource directories, then the working directory:
    // docs/resources.md), replacing the document read before. Only a regular file of at most
    // getFileSizeLimit() bytes is read; a FIFO, a device, a socket or a directory is refused
    // without waiting on it. On failure returns false, holds no document and logs one level-3
    // line in domain "data" naming the file and why (file:line:column for XML errors). The flag
    // is reserved and ignored.
    bool parse(const std::string& fileName, bool flag = false);
    // The same for a file named by another file: a relative name is looked up in `namingFolder`
    // (that file's folder) first.
    bool parseRelativeTo(const std::string& fileName, const std::string& namingFolder);
    // Reads an already resolved path (ResourceLocator::resolve()), as parse() does after its lookup.
    bool parseResolved(const std::string& path);
    // The same for a document held in memory; `sourceName` stands for the file in messages.
    bool parseString(const std::string& text, const std::string& sourceName);
    // The file's root element, or an empty pointer when nothing was read.
    SharedPtr<INode> getDocumentNode() const;
    // The same, handed over: the serializer holds the document no longer, so that it is freed as
    // soon as its last node goes.
    SharedPtr<INode> takeDocumentNode();
    // The path actually opened by the last parse (after the resource-directory lookup).
    const std::string& getResolvedPath() const;

private:
    // Parses a source read whole; `lines` are its line starts when found as it was read (else empty).
    bool load(const std::string& file, std::unique_ptr<char[]> source, std::size_t size, const char* function,
              LineTable&& lines);

    SharedPtr<INode> root_;  // holds the document; nodes handed out share it
    std::string resolvedPath_;
};

}  // namespace xml
}  // namespace dom
}  // namespace data
}  // namespace ovra

// The output file: written under a short hidden temporary name in the
// directory of the file named, and renamed into place only when complete.
// Until then, and whatever happens, the file is left as it was; an unfinished
// temporary file is removed.
//
// Symbolic links on the way are followed by this program, one by one, under
// one rule: a link in a world-writable directory is followed only if the
// running user owns it, or its owner owns the directory. Anyone may plant a
// link there; followed, it would have the file it points at replaced with the
// picture. A link that breaks the rule, a loop of links, or a name that is no
// file is refused; nothing but the file named (or the file an allowed link
// points at, created if missing) is ever replaced.
//
// An output in memory takes the same writes into a buffer instead, for a
// picture that goes to the clipboard rather than to a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class OutputFile {
public:
    // Follows the path to the file, checks it and creates the temporary file
    // beside it. Throws ExportFailure, naming the path, if it cannot.
    static OutputFile Create(const std::string& target);
    // An output to memory; `shown` names it in messages.
    static OutputFile InMemory(std::string shown);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // removes the temporary file unless committed

    // The path as it was named, as messages show it (printable, cut to length).
    const std::string& TargetPath() const { return shown_; }
    bool IsInMemory() const { return inMemory_; }

    // Writes all of the bytes after those written. Throws ExportFailure with
    // the system's reason.
    void Write(const void* data, std::size_t size);
    // Writes the bytes over those already written at `offset`. Throws
    // ExportFailure.
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Forgets everything written, to write it all again. Throws ExportFailure.
    void Restart();
    // Flushes, closes and renames the file into place. Throws ExportFailure.
    void Commit();
    // Removes the temporary file now.
    void Discard();

    // An output in memory: what was written, once committed.
    const std::string& Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }

private:
    OutputFile(std::string shown, int directory, std::string name, std::string temp, int fd);

    std::string shown_;
    bool inMemory_ = false;
    std::string bytes_;  // in memory: the bytes written
    int directory_ = -1; // the directory the file goes into, opened as a path
    std::string name_;   // the file's name there
    std::string temp_;   // the temporary file's name there; empty once gone
    int fd_ = -1;
};

// The output file: written under a temporary name beside the target and
// renamed into place only when complete. Until then, and whatever happens, the
// target is left as it was; an unfinished temporary file is removed.
#pragma once

#include <cstddef>
#include <string>

class OutputFile {
public:
    // Checks the target and creates the temporary file beside it. Throws
    // ExportFailure, naming the path, if it cannot.
    static OutputFile Create(const std::string& target);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // removes the temporary file unless committed

    int Descriptor() const { return fd_; }
    const std::string& TargetPath() const { return target_; }

    // Writes all of the bytes. Throws ExportFailure with the system's reason.
    void Write(const void* data, std::size_t size);
    // Flushes, closes and renames the file into place. Throws ExportFailure.
    void Commit();
    // Removes the temporary file now.
    void Discard();

private:
    OutputFile(std::string target, std::string temp, int fd);

    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

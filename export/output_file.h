// The output file: written under a temporary name beside the target and
// renamed into place only when complete. Until then, and whatever happens, the
// target is left as it was; an unfinished temporary file is removed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

class OutputFile {
public:
    // Checks the target and creates the temporary file beside it. On failure
    // returns nothing and says why in `error` (one line, naming the path).
    static std::optional<OutputFile> Create(const std::string& target, std::string& error);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile(); // removes the temporary file unless committed

    int Descriptor() const { return fd_; }
    const std::string& TemporaryPath() const { return temp_; }
    const std::string& TargetPath() const { return target_; }

    // Writes all of the bytes; false, with errno set, on failure.
    bool Write(const void* data, std::size_t size);
    // Flushes, closes and renames the file into place.
    bool Commit(std::string& error);
    // Removes the temporary file now.
    void Discard();

private:
    OutputFile(std::string target, std::string temp, int fd);

    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

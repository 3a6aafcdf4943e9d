#include "output_file.h"

#include "export_status.h"
#include "interrupt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& path) { return "'" + path + "'"; }

ExportFailure WriteFailure(const std::string& path)
{
    return {ExitFailed, "cannot write " + Quote(path) + ": " + std::strerror(errno)};
}

} // namespace

OutputFile OutputFile::Create(const std::string& requested)
{
    std::error_code ec;
    fs::path target(requested);
    // A link is written through: the file it names is replaced, the link stays.
    if (fs::is_symlink(fs::symlink_status(target, ec)))
        target = fs::weakly_canonical(target, ec);

    struct stat existing{};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        throw ExportFailure{ExitRefused, Quote(requested) + " is a directory"};
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        throw ExportFailure{ExitRefused, Quote(requested) + " exists and is not a regular file"};
    }
    if (exists && access(target.c_str(), W_OK) != 0) {
        throw ExportFailure{ExitRefused, Quote(requested) + " is not writable: " + std::strerror(errno)};
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat dirStat{};
    if (stat(dir.c_str(), &dirStat) != 0) {
        throw ExportFailure{ExitRefused, "cannot write " + Quote(requested) + ": directory " + Quote(dir.string()) + ": " +
                std::strerror(errno)};
    }
    if (!S_ISDIR(dirStat.st_mode)) {
        throw ExportFailure{ExitRefused, "cannot write " + Quote(requested) + ": " + Quote(dir.string()) +
                " is not a directory"};
    }

    // A hidden name beside the target, so that the rename stays on one file system.
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        throw ExportFailure{ExitRefused, "cannot write " + Quote(requested) + ": " + std::strerror(errno)};
    }
    // The finished file gets the old one's permissions, or those a new file gets.
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    OutputFile file(target.string(), std::string(name.data()), fd);
    SetFileToRemoveOnSignal(file.temp_.c_str());
    return file;
}

OutputFile::OutputFile(std::string target, std::string temp, int fd)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd)
{
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1))
{
    other.temp_.clear();
    if (!temp_.empty())
        SetFileToRemoveOnSignal(temp_.c_str());
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw WriteFailure(target_);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::Commit()
{
    if (fsync(fd_) != 0 || close(std::exchange(fd_, -1)) != 0) {
        const ExportFailure failure = WriteFailure(target_);
        Discard();
        throw failure;
    }
    // The last moment a stop can still leave the target as it was.
    if (InterruptRequested()) {
        Discard();
        throw Interrupted();
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        const ExportFailure failure = WriteFailure(target_);
        Discard();
        throw failure;
    }
    SetFileToRemoveOnSignal(nullptr);
    temp_.clear();
}

void OutputFile::Discard()
{
    if (fd_ >= 0)
        close(std::exchange(fd_, -1));
    if (!temp_.empty()) {
        SetFileToRemoveOnSignal(nullptr);
        unlink(temp_.c_str());
        temp_.clear();
    }
}

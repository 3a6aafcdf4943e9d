#include "output_file.h"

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

} // namespace

std::optional<OutputFile> OutputFile::Create(const std::string& requested, std::string& error)
{
    std::error_code ec;
    fs::path target(requested);
    // A link is written through: the file it names is replaced, the link stays.
    if (fs::is_symlink(fs::symlink_status(target, ec)))
        target = fs::weakly_canonical(target, ec);

    struct stat existing{};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error = Quote(requested) + " is a directory";
        return std::nullopt;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        error = Quote(requested) + " exists and is not a regular file";
        return std::nullopt;
    }
    if (exists && access(target.c_str(), W_OK) != 0) {
        error = Quote(requested) + " is not writable: " + std::strerror(errno);
        return std::nullopt;
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat dirStat{};
    if (stat(dir.c_str(), &dirStat) != 0) {
        error = "cannot write " + Quote(requested) + ": directory " + Quote(dir.string()) + ": " +
                std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISDIR(dirStat.st_mode)) {
        error = "cannot write " + Quote(requested) + ": " + Quote(dir.string()) +
                " is not a directory";
        return std::nullopt;
    }

    // A hidden name beside the target, so that the rename stays on one file system.
    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + Quote(requested) + ": " + std::strerror(errno);
        return std::nullopt;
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

bool OutputFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool OutputFile::Commit(std::string& error)
{
    if (fsync(fd_) != 0 || close(std::exchange(fd_, -1)) != 0) {
        error = "cannot write " + Quote(target_) + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    // The last moment a stop can still leave the target as it was.
    if (InterruptRequested()) {
        Discard();
        throw DrawingInterrupted{};
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = "cannot write " + Quote(target_) + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    SetFileToRemoveOnSignal(nullptr);
    temp_.clear();
    return true;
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

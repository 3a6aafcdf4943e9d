#include "output_file.h"

#include "core/message_text.h"
#include "export_status.h"
#include "interrupt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Links followed on the way to one file at most, as the kernel's path lookup.
constexpr int MaxLinks = 40;
constexpr std::string_view TempPrefix = ".uzorgrad-";
constexpr int TempRandomChars = 6;

// A descriptor closed when it goes.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Close(); }

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }

private:
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int fd_;
};

std::string Reason(int error) { return std::strerror(error); }

// A name that cannot be (missing, not a directory on the way, too long) is a
// refused request; anything else the system said no to is a failed write.
ExitStatus StatusFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR: return ExitRefused;
    default: return ExitFailed;
    }
}

// The names along a path; "." and empty names are left out but for the last,
// where they say that the path names a directory.
std::vector<std::string> Components(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = slash + 1;
    }
    if (path.empty() || path.back() == '/' || path == "." || path.ends_with("/."))
        parts.emplace_back(".");
    return parts;
}

std::string JoinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty())
        return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// What a link says, read from the link itself (opened with O_PATH).
std::optional<std::string> ReadLink(int link)
{
    std::vector<char> text(256);
    for (;;) {
        const ssize_t length = readlinkat(link, "", text.data(), text.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < text.size())
            return std::string(text.data(), static_cast<std::size_t>(length));
        text.resize(text.size() * 2);
    }
}

// The kernel's rule for links in sticky world-writable directories
// (fs.protected_symlinks), applied whether or not the kernel applies it, and
// to world-writable directories without the sticky bit too, where anyone may
// put or swap any name.
bool MayFollow(const struct stat& link, const struct stat& directory)
{
    return (directory.st_mode & S_IWOTH) == 0 || link.st_uid == geteuid() ||
           link.st_uid == directory.st_uid;
}

UniqueFd OpenDirectory(const char* path)
{
    return UniqueFd(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Where the file goes: a directory, opened, and a name in it.
struct Destination {
    UniqueFd directory;
    std::string name;
    std::optional<struct stat> existing; // the regular file there now, if any
};

// Follows the path name by name, each opened relative to the directory before
// it, so that what is checked is what is written to.
Destination Follow(const std::string& requested)
{
    const std::string shown = QuotedPath(requested);
    const auto refuse = [&](ExitStatus status, const std::string& why) {
        return ExportFailure{status, "cannot write " + shown + ": " + why};
    };

    std::deque<std::string> rest;
    for (std::string& part : Components(requested))
        rest.push_back(std::move(part));
    const bool absolute = requested.starts_with('/');
    UniqueFd directory = OpenDirectory(absolute ? "/" : ".");
    std::string where = absolute ? "/" : ""; // the directory reached, as the names say it
    if (!directory)
        throw refuse(ExitFailed, Reason(errno));
    int links = 0;
    std::string lastLink; // the last link followed, for a failure beyond it
    const auto beyond = [&] {
        return lastLink.empty() ? "" : " (where the symbolic link " + lastLink + " leads)";
    };

    while (!rest.empty()) {
        const std::string part = std::move(rest.front());
        rest.pop_front();
        const bool last = rest.empty();
        const std::string path = JoinPath(where, part);

        UniqueFd node(openat(directory.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!node) {
            const int error = errno;
            if (error == ENOENT && last)
                return {std::move(directory), part, std::nullopt};
            if (last)
                throw refuse(StatusFor(error), Reason(error) + beyond());
            throw refuse(StatusFor(error),
                         "directory " + QuotedPath(path) + beyond() + ": " + Reason(error));
        }
        struct stat found {};
        if (fstat(node.Get(), &found) != 0)
            throw refuse(ExitFailed, Reason(errno));

        if (S_ISLNK(found.st_mode)) {
            if (++links > MaxLinks)
                throw refuse(ExitRefused,
                             "its symbolic links go round in a loop (or are more than " +
                                 std::to_string(MaxLinks) + " deep)");
            struct stat dir {};
            if (fstat(directory.Get(), &dir) != 0)
                throw refuse(ExitFailed, Reason(errno));
            if (!MayFollow(found, dir)) {
                const std::string link =
                    path == requested ? "it is a symbolic link"
                                      : "the symbolic link " + QuotedPath(path) + " on its way is";
                throw refuse(ExitRefused, link + " owned by another user (uid " +
                                              std::to_string(found.st_uid) +
                                              ") in the world-writable directory " +
                                              QuotedPath(where.empty() ? "." : where) +
                                              "; refusing to follow it");
            }
            const std::optional<std::string> text = ReadLink(node.Get());
            if (!text)
                throw refuse(ExitFailed,
                             "symbolic link " + QuotedPath(path) + ": " + Reason(errno));
            if (text->empty())
                throw refuse(ExitRefused, "the symbolic link " + QuotedPath(path) + " is empty");
            // The link's names take its place; a relative link goes on from
            // the link's own directory.
            const std::vector<std::string> parts = Components(*text);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            lastLink = QuotedPath(path);
            if (text->starts_with('/')) {
                directory = OpenDirectory("/");
                where.assign(1, '/');
                if (!directory)
                    throw refuse(ExitFailed, Reason(errno));
            }
            continue;
        }
        if (!last) {
            if (!S_ISDIR(found.st_mode))
                throw refuse(ExitRefused, QuotedPath(path) + " is not a directory" + beyond());
            directory = std::move(node);
            where = path;
            continue;
        }
        if (S_ISDIR(found.st_mode))
            throw ExportFailure{ExitRefused, shown + " is a directory"};
        if (!S_ISREG(found.st_mode))
            throw ExportFailure{ExitRefused, shown + " exists and is not a regular file"};
        return {std::move(directory), part, found};
    }
    throw ExportFailure{ExitRefused, shown + " is a directory"}; // "/" and the like
}

// A name no other file has, of the same short length whatever the target's.
std::string TempName()
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device; // one per call: nothing shared between threads
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string name(TempPrefix);
    for (int i = 0; i < TempRandomChars; ++i)
        name += Letters[pick(device)];
    return name;
}

} // namespace

OutputFile OutputFile::Create(const std::string& requested)
{
    const std::string shown = QuotedPath(requested);
    Destination to = Follow(requested);
    const int dir = to.directory.Get();

    if (to.existing && faccessat(dir, to.name.c_str(), W_OK, AT_EACCESS) != 0)
        throw ExportFailure{StatusFor(errno), "cannot write " + shown + ": " + Reason(errno)};

    UniqueFd file;
    std::string temp;
    for (int attempt = 0; !file; ++attempt) {
        temp = TempName();
        file = UniqueFd(
            openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file && (errno != EEXIST || attempt == 100))
            throw ExportFailure{ExitFailed, "cannot write " + shown + ": " + Reason(errno)};
    }
    // The finished file gets the old one's permissions, or those a new file gets.
    mode_t mode = 0;
    if (to.existing) {
        mode = to.existing->st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(file.Get(), mode);
    return OutputFile(Printable(requested, Cut::InMiddle), to.directory.Release(), to.name, temp,
                      file.Release());
}

OutputFile::OutputFile(std::string shown, int directory, std::string name, std::string temp, int fd)
    : shown_(std::move(shown)), directory_(directory), name_(std::move(name)),
      temp_(std::move(temp)), fd_(fd)
{
    if (!temp_.empty())
        SetFileToRemoveOnSignal(directory_, temp_.c_str());
}

OutputFile OutputFile::InMemory(std::string shown)
{
    OutputFile out(std::move(shown), -1, {}, {}, -1);
    out.inMemory_ = true;
    return out;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : shown_(std::move(other.shown_)), inMemory_(other.inMemory_), bytes_(std::move(other.bytes_)),
      directory_(std::exchange(other.directory_, -1)), name_(std::move(other.name_)),
      temp_(std::move(other.temp_)), fd_(std::exchange(other.fd_, -1))
{
    other.temp_.clear();
    if (!temp_.empty())
        SetFileToRemoveOnSignal(directory_, temp_.c_str());
}

OutputFile::~OutputFile()
{
    Discard();
    if (directory_ >= 0)
        close(std::exchange(directory_, -1));
}

void OutputFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    if (inMemory_) {
        bytes_.append(bytes, size);
        return;
    }
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw ExportFailure{ExitFailed, "cannot write '" + shown_ + "': " + Reason(errno)};
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (inMemory_) {
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            bytes_.resize(static_cast<std::size_t>(offset) + size);
        std::memcpy(bytes_.data() + offset, data, size);
        return;
    }
    if (pwrite(fd_, data, size, static_cast<off_t>(offset)) != static_cast<ssize_t>(size))
        throw ExportFailure{ExitFailed, "cannot write '" + shown_ + "': " + Reason(errno)};
}

void OutputFile::Restart()
{
    if (inMemory_) {
        bytes_.clear();
        return;
    }
    if (lseek(fd_, 0, SEEK_SET) != 0 || ftruncate(fd_, 0) != 0)
        throw ExportFailure{ExitFailed, "cannot write '" + shown_ + "': " + Reason(errno)};
}

void OutputFile::Commit()
{
    if (inMemory_) {
        if (InterruptRequested())
            throw Interrupted();
        return;
    }
    const auto failed = [this](int error) {
        const ExportFailure failure{ExitFailed, "cannot write '" + shown_ + "': " + Reason(error)};
        Discard();
        return failure;
    };
    if (fsync(fd_) != 0)
        throw failed(errno);
    if (close(std::exchange(fd_, -1)) != 0)
        throw failed(errno);
    // The last moment a stop can still leave the target as it was.
    if (InterruptRequested()) {
        Discard();
        throw Interrupted();
    }
    if (renameat(directory_, temp_.c_str(), directory_, name_.c_str()) != 0)
        throw failed(errno);
    SetFileToRemoveOnSignal(-1, nullptr);
    temp_.clear();
}

void OutputFile::Discard()
{
    if (fd_ >= 0)
        close(std::exchange(fd_, -1));
    if (!temp_.empty()) {
        SetFileToRemoveOnSignal(-1, nullptr);
        unlinkat(directory_, temp_.c_str(), 0);
        temp_.clear();
    }
}

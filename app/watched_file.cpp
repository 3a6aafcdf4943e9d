#include "watched_file.h"

#include "core/lsystem.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Time for an editor to finish a save (some write twice, some rename a new file
// over the old) before the file is read again.
constexpr int SettleMilliseconds = 150;

} // namespace

WatchedFile::WatchedFile()
{
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { Settled(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Touched(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Touched(); });
}

QByteArray WatchedFile::Read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(static_cast<qint64>(MaxLSystemFileBytes) + 1);
}

void WatchedFile::Watch(const QString& path, const QByteArray& contents)
{
    Stop();
    path_ = path;
    contents_ = contents;
    watcher_.addPath(path_);
    // The folder too: an editor that saves by renaming a new file over the
    // old one takes the watched file away, and the folder tells its return.
    watcher_.addPath(QFileInfo(path_).absolutePath());
}

void WatchedFile::Stop()
{
    settle_.stop();
    path_.clear();
    contents_.clear();
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
}

void WatchedFile::Touched()
{
    // Watch the file again if a rename took it away and it is back.
    if (!path_.isEmpty() && !watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
    settle_.start();
}

void WatchedFile::Settled()
{
    if (path_.isEmpty() || !QFileInfo::exists(path_))
        return; // in the middle of a save by rename: the folder will tell when it is back
    if (!watcher_.files().contains(path_))
        watcher_.addPath(path_);
    // The folder tells of every file in it; only a new text is told.
    const QByteArray contents = Read(path_);
    if (contents == contents_)
        return;
    contents_ = contents;
    emit changed(contents);
}

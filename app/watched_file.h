// A file watched for a new text. Editors save in many ways (in place, twice,
// by renaming a new file over the old one), so the file is read again a
// moment after the last sign of a change, and only a text that differs from
// the one last known is told.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

class WatchedFile final : public QObject {
    Q_OBJECT

public:
    WatchedFile();

    // Watches the file (an absolute path), whose text is known to be `contents`.
    void Watch(const QString& path, const QByteArray& contents);
    void Stop();
    const QString& Path() const { return path_; }
    const QByteArray& Contents() const { return contents_; }
    // This program wrote the text itself: not a change to tell.
    void Know(const QByteArray& contents) { contents_ = contents; }

    // The file's bytes as far as a reading of an L-system file looks at them.
    static QByteArray Read(const QString& path);

signals:
    // The file holds a new text, now the known one.
    void changed(const QByteArray& contents);

private:
    void Touched();
    void Settled();

    QString path_;
    QByteArray contents_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

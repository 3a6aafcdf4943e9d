// A program of ours run to its end, as a user runs it from a shell: its exit
// status (-1 when it crashed or took over two minutes, and was killed), its
// standard output and its standard error.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace test {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// In `dir` (the current folder when empty).
inline ProgramRun RunToEnd(const QString& program, const QStringList& args, const QString& dir = {})
{
    QProcess process;
    if (!dir.isEmpty())
        process.setWorkingDirectory(dir);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace test

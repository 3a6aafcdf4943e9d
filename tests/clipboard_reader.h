// The clipboard as another program reads it: xclip's output for a target
// (TARGETS, image/png, text/uri-list …), while the window answers it from
// this thread's event loop. Empty when xclip fails or takes over 30 s.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTest>

namespace test {

inline QByteArray ReadClipboard(const QString& xclipProgram, const QString& target)
{
    QProcess xclip;
    xclip.start(xclipProgram, {"-selection", "clipboard", "-t", target, "-o"});
    if (!xclip.waitForStarted())
        return {};
    QElapsedTimer clock;
    clock.start();
    while (xclip.state() != QProcess::NotRunning && clock.elapsed() < 30000)
        QTest::qWait(10);
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
}

} // namespace test

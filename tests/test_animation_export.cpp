// uzorgrad-render's animations, the real program run as a user would, read
// back by decoders of their own (ImageMagick for GIF, libwebp's webpmux and
// dwebp for WebP):
//   frames      their number, their delay, and frame k pixel for pixel the
//               PNG the exporter draws at the angle A + k (B - A) / (N - 1)
//   bad input   a table of refusals: one line, exit 2, no file
//   interrupted SIGINT between frames leaves nothing

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cmath>

namespace {

// The path is fixed when the test is compiled, through a macro from the build, so each test runs
// that one executable and does not search PATH for it. The decoders are named without a path, so
// they must be found on PATH.
const QString Program = QStringLiteral(UZORGRAD_RENDER_EXE);

// The result of one finished program. An exit code of -1 stands for a program that did not start,
// hung or crashed, so comparing with 0 or 2 fails in all those cases.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs the program to its end with `dir` as its working directory, so that relative file names in
// `args` land in the caller's temporary directory. The arguments go as a list with no shell
// between, so brackets and spaces in them need no quoting.
Run RunIn(const QString& dir, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(program, args);
    Run run;
    // False both when two minutes have passed and when the program could not be started. After the
    // kill, the second wait lets the process end before its QProcess is destroyed. The returned
    // Run keeps -1 and empty output.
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

QStringList Entries(const QString& dir)
{
    // Hidden entries must be listed: the exporter's unfinished file is hidden, and without the
    // flag a leftover would pass for an empty directory.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

// The angle as the exporter reads it back, to the last bit.
QString Exact(double angle) { return QString::number(angle, 'g', 17); }

// Decoded with ImageMagick or libwebp's tools, as RGBA.
QImage DecodedFrame(const QString& dir, const QString& file, int k)
{
    // Both branches take the frame as it is stored, not composed over the ones before it, so a
    // frame holding only the changed part of the picture would differ in size from its PNG.
    if (file.endsWith(QLatin1String(".gif"))) {
        // ImageMagick counts images from 0, so "a.gif[2]" is the third frame. "png:-" sends the
        // PNG to standard output, and no file is left behind.
        const Run run = RunIn(dir, QStringLiteral("convert"),
                              {QStringLiteral("%1[%2]").arg(file).arg(k), "-depth", "8", "png:-"});
        // A failed decoding gives a null image, which the caller tests for. The conversion to
        // RGBA8888 matters because QImage's comparison of two frames should not depend on the
        // format each PNG happened to load in.
        return run.exitCode == 0
                   ? QImage::fromData(run.out, "PNG").convertToFormat(QImage::Format_RGBA8888)
                   : QImage();
    }
    const QString frame = QStringLiteral("frame%1.webp").arg(k);
    const QString png = QStringLiteral("frame%1.png").arg(k);
    // webpmux counts frames from 1, so k = 0 asks for frame 1. dwebp runs only if the extraction
    // succeeded, since it reads the file written there.
    if (RunIn(dir, QStringLiteral("webpmux"),
              {"-get", "frame", QString::number(k + 1), file, "-o", frame})
                .exitCode != 0 ||
        RunIn(dir, QStringLiteral("dwebp"), {frame, "-o", png}).exitCode != 0)
        return {};
    // The full path is needed here: the working directory was set for the child processes, not for
    // this one.
    return QImage(dir + '/' + png).convertToFormat(QImage::Format_RGBA8888);
}

// Every frame's delay, in milliseconds.
QList<int> Delays(const QString& dir, const QString& file)
{
    QList<int> delays;
    if (file.endsWith(QLatin1String(".gif"))) {
        // %T is in hundredths of a second, so a printed 4 becomes 40 ms. If identify fails, the
        // list stays empty and the caller's comparison fails.
        const Run run = RunIn(dir, QStringLiteral("identify"), {"-format", "%T\n", file});
        for (const QByteArray& line : run.out.split('\n'))
            if (!line.isEmpty())
                delays << line.toInt() * 10;
        return delays;
    }
    // webpmux -info: one line a frame, "No.: width height alpha x y duration ...".
    const Run run = RunIn(dir, QStringLiteral("webpmux"), {"-info", file});
    // A repeated group counts as one capture: group 1 is the width and height pair, group 2 the x
    // and y pair, and the duration is group 3. Heading lines have no leading number and colon, so
    // they do not match.
    const QRegularExpression frameLine(
        QStringLiteral("^\\s*\\d+:\\s+(\\d+\\s+){2}\\S+\\s+(\\d+\\s+){2}(\\d+)"));
    for (const QByteArray& line : run.out.split('\n'))
        if (const auto m = frameLine.match(QString::fromLatin1(line)); m.hasMatch())
            delays << m.captured(3).toInt();
    return delays;
}

// Equal where the picture is seen: a transparent pixel may have any colour.
bool SamePixels(const QImage& a, const QImage& b, QString& why)
{
    // Sizes come first because the loops run over the bounds of `a` and would read outside a
    // smaller `b`. The comma sets the reason and then returns false.
    if (a.size() != b.size())
        return why = QStringLiteral("sizes differ"), false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Both must be transparent to be skipped. If only one is, the alphas differ and the
            // comparison below reports it, with each value in hex as alpha, red, green, blue.
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            if (p != q)
                return why = QStringLiteral("(%1, %2): %3 against %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(p, 8, 16)
                                 .arg(q, 8, 16),
                       false;
        }
    return true;
}

} // namespace

class AnimationExportTest : public QObject {
    Q_OBJECT

private slots:
    void framesAreThePngs_data()
    {
        // The order of the columns is the order in which each row streams its values, and the
        // types must match those named in QFETCH.
        QTest::addColumn<QStringList>("drawing"); // what every frame draws
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("fps"); // empty: the default
        // 1000 / fps: "20" gives 50 ms and "50" gives 20 ms. The rows with an empty fps expect 40
        // ms, which is 25 frames a second.
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("driver"); // GALLIUM_DRIVER, or the default
        const QStringList koch{"--kind", "koch1", "--depth", "4"};
        QTest::newRow("gif, koch")
            << koch << -30.0 << 45.0 << 4 << QString() << 40 << "a.gif" << QByteArray();
        QTest::newRow("webp, koch")
            << koch << -30.0 << 45.0 << 4 << QString() << 40 << "a.webp" << QByteArray();
        // Smooth lines, as the PNG draws them: many shades, a GIF palette's
        // worth for Koch 1 still.
        const QStringList smooth = koch + QStringList{"--smooth"};
        QTest::newRow("gif, koch, smooth")
            << smooth << -30.0 << 45.0 << 3 << "20" << 50 << "s.gif" << QByteArray();
        QTest::newRow("webp, koch, smooth")
            << smooth << -30.0 << 45.0 << 3 << QString() << 40 << "s.webp" << QByteArray();
        // Where OpenGL offers no multisampling (softpipe offers none): drawn
        // at twice the size and averaged down, as the PNG is.
        QTest::newRow("webp, koch, smooth, softpipe") << smooth << -30.0 << 45.0 << 3 << QString()
                                                      << 40 << "s.webp" << QByteArray("softpipe");
        // A step that is no whole number of degrees, and backwards.
        const QStringList tree{"--kind", "tree", "--depth", "6", "--size", "120x90"};
        // From 10 to 0 in four frames the step is -10/3, so the angles are 10, 6.67, 3.33 and 0.
        QTest::newRow("gif, tree, 10 fps")
            << tree << 10.0 << 0.0 << 4 << "10" << 100 << "t.gif" << QByteArray();
        QTest::newRow("webp, tree, transparent")
            << (tree + QStringList{"--transparent"}) << 10.0 << 0.0 << 4 << "10" << 100 << "t.webp"
            << QByteArray();
        QTest::newRow("gif, tree, transparent")
            << (tree + QStringList{"--transparent"}) << 10.0 << 0.0 << 3 << "50" << 20 << "t.gif"
            << QByteArray();
        // The collection is named by its place in the source tree, since the program runs in a
        // temporary directory where a relative path would not find it.
        const QStringList lsystem{
            "--lsystem", QStringLiteral(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l"),
            "--name",    "hilbert",
            "--depth",   "3"};
        QTest::newRow("webp, l-system")
            << lsystem << 0.0 << -20.0 << 3 << QString() << 40 << "h.webp" << QByteArray();
    }

    void framesAreThePngs()
    {
        QFETCH(QStringList, drawing);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, frames);
        QFETCH(QString, fps);
        QFETCH(int, delayMs);
        QFETCH(QString, file);
        QFETCH(QByteArray, driver);
        // Child processes inherit this, so the animation and the PNGs it is compared with are
        // drawn by the same driver.
        if (!driver.isEmpty())
            qputenv("GALLIUM_DRIVER", driver);
        // A failed check returns from the function at once. The guard clears the variable on that
        // way out too, so the driver does not leak into later rows.
        const auto restore = qScopeGuard([] { qunsetenv("GALLIUM_DRIVER"); });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Seventeen significant digits bring a double back unchanged, so the program starts from
        // the same two ends that the angles below are computed from.
        QStringList args = drawing + QStringList{"--angle", Exact(from), "--angle-to",
                                                 Exact(to), "--frames",  QString::number(frames),
                                                 "--out",   file};
        if (!fps.isEmpty())
            args << "--fps" << fps;
        const Run run = RunIn(dir.path(), Program, args);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        // One comparison checks both the number of frames and each delay: four frames at 40 ms
        // must read back as 40, 40, 40, 40.
        QCOMPARE(Delays(dir.path(), file), QList<int>(frames, delayMs));
        for (int k = 0; k < frames; ++k) {
            // `to - from` is a double, so nothing here divides as integers. For -30 to 45 in four
            // frames, k = 1 gives -30 + 75 / 3 = -5. A row needs at least two frames, or this
            // divides by zero.
            const double angle = from + k * (to - from) / (frames - 1);
            const QString png = QStringLiteral("p%1.png").arg(k);
            QCOMPARE(RunIn(dir.path(), Program,
                           drawing + QStringList{"--angle", Exact(angle), "--out", png})
                         .exitCode,
                     0);
            const QImage expected =
                QImage(dir.filePath(png)).convertToFormat(QImage::Format_RGBA8888);
            const QImage frame = DecodedFrame(dir.path(), file, k);
            QVERIFY2(!frame.isNull(), qPrintable(QStringLiteral("frame %1 not decoded").arg(k)));
            QString why;
            QVERIFY2(SamePixels(frame, expected, why),
                     qPrintable(QStringLiteral("frame %1: %2").arg(k).arg(why)));
        }
        // The frames differ: the angle did turn the picture.
        QVERIFY(DecodedFrame(dir.path(), file, 0) != DecodedFrame(dir.path(), file, frames - 1));
    }

    void badInput_data()
    {
        // The whole command line, later split at single spaces: no argument may contain a space,
        // and two spaces in a row would pass an empty argument.
        QTest::addColumn<QString>("args");
        // The start of the expected message, after the program's name. A row may stop early and
        // leave the rest unchecked.
        QTest::addColumn<QString>("message");
        const QString k = QStringLiteral("--kind koch1 --depth 2 --angle 30 ");
        QTest::newRow("one frame") << k + "--angle-to 60 --frames 1 --out a.gif"
                                   << "--frames 1 is out of range: 2 to 1000";
        QTest::newRow("too many frames") << k + "--angle-to 60 --frames 1001 --out a.webp"
                                         << "--frames 1001 is out of range: 2 to 1000";
        QTest::newRow("frames not whole") << k + "--angle-to 60 --frames 2.5 --out a.gif"
                                          << "--frames '2.5' is not a whole number";
        // 30.0 against 30: the ends must be compared as numbers, not as text.
        QTest::newRow("the same angle") << k + "--angle-to 30.0 --frames 10 --out a.gif"
                                        << "--angle-to '30.0' is the angle the animation starts "
                                           "at: it would not move";
        // Leaves out the common prefix, which sets an angle of 30. With none given the start is 0,
        // so ending at 0 is refused.
        QTest::newRow("no angle, end at 0")
            << "--kind koch1 --depth 2 --angle-to 0 --frames 10 --out a.gif"
            << "--angle-to '0' is the angle the animation starts at";
        QTest::newRow("end not a number") << k + "--angle-to west --frames 10 --out a.gif"
                                          << "--angle-to 'west' is not a number of degrees";
        QTest::newRow("end out of range") << k + "--angle-to 2e6 --frames 10 --out a.gif"
                                          << "--angle-to '2e6' is out of range";
        QTest::newRow("unknown ending") << k + "--angle-to 60 --frames 10 --out a.mp4"
                                        << "--out 'a.mp4' must end in .png, .svg, .gif or .webp";
        QTest::newRow("frames for a png") << k + "--angle-to 60 --frames 10 --out a.png"
                                          << "--frames makes an animation: --out FILE.gif or "
                                             "FILE.webp";
        QTest::newRow("fps alone") << k + "--fps 10 --out a.svg"
                                   << "--fps makes an animation";
        QTest::newRow("gif without frames") << k + "--angle-to 60 --out a.gif"
                                            << "--out 'a.gif' is an animation: it needs "
                                               "--frames N as well";
        QTest::newRow("webp without an end") << k + "--frames 9 --out a.webp"
                                             << "--out 'a.webp' is an animation: it needs "
                                                "--angle-to B as well";
        QTest::newRow("fps 0") << k + "--angle-to 60 --frames 10 --fps 0 --out a.gif"
                               << "--fps '0' is not a number of frames a second from 1 to 50";
        QTest::newRow("fps 51") << k + "--angle-to 60 --frames 10 --fps 51 --out a.gif"
                                << "--fps '51' is not a number of frames a second";
        // One side is a single pixel over the limit and the other far below it, so each side has
        // to be checked by itself.
        QTest::newRow("frames too large")
            << k + "--angle-to 60 --frames 2 --size 4097x10 --out a.gif"
            << "--size 4097x10: an animation's frames are at most "
               "4096 pixels a side";
        // Koch 1 has 4 segments at depth 1 and 16 at depth 2. One frame is well within 1000, but
        // 100 frames make 1600, so the limit must count them together.
        QTest::newRow("beyond the primitives")
            << k + "--angle-to 60 --frames 100 --max-primitives 1000 --out a.gif"
            << "100 frames of koch1 at depth 2 would draw about 16 primitives each, more than "
               "1000 in all";
    }

    void badInput()
    {
        QFETCH(QString, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Run run = RunIn(dir.path(), Program, args.split(' '));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("uzorgrad-render: " + message), qPrintable(run.err));
        // With the check below, this means exactly one line, ended by its newline: no usage text
        // or second message follows.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY(run.err.endsWith('\n'));
        QCOMPARE(Entries(dir.path()), QStringList());
    }

    // Ctrl+C between frames: nothing left, not even the unfinished file.
    void interruptedLeavesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("gif") << "a.gif";
        QTest::newRow("webp") << "a.webp";
    }

    void interruptedLeavesNothing()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        // RunIn waits for the end, so the process is run by hand here. Declared after `dir`, it is
        // destroyed first, and a program still running when a check fails is killed before its
        // directory is removed.
        QProcess process;
        process.setWorkingDirectory(dir.path());
        // Depth 7 is 16,384 segments a frame, and with 1000 frames the work should far outlast the
        // wait before the signal.
        process.start(Program, {"--kind", "koch1", "--depth", "7", "--angle", "0", "--angle-to",
                                "90", "--frames", "1000", "--out", file});
        QVERIFY(process.waitForStarted());
        QByteArray err;
        QElapsedTimer timer;
        timer.start();
        // Waits for the progress text, which shows that drawing has begun. The text is gathered in
        // `err` since it may arrive in pieces. The loop also ends after a minute or if the program
        // exits, and the check after it then fails with what was read.
        while (!err.contains("frames of") && timer.elapsed() < 60000 &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        QVERIFY2(err.contains("frames of"), err.constData());
        QTest::qWait(300);
        // Must come before the signal: processId() is 0 once the process has ended, and kill()
        // with 0 would signal the test's own process group.
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(Entries(dir.path()).size(), 1); // the unfinished file, hidden
        QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
        QVERIFY(process.waitForFinished(10000));
        // 128 + 2, the shell's convention for SIGINT, returned as an ordinary exit code: the
        // program caught the signal and had the chance to remove its file.
        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(Entries(dir.path()), QStringList());
    }
};

// No window or display is needed: QImage works without a GUI application, and the drawing happens
// in the child processes.
QTEST_GUILESS_MAIN(AnimationExportTest)
#include "test_animation_export.moc"

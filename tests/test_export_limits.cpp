// uzorgrad-render at every fractal's depth limit starts at once: it never
// counts a drawing before drawing it. Within moments it either refuses, with
// exit 2 and its estimate, a drawing beyond the budget of primitives, or
// announces the drawing's primitives, estimated, and draws (here it is then
// interrupted), or has already written a small one.

#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/progress.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

namespace {

const QString Program = QStringLiteral(UZORGRAD_RENDER_EXE);

// Generous: a loaded machine may take a second to start the program and its
// OpenGL; counting ahead took minutes.
constexpr int FirstLineWithinMs = 5000;

} // namespace

class ExportLimitsTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtOnceAtTheDepthLimit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("extra");
        for (const FractalInfo& f : Fractals)
            QTest::newRow(f.Slug) << f.Kind << QStringList();
        QTest::newRow("fern, budget raised")
            << 16 << QStringList{QStringLiteral("--max-primitives"), QStringLiteral("4e12")};
        QTest::newRow("fern, budget raised enough")
            << 16
            << QStringList{QStringLiteral("--max-primitives"), QStringLiteral("4000000000000")};
    }

    void startsAtOnceAtTheDepthLimit()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, extra);
        const FractalInfo& fractal = *FindFractal(kind);
        const int depth = MaxDrawableDepth(DrawingContext{}, kind, GuaranteedStackEntries);
        const double estimate = EstimatedPrimitives(DrawingContext{}, kind, depth);
        QTemporaryDir dir;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QElapsedTimer clock;
        clock.start();
        process.start(Program, QStringList{"--kind", fractal.Slug, "--depth",
                                           QString::number(depth), "--out", "x.png"} +
                                   extra);
        QVERIFY(process.waitForStarted());
        QByteArray err;
        while (!err.contains('\n') && process.state() == QProcess::Running &&
               clock.elapsed() < FirstLineWithinMs) {
            process.waitForReadyRead(20);
            err += process.readAllStandardError();
        }
        const qint64 firstMs = clock.elapsed();
        if (process.state() != QProcess::Running)
            err += process.readAllStandardError();
        qInfo("%s at depth %d: %.3g primitives; first word after %lld ms: %s", fractal.Slug, depth,
              estimate, static_cast<long long>(firstMs), err.trimmed().constData());

        // A refusal ends at once; a drawing goes on until interrupted.
        const bool running =
            process.state() != QProcess::NotRunning && !process.waitForFinished(500);
        if (running) {
            ::kill(pid_t(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(10000));
            // Interrupted; or, for the drawings of a few million primitives
            // that take about the half second waited, already done, the
            // picture written whole before the interrupt came.
            if (process.exitCode() != 130) {
                QCOMPARE(process.exitCode(), 0);
                QVERIFY(QFileInfo(dir.filePath(QStringLiteral("x.png"))).size() > 0);
            }
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(firstMs < FirstLineWithinMs, err.constData());

        const QString text = QString::fromUtf8(err);
        if (extra.isEmpty() && estimate > 1e10) {
            // Refused, with the estimate.
            QCOMPARE(process.exitCode(), 2);
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("would draw about ([0-9.e+]+) primitives"))
                    .match(text);
            QVERIFY2(m.hasMatch(), err.constData());
            const double said = m.captured(1).toDouble();
            QVERIFY2(std::fabs(said - estimate) <= 0.005 * estimate, err.constData());
            QVERIFY2(text.contains(QStringLiteral("--max-primitives")), err.constData());
        } else if (extra.value(1) == QStringLiteral("4e12")) {
            QCOMPARE(process.exitCode(), 2); // not a whole number
            QVERIFY2(text.contains(QStringLiteral("--max-primitives")), err.constData());
        } else if (estimate >= 100000) {
            // Announced, estimated exactly, and drawing until interrupted (a
            // drawing of minutes), or, on a fast machine, perhaps already
            // written (one of seconds).
            if (estimate >= 1e8) {
                QVERIFY(running);
            } else if (!running) {
                QCOMPARE(process.exitCode(), 0);
                QVERIFY(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
            }
            QVERIFY2(text.startsWith(QStringLiteral("uzorgrad-render: drawing %1 primitives")
                                         .arg(static_cast<qulonglong>(estimate))),
                     err.constData());
        } else {
            // Small: written already.
            QCOMPARE(process.exitCode(), 0);
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("x.png"))));
        }
    }
};

QTEST_GUILESS_MAIN(ExportLimitsTest)
#include "test_export_limits.moc"

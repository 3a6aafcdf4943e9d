// The background worker of the gallery and the variants sheet, by itself:
// only the last batch's pictures arrive, each once, a failed one as a null
// image; and destroying the worker stops the drawing in progress.

#include "app/picture_worker.h"
#include "export/options.h"
#include "render/fractals.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <vector>

namespace {

// The first Koch curve, `side` device pixels square at the ratio.
ExportOptions Koch(int depth, int side, double ratio)
{
    ExportOptions o;
    o.fractal = FindFractal(1);
    NamePicture(o);
    o.depth = depth;
    o.width = side;
    o.height = side;
    o.devicePixelRatio = ratio;
    return o;
}

} // namespace

class TestPictureWorker : public QObject {
    Q_OBJECT

private slots:
    void onlyTheLastBatchArrives_data();
    void onlyTheLastBatchArrives();
    void destructionStopsTheDrawing();
};

void TestPictureWorker::onlyTheLastBatchArrives_data()
{
    QTest::addColumn<bool>("dropFirst");
    QTest::newRow("a batch started while an older picture is being handed over") << false;
    QTest::newRow("the older batch dropped first") << true;
}

// The older batch's first picture is drawn and held on the worker's thread
// until the newer batch has been started, so that it is certainly in flight;
// its second job never starts.
void TestPictureWorker::onlyTheLastBatchArrives()
{
    QFETCH(bool, dropFirst);
    PictureWorker worker(1);
    QSignalSpy spy(&worker, &PictureWorker::ready);

    std::promise<void> drawn;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> olderSeen{0};
    std::vector<PictureWorker::Job> older;
    older.push_back({.key = 1, .options = Koch(3, 32, 1.0), .afterDrawing = [&](const QImage&) {
                         ++olderSeen;
                         drawn.set_value();
                         released.wait();
                     }});
    older.push_back({.key = 2, .options = Koch(3, 32, 1.0), .afterDrawing = [&](const QImage&) {
                         ++olderSeen;
                     }});
    worker.start(std::move(older));
    drawn.get_future().wait();

    if (dropFirst) {
        worker.drop();
        QVERIFY(worker.idle());
    }
    ExportOptions refused = Koch(6, 32, 1.0);
    refused.maxPrimitives = 1; // the exporter refuses the drawing
    std::vector<PictureWorker::Job> newer;
    newer.push_back({.key = 10, .options = Koch(2, 48, 2.0), .afterDrawing = {}});
    newer.push_back({.key = 11, .options = refused, .afterDrawing = {}});
    worker.start(std::move(newer));
    release.set_value();
    QVERIFY(!worker.idle());

    QVERIFY(QTest::qWaitFor([&] { return worker.idle(); }, 60000));
    QTest::qWait(100); // anything late would come by now
    QCOMPARE(spy.count(), 2);
    std::set<int> keys;
    for (const QList<QVariant>& arrived : spy) {
        const int key = arrived.at(0).toInt();
        const QImage image = arrived.at(1).value<QImage>();
        keys.insert(key);
        if (key == 10) {
            QCOMPARE(image.size(), QSize(48, 48));
            QCOMPARE(image.devicePixelRatio(), 2.0);
        } else {
            QVERIFY(image.isNull());
        }
    }
    QCOMPARE(keys, (std::set<int>{10, 11}));
    QCOMPARE(olderSeen.load(), 1);
}

// A drawing of a billion segments, minutes long, cut short: the destructor
// returns and the job's step after drawing never runs.
void TestPictureWorker::destructionStopsTheDrawing()
{
    auto worker = std::make_unique<PictureWorker>(2);
    std::atomic<int> finished{0};
    std::vector<PictureWorker::Job> jobs;
    for (int key = 0; key < 2; ++key)
        jobs.push_back({.key = key,
                        .options = Koch(16, 256, 1.0),
                        .afterDrawing = [&](const QImage&) { ++finished; }});
    worker->start(std::move(jobs));
    QSignalSpy spy(worker.get(), &PictureWorker::ready);
    QTest::qWait(500); // both drawings under way
    worker.reset();
    QCOMPARE(finished.load(), 0);
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(TestPictureWorker)
#include "test_picture_worker.moc"

// uzorgrad-render --link, the real program: the PNG of a link is, byte for
// byte, the PNG of the same picture given by the options themselves, also
// where other options override the link; a bad link is refused with exit
// status 2, one line that says why, and no file.

#include "program_run.h"
#include "export/share_link.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Program = QStringLiteral(UZORGRAD_RENDER_EXE);

using Run = test::ProgramRun;

Run Render(const QStringList& args) { return test::RunToEnd(Program, args); }

// An unreadable or missing file comes back as an empty array, the same as an empty file. Two
// failed reads would therefore compare equal, so samePngAsTheOptions checks the size before it
// compares.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString LinkOf(const SharedPicture& p) { return QString::fromStdString(WriteLink(p)); }

// The same bytes go into the link and into systems.l, so both routes parse one text. The row that
// uses it asks for the second system, and as "plant" where the text has "Plant", so neither taking
// the first system nor a case-sensitive lookup would pass.
constexpr std::string_view Koch = "Koch {\n  Angle 6\n  Axiom F--F--F\n  F=F+F--F+F\n}\n"
                                  "Plant {\n  angle 16\n  axiom F\n  F=F[+F]F[-F]F\n}\n";

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data, which fills the table first;
// the slot then runs once per row. Column names and types must match the QFETCH calls.
class LinkExportTest : public QObject {
    Q_OBJECT

private slots:
    void samePngAsTheOptions_data();
    void samePngAsTheOptions();
    void badLinksAreRefused_data();
    void badLinksAreRefused();
};

void LinkExportTest::samePngAsTheOptions_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QStringList>("options");

    // barPosition has no counterpart among the options, so this row also expects it to leave the
    // PNG unchanged. The view's numbers are exact in binary, so their decimal text gives the same
    // floats.
    SharedPicture tree;
    tree.kind = 4;
    tree.depth = 6;
    tree.angle = -23;
    tree.barPosition = 157;
    tree.left = -1.5f;
    tree.right = 1.25f;
    tree.top = 1.75f;
    const QStringList treeOptions{"--kind", "4", "--angle", "-23", "--view", "-1.5,1.25,1.75"};
    QTest::newRow("tree") << LinkOf(tree) << QStringList{}
                          << (treeOptions + QStringList{"--depth", "6"});
    // Depth 3 and angle 40 replace the link's 6 and -23, while kind and view still come from the
    // link.
    QTest::newRow("tree, depth and angle overridden")
        << LinkOf(tree) << QStringList{"--depth", "3", "--angle", "40"}
        << QStringList{"--kind", "4", "--depth", "3", "--angle", "40", "--view", "-1.5,1.25,1.75"};

    SharedPicture smooth;
    smooth.kind = 1;
    smooth.depth = 4;
    // This sum is the double 0.30000000000000004, not 0.3; a link that kept fewer digits would
    // reopen with another angle.
    smooth.angle = 0.1 + 0.2;
    smooth.smooth = true;
    QTest::newRow("koch1 smooth, an angle of many digits")
        << LinkOf(smooth) << QStringList{}
        << QStringList{"--kind", "1", "--depth", "4", "--angle", "0.30000000000000004", "--smooth"};

    // Endless zoom corresponds to --depth pixel, so the depth of 2 must not count. The view is
    // held as left and width, but --view takes left, right, top: -0.25 + 0.125 gives the right
    // edge -0.125.
    SharedPicture deep;
    deep.kind = 14;
    deep.depth = 2;
    deep.angle = 10;
    deep.endlessZoom = true;
    deep.view = {.BaseLeft = -0.25, .BaseTop = 0.5, .Width = 0.125};
    deep.detail = 1;
    QTest::newRow("h-fractal in endless zoom")
        << LinkOf(deep) << QStringList{}
        << QStringList{"--kind", "14",     "--depth",          "pixel",    "--angle",
                       "10",     "--view", "-0.25,-0.125,0.5", "--detail", "1"};
    QTest::newRow("h-fractal, its size overridden")
        << LinkOf(deep) << QStringList{"--size", "120x90"}
        << QStringList{"--kind",   "14", "--depth", "pixel",
                       "--angle",  "10", "--view",  "-0.25,-0.125,0.5",
                       "--detail", "1",  "--size",  "120x90"};

    // No view is set here and --view is not given, so the defaults of both routes must agree.
    SharedPicture plant;
    plant.kind = 22;
    plant.lsystemText = Koch;
    plant.lsystemName = "plant";
    plant.depth = 3;
    plant.angle = 5;
    QTest::newRow("an L-system of a typed text")
        << LinkOf(plant) << QStringList{}
        << QStringList{"--lsystem", "systems.l", "--name", "plant", "--depth", "3", "--angle", "5"};
}

void LinkExportTest::samePngAsTheOptions()
{
    QFETCH(QString, link);
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile systems(dir.filePath("systems.l"));
    QVERIFY(systems.open(QIODevice::WriteOnly));
    systems.write(Koch.data(), static_cast<qint64>(Koch.size()));
    // Closing flushes the buffered text, which the other process could otherwise find missing or
    // cut short.
    systems.close();
    // The rows are built before the temporary folder exists, so they hold a bare name that is
    // exchanged here for the real path.
    for (QString& option : options)
        if (option == "systems.l")
            option = systems.fileName();

    const QString fromLink = dir.filePath("link.png");
    const QString direct = dir.filePath("direct.png");
    Run run = Render(QStringList{"--link", link} + overrides + QStringList{"--out", fromLink});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    run = Render(options + QStringList{"--out", direct});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray picture = ReadFile(fromLink);
    // Rules out two empty reads passing as equal pictures.
    QVERIFY(picture.size() > 100);
    QVERIFY(picture == ReadFile(direct));
}

void LinkExportTest::badLinksAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Valid by itself, so in the rows that use it the refusal comes from the option added after
    // it.
    const QString good = QStringLiteral("uzorgrad:1?k=1&d=2&a=0&w=-2,2,2");
    QTest::newRow("later version")
        << QStringList{"--link", "uzorgrad:7?k=1&d=2"}
        << "--link: the link is of version 7, made by a later Uzorgrad; this one reads links of "
           "version 1";
    QTest::newRow("cut short") << QStringList{"--link", "uzorgrad:1?k=1&d=2&a=0&w=-2,2"}
                               << "--link: the link's view (w) '-2,2' is not 3 numbers, "
                                  "separated by commas";
    QTest::newRow("too deep") << QStringList{"--link", "uzorgrad:1?k=13&d=99&a=0&w=-2,2,2"}
                              << "--link: the link's depth (d) '99' is out of range for "
                                 "koch4: 1 to 29";
    QTest::newRow("a file name is no link")
        << QStringList{"--link", "/etc/passwd"}
        << "--link: not a link of Uzorgrad: it does not begin with uzorgrad:";
    QTest::newRow("with --kind") << QStringList{"--link", good, "--kind", "2"}
                                 << "--link and --kind: one or the other, the link names what it "
                                    "draws";
    // The message names --depth rather than --link, because the override is at fault; the limit is
    // still that of the link's fractal.
    QTest::newRow("an override out of range") << QStringList{"--link", good, "--depth", "99"}
                                              << "--depth 99 is out of range for koch1: 1 to 29";
}

void LinkExportTest::badLinksAreRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath("out.png");
    const Run run = Render(args + QStringList{"--out", out});
    QCOMPARE(run.exitCode, 2);
    // The whole error output is compared, so a second line or a missing line end fails too.
    QCOMPARE(run.err, "uzorgrad-render: " + message + "\n");
    QVERIFY(!QFile::exists(out));
}

// No GUI application is created, so the test itself needs no display; the drawing happens in the
// launched program.
QTEST_GUILESS_MAIN(LinkExportTest)
#include "test_link_export.moc"

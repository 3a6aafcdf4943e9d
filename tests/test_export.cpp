// uzorgrad-render, the real program, run as a user would (where a test asks
// for another OpenGL, tiles, bands or palette than the program would choose,
// the same command line built with that tuning, uzorgrad-render-tuned):
//   bad input        a table of refusals: one line naming the problem, exit 2,
//                    no file created or changed; the library's own refusals,
//                    as the viewer shows them, name no option
//   output path      a table of links (planted, own, dangling, looping), long
//                    names and failing writes (a full disk, a size limit, no
//                    permission): the exit status, one line, and no file
//                    changed but the one named
//   standard output  --list and --help to a full device fail
//   --list           the 21 kinds with their names, limits and angle ranges;
//                    the systems of an L-system file, and which have chance
//   variations       a code's variant the same file at every run
//   SVG              parsed back and compared, primitive by primitive, with
//                    the Recorder's drawing of the same picture
//   PNG              compared pixel for pixel with the viewer's panel, read
//                    back from a real main window; tiles; transparency
//   PNG in bands     pixel for pixel the picture drawn at once; the PNG type
//                    the colours allow, and truecolour where they outgrow it;
//                    a write failure and an interruption between bands
//   interruption     SIGINT during a long drawing leaves nothing behind
//   terminal         the count before a long drawing; the progress bar only
//                    on a terminal

#include "export_check.h"
#include "ink.h"
#include "core/lsystem.h"
#include "core/message_text.h"
#include "export/drawing.h"
#include "export/export_progress.h"
#include "export/export_status.h"
#include "export/exporter.h"
#include "export/output_file.h"
#include "export/svg_export.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/recorder.h"
#include "render/renderer.h"
#include "window_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace test;

namespace {

const QString Program = QStringLiteral(UZORGRAD_RENDER_EXE);
// The same command line with the exporter's tuning set (tests/render_tuned.cpp).
const QString TunedProgram = QStringLiteral(UZORGRAD_RENDER_TUNED_EXE);
const QString Collection = QStringLiteral(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
const QString ClassicStyle = QStringLiteral(UZORGRAD_SOURCE_DIR "/tests/data/classic_style.l");
// A path as the messages show it: cut in the middle where it is long.
const QString ClassicStyleShown =
    QString::fromStdString(Printable(ClassicStyle.toStdString(), Cut::InMiddle));

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a run with OpenGL through `backend` ("" for the
// program's own choice); "egl" runs with no display at all.
QProcessEnvironment Environment(const QString& backend)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program picks its own
    if (backend == QLatin1String("egl")) {
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    return env;
}

// The tuning that has the exporter draw through `backend` alone ("egl" or
// "qt"); none for the program's own choice.
QStringList OpenGlTuning(const QString& backend)
{
    return backend.isEmpty() ? QStringList() : QStringList{"gl=" + backend};
}

// The program and its arguments: uzorgrad-render itself, or, with tuning
// (render_tuned.cpp lists it), the same command line with the tuning set.
QStringList Command(const QStringList& args, const QStringList& tuning, QString& program)
{
    program = tuning.isEmpty() ? Program : TunedProgram;
    return tuning.isEmpty() ? args : tuning + QStringList{QStringLiteral("--")} + args;
}

Run RunProgram(const QStringList& args, const QString& dir,
               const QProcessEnvironment& env = Environment({}), const QStringList& tuning = {},
               const std::function<void()>& inChild = {})
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessEnvironment(env);
    if (inChild)
        process.setChildProcessModifier(inChild);
    QString program;
    const QStringList arguments = Command(args, tuning, program);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// An export's progress, unseen.
class NoProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

// The failure `run` throws, if any.
std::optional<ExportFailure> Refusal(const std::function<void()>& run)
{
    try {
        run();
    } catch (const ExportFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The string literals of C++ source, adjacent ones (between them only
// white space or comments) joined into one, escapes left as written.
QList<QByteArray> StringLiterals(const QByteArray& code)
{
    QList<QByteArray> literals;
    bool joinNext = false; // a literal just ended, and only space or comments since
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n) {
        const char c = code[i];
        if (c == '/' && i + 1 < n && code[i + 1] == '/') {
            while (i < n && code[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && code[i + 1] == '*') {
            const qsizetype end = code.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == '\'' && i > 0 && QChar::isLetterOrNumber(uchar(code[i - 1]))) {
            ++i; // a digit separator
        } else if (c == '"' || c == '\'') {
            QByteArray text;
            for (++i; i < n && code[i] != c; ++i) {
                if (code[i] == '\\' && i + 1 < n)
                    text += code[i++];
                text += code[i];
            }
            ++i;
            if (c == '\'') {
                joinNext = false;
            } else if (joinNext) {
                literals.back() += text;
            } else {
                literals << text;
                joinNext = true;
            }
        } else {
            if (!QChar::isSpace(uchar(c)))
                joinNext = false;
            ++i;
        }
    }
    return literals;
}

void SnapshotInto(const QString& dir, const QString& prefix, QMap<QString, QByteArray>& files)
{
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
        const QString path = dir + '/' + name;
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        QByteArray& entry = files[prefix + name];
        if (::lstat(native.constData(), &st) != 0) {
            entry = "<gone>";
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(native.constData(), target, sizeof target);
            entry = "<link to " + QByteArray(target, int(std::max<ssize_t>(n, 0))) + ">";
        } else if (S_ISDIR(st.st_mode)) {
            entry = "<dir>";
            SnapshotInto(path, prefix + name + '/', files);
        } else if (S_ISREG(st.st_mode)) {
            entry = ReadFile(path);
        } else {
            entry = "<other>";
        }
    }
}

// Every file under the directory with its contents, hidden ones included;
// links by what they say, not followed.
QMap<QString, QByteArray> Snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    SnapshotInto(dir, {}, files);
    return files;
}

// What the program said on standard error is one line, with nothing in it a
// terminal would act on, and not much longer than the messages it may hold.
bool OneClearLine(const QString& err, QString& why)
{
    if (!err.endsWith('\n') || err.count('\n') != 1)
        return why = QStringLiteral("not one line: ") + err, false;
    for (const QChar c : err.chopped(1))
        if (c.unicode() < 0x20 || c.unicode() == 0x7f ||
            (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            return why = QStringLiteral("a control character: ") + err, false;
    if (err.size() > 320)
        return why = QStringLiteral("%1 characters long").arg(err.size()), false;
    return true;
}

// ---- The picture the options describe, as the Recorder draws it ----------------------

// A system of the collection, as the viewer has it after choosing it; nullptr
// for no name.
std::shared_ptr<const LSystem> FromCollection(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const LSystemFile file = ReadLSystemFile(Collection.toStdString());
    const LSystem* system = file.Find(name.toStdString());
    return system ? std::make_shared<const LSystem>(*system) : nullptr;
}

// The command line for the picture; its L-system, if any, is one of the collection.
QStringList Arguments(const Picture& p, const QString& out)
{
    const View& v = p.view;
    const QStringList what =
        p.lsystem ? QStringList{QStringLiteral("--lsystem"), Collection, QStringLiteral("--name"),
                                QString::fromStdString(p.lsystem->Name)}
                  : QStringList{QStringLiteral("--kind"), QString::number(p.kind)};
    return what + QStringList{QStringLiteral("--depth"),
                              QString::number(p.depth),
                              QStringLiteral("--angle"),
                              QString::number(p.angle, 'g', 17),
                              QStringLiteral("--view"),
                              QStringLiteral("%1,%2,%3")
                                  .arg(double(v.left), 0, 'g', 9)
                                  .arg(double(v.right), 0, 'g', 9)
                                  .arg(double(v.top), 0, 'g', 9),
                              QStringLiteral("--size"),
                              QStringLiteral("%1x%2").arg(v.width).arg(v.height),
                              QStringLiteral("--out"),
                              out};
}

// Whether the program's OpenGL of this kind can be had here: nothing if it
// can, else what the program says, and whether that is that there is none.
std::optional<QString> BackendMissing(const QString& backend, const QString& dir, bool& none)
{
    const Run run = RunProgram({"--kind", "1", "--depth", "1", "--out", "probe.png"}, dir,
                               Environment(backend), OpenGlTuning(backend));
    QFile::remove(dir + "/probe.png");
    none =
        run.exitCode == 1 && run.err.startsWith("uzorgrad-render: no OpenGL to draw the PNG with");
    if (run.exitCode == 0)
        return std::nullopt;
    return run.err;
}

// ---- Scenes for the output path ------------------------------------------------------

uid_t Nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

// A link, owned by `owner` (the test's user if -1).
bool MakeLink(const QString& dir, const char* target, const char* name, uid_t owner = uid_t(-1))
{
    const QByteArray path = QFile::encodeName(dir + '/' + name);
    return ::symlink(target, path.constData()) == 0 &&
           ::lchown(path.constData(), owner, gid_t(-1)) == 0;
}

bool MakeDir(const QString& dir, const char* name, mode_t mode)
{
    const QByteArray path = QFile::encodeName(dir + '/' + name);
    return ::mkdir(path.constData(), mode) == 0 && ::chmod(path.constData(), mode) == 0;
}

bool WriteOld(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("the old contents") == 16;
}

// A small file system mounted for the test, gone with it.
struct Mounted {
    QByteArray path;
    Mounted() = default;
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    ~Mounted()
    {
        if (!path.isEmpty())
            ::umount2(path.constData(), MNT_DETACH);
    }
};

// Sets the scene in `dir`, which holds existing.png, existing.svg and
// victim/secret.svg: what the row's name asks for. Says why it cannot be set
// here, if it cannot.
std::optional<QString> SetScene(const QString& scene, const QString& dir, Mounted& mounted)
{
    const bool root = ::geteuid() == 0;
    const uid_t nobody = Nobody();
    const auto cannot = [&](const char* what) {
        return std::optional<QString>(
            QStringLiteral("cannot set up '%1': %2: %3")
                .arg(scene, what, QString::fromLocal8Bit(strerror(errno))));
    };
    const auto needRoot = [&](const char* what) {
        return std::optional<QString>(QStringLiteral("%1 needs root").arg(what));
    };

    if (scene.isEmpty())
        return std::nullopt;
    if (scene == "planted link" || scene == "own link to a planted one" ||
        scene == "planted dangling link" || scene == "planted directory link" ||
        scene == "directory owner's link" || scene == "own link in a sticky directory") {
        const bool own = scene == "own link in a sticky directory";
        if (!own && !root)
            return needRoot("a link of another user");
        if (!MakeDir(dir, "sticky", 01777))
            return cannot("sticky");
        if (scene == "directory owner's link" &&
            ::chown(QFile::encodeName(dir + "/sticky").constData(), nobody, gid_t(-1)) != 0)
            return cannot("chown");
        const uid_t owner = own ? uid_t(-1) : nobody;
        const bool made = scene == "planted dangling link"
                              ? MakeLink(dir, "../victim/new.svg", "sticky/pic.svg", owner)
                          : scene == "planted directory link"
                              ? MakeLink(dir, "../victim", "sticky/d", owner)
                              : MakeLink(dir, "../victim/secret.svg", "sticky/pic.svg", owner);
        if (!made)
            return cannot("link");
        if (scene == "own link to a planted one" && !MakeLink(dir, "sticky/pic.svg", "chain.svg"))
            return cannot("link");
        return std::nullopt;
    }
    if (scene == "planted link, no sticky bit" || scene == "other user's link, private directory") {
        if (!root)
            return needRoot("a link of another user");
        const bool open = scene == "planted link, no sticky bit";
        if (!MakeDir(dir, open ? "open" : "private", open ? 0777 : 0755) ||
            !MakeLink(dir, "../victim/secret.svg", open ? "open/pic.svg" : "private/pic.svg",
                      nobody))
            return cannot("link");
        return std::nullopt;
    }
    if (scene == "own dangling link")
        return MakeLink(dir, "victim/new.svg", "dangling.svg") ? std::nullopt : cannot("link");
    if (scene == "dangling link into nothing")
        return MakeLink(dir, "nowhere/new.svg", "dangling.svg") ? std::nullopt : cannot("link");
    if (scene == "loop")
        return MakeLink(dir, "b.svg", "a.svg") && MakeLink(dir, "a.svg", "b.svg") ? std::nullopt
                                                                                  : cannot("link");
    if (scene.startsWith("chain of ")) { // link1.svg -> link2.svg -> ... -> victim/new.svg
        const int links = scene.section(' ', 2, 2).toInt();
        for (int i = 1; i <= links; ++i) {
            const QByteArray target = i == links ? QByteArray("victim/new.svg")
                                                 : "link" + QByteArray::number(i + 1) + ".svg";
            const QByteArray name = "link" + QByteArray::number(i) + ".svg";
            if (!MakeLink(dir, target.constData(), name.constData()))
                return cannot("link");
        }
        return std::nullopt;
    }
    if (scene == "umask 027")
        return std::nullopt;
    if (scene == "old file of mode 0604")
        return ::chmod(QFile::encodeName(dir + "/existing.svg").constData(), 0604) == 0
                   ? std::nullopt
                   : cannot("chmod");
    if (scene == "fifo")
        return ::mkfifo(QFile::encodeName(dir + "/fifo.svg").constData(), 0644) == 0
                   ? std::nullopt
                   : cannot("fifo");
    if (scene == "full disk") {
        if (!root)
            return needRoot("mounting a small file system");
        if (!MakeDir(dir, "full", 0755))
            return cannot("full");
        const QByteArray path = QFile::encodeName(dir + "/full");
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=64k") != 0)
            return QStringLiteral("cannot mount a file system here: %1")
                .arg(QString::fromLocal8Bit(strerror(errno)));
        mounted.path = path;
        if (!WriteOld(dir + "/full/existing.png") || !WriteOld(dir + "/full/existing.svg"))
            return cannot("full/existing");
        QFile filler(dir + "/full/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return cannot("full/filler");
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return std::nullopt;
    }
    if (scene == "no write permission") // as the program is run: see ChildSetup
        return MakeDir(dir, "ro", 0755) && WriteOld(dir + "/ro/existing.svg") &&
                       ::chmod(QFile::encodeName(dir + "/ro").constData(), 0555) == 0
                   ? std::nullopt
                   : cannot("ro");
    if (scene == "read-only file")
        return ::chmod(QFile::encodeName(dir + "/existing.svg").constData(), 0444) == 0
                   ? std::nullopt
                   : cannot("chmod");
    if (scene == "file size limit")
        return std::nullopt;
    return QStringLiteral("no scene '%1'").arg(scene);
}

// How the program is started in the scene: under a file size limit, with a
// umask of its own, or, for root, without the capabilities that let it write
// where permissions forbid.
std::function<void()> ChildSetup(const QString& scene)
{
    if (scene == "umask 027")
        return [] { ::umask(027); };
    if (scene == "file size limit") // below the smallest file written (a 2 KB PNG)
        return [] {
            const rlimit limit{1024, 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    if (scene == "no write permission" || scene == "read-only file")
        return [] {
            if (::geteuid() == 0)
                for (int capability :
                     {1 /* DAC_OVERRIDE */, 2 /* DAC_READ_SEARCH */, 3 /* FOWNER */})
                    ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        };
    return {};
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Bad input -----------------------------------------------------------------------

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const QString& args, const QString& message) {
            QTest::newRow(name) << args.split(' ', Qt::SkipEmptyParts) << message;
        };
        const QString out = QStringLiteral(" --out existing.png");
        row("kind number unknown", "--kind 22 --depth 1" + out,
            "--kind '22' is no fractal; --list shows the 21 kinds");
        row("kind 0", "--kind 0 --depth 1" + out, "--kind '0' is no fractal");
        row("kind name unknown", "--kind koch5 --depth 1" + out, "--kind 'koch5' is no fractal");
        row("depth 0", "--kind koch1 --depth 0" + out,
            "--depth 0 is out of range for koch1: 1 to 29");
        row("depth negative", "--kind 1 --depth -3" + out,
            "--depth -3 is out of range for koch1: 1 to 29");
        row("depth above the stack", "--kind sierpinski --depth 15" + out,
            "--depth 15 is out of range for sierpinski: 1 to 14");
        row("depth above, two per level", "--kind binary-tree --depth 15" + out,
            "--depth 15 is out of range for binary-tree: 1 to 14");
        row("depth not whole", "--kind koch1 --depth 2.5" + out,
            "--depth '2.5' is not a whole number");
        row("depth neither whole nor pixel", "--kind koch1 --depth pixels" + out,
            "--depth 'pixels' is not a whole number or pixel");
        row("detail without pixel", "--kind koch1 --depth 3 --detail 1" + out,
            "--detail sets the threshold of --depth pixel");
        row("detail too fine", "--kind koch1 --depth pixel --detail 5" + out,
            "--detail '5' is not a whole number from -8 to 4");
        row("detail not whole", "--kind koch1 --depth pixel --detail 0.5" + out,
            "--detail '0.5' is not a whole number");
        row("deep view backwards", "--kind koch1 --depth pixel --view 1e-13,0,0" + out,
            "--view '1e-13,0,0': LEFT must be less than RIGHT");
        row("angle not a number", "--kind koch1 --depth 1 --angle ten" + out,
            "--angle 'ten' is not a number of degrees");
        row("angle infinite", "--kind koch1 --depth 1 --angle inf" + out,
            "--angle 'inf' is not a number of degrees");
        row("view of two numbers", "--kind koch1 --depth 1 --view -2,2" + out,
            "--view '-2,2' is not LEFT,RIGHT,TOP: three numbers, e.g. -2,2,2");
        row("view of words", "--kind koch1 --depth 1 --view a,b,c" + out,
            "--view 'a,b,c' is not LEFT,RIGHT,TOP");
        row("view of four", "--kind koch1 --depth 1 --view 1,2,3,4" + out,
            "--view '1,2,3,4' is not LEFT,RIGHT,TOP");
        row("view reversed", "--kind koch1 --depth 1 --view 2,-2,2" + out,
            "--view '2,-2,2': LEFT must be less than RIGHT");
        row("view empty", "--kind koch1 --depth 1 --view 1,1,0" + out,
            "--view '1,1,0': LEFT must be less than RIGHT");
        row("view beyond single", "--kind koch1 --depth 1 --view -1e39,1,0" + out,
            "--view '-1e39,1,0' is not LEFT,RIGHT,TOP");
        row("size zero", "--kind koch1 --depth 1 --size 0x10" + out,
            "--size '0x10': width and height must be 1 to 65536");
        row("size too large", "--kind koch1 --depth 1 --size 65537x10" + out,
            "--size '65537x10': width and height must be 1 to 65536");
        row("size one number", "--kind koch1 --depth 1 --size 100" + out,
            "--size '100' is not WIDTHxHEIGHT, e.g. 280x231");
        row("size negative", "--kind koch1 --depth 1 --size 10x-5" + out,
            "--size '10x-5': width and height must be 1 to 65536");
        row("directory missing", "--kind koch1 --depth 1 --out missing/x.png",
            "cannot write 'missing/x.png': directory 'missing': No such file or directory");
        row("directory is a file", "--kind koch1 --depth 1 --out existing.png/x.png",
            "cannot write 'existing.png/x.png': 'existing.png' is not a directory");
        row("out is a directory", "--kind koch1 --depth 1 --out folder.png",
            "--out 'folder.png' is a directory");
        row("out of another type", "--kind koch1 --depth 1 --out picture.jpg",
            "--out 'picture.jpg' must end in .png, .svg, .gif or .webp");
        row("out missing", "--kind koch1 --depth 1",
            "--out is missing: a file name ending in .png, .svg, .gif or .webp");
        row("kind missing", "--depth 1" + out,
            "--kind, --lsystem or --link is missing; --list shows the 21 kinds");
        row("depth missing", "--kind 1" + out, "--depth is missing");
        row("value missing", "--kind 1 --out existing.png --depth", "--depth needs a value");
        row("unknown option", "--kind 1 --depth 1 --colour red" + out,
            "unknown option '--colour'; --help lists the options");
        row("stray argument", "--kind 1 --depth 1 red" + out,
            "unexpected argument 'red'; --help lists the options");
        row("flag with a value", "--kind 1 --depth 1 --transparent=yes" + out,
            "--transparent takes no value");
        row("svg limit zero", "--kind 1 --depth 1 --max-svg-bytes 0 --out existing.svg",
            "--max-svg-bytes '0' is not a positive number of bytes (K, M, G allowed)");
        row("primitive limit not a number",
            "--kind 1 --depth 1 --max-primitives 1\x1b[2Jx --out existing.svg",
            "--max-primitives '1\\x1b[2Jx' is not a positive whole number");
        row("svg beyond its limit",
            "--kind dragon-out --depth 12 --max-svg-bytes 4K --out existing.svg",
            "the SVG of dragon-out at depth 12 would exceed 4 KiB; --max-svg-bytes raises the "
            "limit");
        row("svg beyond the default limit", "--kind koch1 --depth 14 --out existing.svg",
            "the SVG of koch1 at depth 14 would exceed 64 MiB");

        // Angles no one means: beyond what a turn of the picture can show.
        row("angle beyond a single", "--kind koch1 --depth 1 --angle 1e39" + out,
            "--angle '1e39' is out of range: -1000000 to 1000000 degrees");
        row("angle near the largest double", "--kind koch1 --depth 1 --angle -1e308" + out,
            "--angle '-1e308' is out of range: -1000000 to 1000000 degrees");
        row("angle beyond a double", "--kind koch1 --depth 1 --angle 1e400" + out,
            "--angle '1e400' is out of range");
        row("angle just beyond", "--kind koch1 --depth 1 --angle=1000000.5" + out,
            "--angle '1000000.5' is out of range");
        row("angle not a number at all", "--kind koch1 --depth 1 --angle nan" + out,
            "--angle 'nan' is not a number of degrees");

        // An option given twice is a mistake in one of them.
        row("out twice", "--kind koch1 --depth 1 --out existing.png --out existing.svg",
            "--out is given twice");
        row("kind twice", "--kind 1 --kind 2 --depth 1" + out, "--kind is given twice");
        row("angle twice, once inline", "--kind 1 --depth 1 --angle=5 --angle 6" + out,
            "--angle is given twice");
        row("flag twice", "--kind 1 --depth 1 --transparent --transparent" + out,
            "--transparent is given twice");
        row("help in both forms", "--help -h", "--help is given twice");

        // What is echoed is cut short, and a terminal is not sent what it acts on.
        const QString escapes = QStringLiteral("\x1b[31mred\x1b]0;title\x07");
        QTest::newRow("kind long, with escapes")
            << QStringList{"--kind",      escapes + QString(120000, 'k'), "--depth", "1", "--out",
                           "existing.png"}
            << "--kind '\\x1b[31mred\\x1b]0;title\\x07" + QString(42, 'k') +
                   QString::fromUtf8("\u2026' is no fractal");
        QTest::newRow("option long, with escapes")
            << QStringList{"--" + QString(5000, 'o') + escapes, "--kind", "1"}
            << "unknown option '--" + QString(58, 'o') + QString::fromUtf8("\u2026'");
        QTest::newRow("size with a line break and a reversal")
            << QStringList{"--kind", "1",           "--depth",
                           "1",      "--size",      QString::fromUtf8("10x\n\u202e01"),
                           "--out",  "existing.png"}
            << "--size '10x\\x0a\\u{202e}01' is not WIDTHxHEIGHT";
        QTest::newRow("out long, with escapes")
            << QStringList{"--kind", "1",     "--depth",
                           "1",      "--out", "missing" + escapes + QString(3000, 'd') + "/x.png"}
            << "cannot write 'missing\\x1b[31mred\\x1b]0;t" + QString::fromUtf8("\u2026") +
                   QString(34, 'd') + "/x.png': directory 'missing\\x1b";

        // L-system files.
        const QString classic = " --lsystem " + ClassicStyle;
        row("lsystem and kind", "--kind 1 --depth 1" + classic + out,
            "--kind and --lsystem: one or the other");
        row("name without a file", "--name Koch --depth 1" + out,
            "--name chooses a system of an --lsystem file");
        row("lsystem missing", "--lsystem missing.l --depth 1" + out,
            "--lsystem: missing.l: cannot be read: No such file or directory");
        const QString jpeg = QStringLiteral(UZORGRAD_SOURCE_DIR "/assets/about.jpg");
        row("lsystem not text", "--lsystem " + jpeg + " --depth 1" + out,
            "--lsystem: " + QString::fromStdString(Printable(jpeg.toStdString(), Cut::InMiddle)) +
                ":1:5: is not a text file (byte 0x00)");
        row("lsystem is a directory", "--lsystem folder.png --depth 1" + out,
            "--lsystem: folder.png: is a directory, not an L-system file");
        row("lsystem name not in the file", "--name nope --depth 1" + classic + out,
            "--name: " + ClassicStyleShown +
                ": no system named 'nope' in the file; it holds: "
                "Koch-Curve SplitRule Erase Quote Shrink Mixed.Case_Name&2");
        row("lsystem name of a faulty system", "--name RESERVED --depth 1" + classic + out,
            "--name: " + ClassicStyleShown +
                ":47:3: system 'Reserved': a rule for the command "
                "character '+'");
        row("lsystem depth beyond 100 million commands",
            "--name koch-curve --depth 13" + classic + out,
            "--depth 13 is out of range for Koch-Curve: 1 to 12 (deeper would read more than "
            "100000000 commands)");
        row("lsystem depth 0", "--name koch-curve --depth 0" + classic + out,
            "--depth 0 is out of range for Koch-Curve: 1 to 12");
        row("lsystem angle not a number", "--name koch-curve --depth 1 --angle x" + classic + out,
            "--angle 'x' is not a number of degrees");
        row("variation not a code", "--lsystem " + Collection + " --variation Ktx --depth 2" + out,
            "--variation 'Ktx' is no code: one to six capital Latin letters, e.g. KTX");
        row("variation too long",
            "--lsystem " + Collection + " --variation ABCDEFG --depth 2" + out,
            "--variation 'ABCDEFG' is no code");
        row("variation of a kind", "--kind koch1 --variation B --depth 2" + out,
            "--variation chooses a variant of an --lsystem file's or a --link's system");
        row("lsystem svg beyond its limit",
            "--lsystem " + Collection +
                " --name hilbert --depth 9 --max-svg-bytes 64K --out existing.svg",
            "the SVG of Hilbert at depth 9 would exceed 64 KiB");
    }

    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"existing.png", "existing.svg"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the old contents");
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
        const auto before = Snapshot(dir.path());

        const Run run = RunProgram(args, dir.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith("uzorgrad-render: " + message), qPrintable(run.err));
        QString why;
        QVERIFY2(OneClearLine(run.err, why), qPrintable(why));
        QCOMPARE(Snapshot(dir.path()), before);
    }

    // The library's refusals beyond a limit, as the viewer shows them: what
    // is beyond which limit, with no option of the command line named (the
    // program adds its option: badInput), through the front door for every
    // format, with nothing left behind. Each row: the fractal, depth, format,
    // frames, width, the budgets, the limit and the message (a trailing "…"
    // stands for a count the estimate gives).
    void libraryRefusalsNameNoOption_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("width");
        QTest::addColumn<qulonglong>("maxPrimitives");
        QTest::addColumn<qulonglong>("maxSvgBytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const char* slug, int depth, OutputFormat format,
                            int frames, int width, std::uint64_t maxPrimitives,
                            std::uint64_t maxSvgBytes, ExportLimit limit, const char* message) {
            QTest::newRow(name) << QString(slug) << depth << int(format) << frames << width
                                << qulonglong(maxPrimitives) << qulonglong(maxSvgBytes)
                                << int(limit) << QString(message);
        };
        const auto png = OutputFormat::Png;
        const auto gif = OutputFormat::Gif;
        const auto svgBytes = DefaultMaxSvgBytes;
        row("png, primitives", "koch1", 12, png, 1, 280, 1000, svgBytes, ExportLimit::MaxPrimitives,
            "koch1 at depth 12 would draw about …");
        row("svg, primitives", "koch1", 12, OutputFormat::Svg, 1, 280, 1000, svgBytes,
            ExportLimit::MaxPrimitives, "koch1 at depth 12 would draw about …");
        row("svg, bytes", "dragon-out", 12, OutputFormat::Svg, 1, 280, DefaultMaxPrimitives, 4096,
            ExportLimit::MaxSvgBytes, "the SVG of dragon-out at depth 12 would exceed 4 KiB");
        row("png, depth", "spiral", 40, png, 1, 280, DefaultMaxPrimitives, svgBytes,
            ExportLimit::Depth,
            "depth 40 is more than this OpenGL's matrix stack holds for spiral: 1 to …");
        row("gif, depth", "spiral", 40, gif, 2, 280, DefaultMaxPrimitives, svgBytes,
            ExportLimit::Depth,
            "depth 40 is more than this OpenGL's matrix stack holds for spiral: 1 to …");
        row("webp, primitives of all frames", "koch1", 2, OutputFormat::Webp, 100, 280, 1000,
            svgBytes, ExportLimit::MaxPrimitives,
            "100 frames of koch1 at depth 2 would draw about 16 primitives each, more than 1000 "
            "in all");
        row("gif, size", "koch1", 2, gif, 2, MaxImageSide, DefaultMaxPrimitives, svgBytes,
            ExportLimit::Size, "size 65536x8 is larger than this OpenGL draws at once");
    }

    void libraryRefusalsNameNoOption()
    {
        QFETCH(QString, slug);
        QFETCH(int, depth);
        QFETCH(int, format);
        QFETCH(int, frames);
        QFETCH(int, width);
        QFETCH(qulonglong, maxPrimitives);
        QFETCH(qulonglong, maxSvgBytes);
        QFETCH(int, limit);
        QFETCH(QString, message);
        ExportOptions o;
        o.fractal = FindFractal(slug.toStdString());
        o.depth = depth;
        o.format = OutputFormat(format);
        o.frames = frames;
        o.angleTo = 60.0;
        o.width = width;
        o.height = 8;
        o.maxPrimitives = maxPrimitives;
        o.maxSvgBytes = maxSvgBytes;
        NamePicture(o);
        const char* ending[] = {"x.png", "x.svg", "x.gif", "x.webp"};
        QTemporaryDir dir;
        DrawingContext drawing;
        NoProgress progress;
        ExportOutput output = ExportOutput::ToFile(dir.filePath(ending[format]).toStdString());
        const std::optional<ExportFailure> refusal =
            Refusal([&] { Export(drawing, o, output, progress); });
        QVERIFY(refusal);
        QCOMPARE(refusal->status, ExitRefused);
        QCOMPARE(int(refusal->limit), limit);
        const QString text = QString::fromStdString(refusal->message);
        if (message.endsWith(u'…'))
            QVERIFY2(text.startsWith(message.chopped(1)), qPrintable(text));
        else
            QCOMPARE(text, message);
        QVERIFY2(!text.contains("--"), qPrintable(text));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // An export into memory holds the very bytes of the file, and leaves no
    // file anywhere on the way.
    void memoryHoldsTheFilesBytes_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("smooth");
        QTest::newRow("png") << int(OutputFormat::Png) << false;
        QTest::newRow("png, smooth") << int(OutputFormat::Png) << true;
        QTest::newRow("svg") << int(OutputFormat::Svg) << false;
        QTest::newRow("gif") << int(OutputFormat::Gif) << false;
        QTest::newRow("webp") << int(OutputFormat::Webp) << false;
    }

    void memoryHoldsTheFilesBytes()
    {
        QFETCH(int, format);
        QFETCH(bool, smooth);
        ExportOptions o;
        o.fractal = FindFractal("star-of-david");
        o.depth = 3;
        o.format = OutputFormat(format);
        o.smooth = smooth;
        o.frames = IsAnimation(o.format) ? 3 : 1;
        o.angleTo = 30.0;
        NamePicture(o);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x"));
        NoProgress progress;
        DrawingContext first;
        ExportOutput file = ExportOutput::ToFile(path.toStdString());
        Export(first, o, file, progress);
        QVERIFY(file.Bytes().isEmpty());
        const QByteArray written = ReadFile(path);
        QVERIFY(written.size() > 100);

        const qsizetype filesBefore = QDir(dir.path()).count();
        DrawingContext second;
        ExportOutput memory = ExportOutput::ToMemory();
        Export(second, o, memory, progress);
        QVERIFY(memory.Bytes() == written);
        QCOMPARE(QDir(dir.path()).count(), filesBefore);
        if (o.format == OutputFormat::Png)
            QCOMPARE(DrawImage(second, o, progress),
                     QImage::fromData(written).convertToFormat(QImage::Format_RGBX8888));
    }

    // Pictures drawn at once on two threads, as a background save, a copy
    // and the gallery's thumbnails may be: each starts and ends an OpenGL
    // context of its own on the one off-screen display, and none ends the
    // display under another. Every picture comes out as drawn alone.
    void picturesDrawnAtOnceOnTwoThreads()
    {
        ExportOptions o;
        o.fractal = FindFractal("tree");
        o.depth = 6;
        o.width = 160;
        o.height = 132;
        NamePicture(o);
        const auto draw = [&o] {
            NoProgress progress;
            DrawingContext context;
            ExportOutput memory = ExportOutput::ToMemory();
            Export(context, o, memory, progress);
            return memory.Bytes();
        };
        const QByteArray alone = draw();
        QVERIFY(!alone.isEmpty());

        constexpr int Pictures = 40;
        struct Run {
            int different = 0;
            std::string failure;
        } runs[2];
        const auto drawMany = [&](Run& run) {
            try {
                for (int i = 0; i < Pictures; ++i)
                    run.different += draw() != alone;
            } catch (const ExportFailure& failure) {
                run.failure = failure.message;
            }
        };
        std::thread other(drawMany, std::ref(runs[1]));
        drawMany(runs[0]);
        other.join();
        for (const Run& run : runs) {
            QVERIFY2(run.failure.empty(), run.failure.c_str());
            QCOMPARE(run.different, 0);
        }
    }

    // No text of the library (export/ but for its command line, cli/) holds
    // an option of the command line: its string literals, adjacent ones
    // joined, hold no "--". The refusals above are the ones a test can
    // bring about; this sees the rest.
    void libraryTextsNameNoOption()
    {
        const QDir folder(QStringLiteral(UZORGRAD_SOURCE_DIR "/export"));
        const QStringList files =
            folder.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        QVERIFY(files.contains(QStringLiteral("animation_export.cpp")));
        QStringList found;
        for (const QString& name : files) {
            const QByteArray code = ReadFile(folder.filePath(name));
            QVERIFY(!code.isEmpty());
            for (const QByteArray& literal : StringLiterals(code))
                if (literal.contains("--"))
                    found << name + ": \"" + QString::fromUtf8(literal) + '"';
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // ---- The output path ---------------------------------------------------------------

    // Links, long names and failing writes. Each row: the scene it is played
    // in, the arguments, the exit status, the line said (empty for none), and
    // the one file that may change (empty for none).
    void outputPath_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("mode"); // the changed file's permissions, 0 for any
        const auto row = [](const char* scene, const QString& out, int exitCode,
                            const QString& message, const QString& changed, int mode = 0) {
            const bool png = out.endsWith(QLatin1String(".png"));
            QStringList args{"--kind", "koch1", "--depth", "6", "--out", out};
            if (png)
                args << "--size"
                     << "1000x1000";
            QTest::addRow("%s, %s", scene, qPrintable(out.right(40)))
                << QString::fromLatin1(scene) << args << exitCode << message << changed << mode;
        };
        const QString planted =
            QStringLiteral("owned by another user (uid %1) in the world-writable directory ")
                .arg(Nobody());

        row("planted link", "sticky/pic.svg", 2,
            "cannot write 'sticky/pic.svg': it is a symbolic link " + planted +
                "'sticky'; refusing to follow it",
            {});
        row("planted directory link", "sticky/d/secret.svg", 2,
            "cannot write 'sticky/d/secret.svg': the symbolic link 'sticky/d' on its way is " +
                planted + "'sticky'; refusing to follow it",
            {});
        row("own link to a planted one", "chain.svg", 2,
            "cannot write 'chain.svg': the symbolic link 'sticky/pic.svg' on its way is " +
                planted + "'sticky'; refusing to follow it",
            {});
        row("planted dangling link", "sticky/pic.svg", 2,
            "cannot write 'sticky/pic.svg': it is a symbolic link " + planted +
                "'sticky'; refusing to follow it",
            {});
        row("planted link, no sticky bit", "open/pic.svg", 2,
            "cannot write 'open/pic.svg': it is a symbolic link " + planted +
                "'open'; refusing to follow it",
            {});
        // Links that are followed: the file they point at is written, and
        // they stay as they were.
        row("own link in a sticky directory", "sticky/pic.svg", 0, {}, "victim/secret.svg");
        row("directory owner's link", "sticky/pic.svg", 0, {}, "victim/secret.svg");
        row("other user's link, private directory", "private/pic.svg", 0, {}, "victim/secret.svg");
        row("own dangling link", "dangling.svg", 0, {}, "victim/new.svg");
        row("dangling link into nothing", "dangling.svg", 2,
            "cannot write 'dangling.svg': directory 'nowhere' (where the symbolic link "
            "'dangling.svg' leads): No such file or directory",
            {});
        row("loop", "a.svg", 2,
            "cannot write 'a.svg': its symbolic links go round in a loop (or are more than 40 "
            "deep)",
            {});
        row("fifo", "fifo.svg", 2, "'fifo.svg' exists and is not a regular file", {});
        // As many links in a row as are followed, and one more.
        row("chain of 40 links", "link1.svg", 0, {}, "victim/new.svg");
        row("chain of 41 links", "link1.svg", 2,
            "cannot write 'link1.svg': its symbolic links go round in a loop (or are more than 40 "
            "deep)",
            {});
        // A new file's permissions are those the umask leaves of 0666; an
        // overwritten one keeps its own.
        row("umask 027", "new.svg", 0, {}, "new.svg", 0640);
        row("old file of mode 0604", "existing.svg", 0, {}, "existing.svg", 0604);

        // The longest name a file may have, and one longer.
        const QString longest = QString(251, 'n') + ".svg";
        row("", longest, 0, {}, longest);
        row("", "n" + longest, 2,
            "cannot write '" + QString(20, 'n') + QString::fromUtf8("\u2026") + QString(36, 'n') +
                ".svg': File name too long",
            {});
        // The far end of the angles taken.
        QTest::newRow("angle at its bound")
            << QString() << QStringList{"--kind",  "koch2", "--depth", "3",
                                        "--angle", "-1e6",  "--out",   "existing.svg"}
            << 0 << QString() << QStringLiteral("existing.svg") << 0;

        // Writes that fail: the system's reason, exit 1, the old file whole.
        row("full disk", "full/existing.png", 1,
            "cannot write 'full/existing.png': No space left on device", {});
        row("full disk", "full/existing.svg", 1,
            "cannot write 'full/existing.svg': No space left on device", {});
        row("file size limit", "existing.png", 1, "cannot write 'existing.png': File too large",
            {});
        row("file size limit", "existing.svg", 1, "cannot write 'existing.svg': File too large",
            {});
        row("no write permission", "ro/existing.svg", 1,
            "cannot write 'ro/existing.svg': Permission denied", {});
        row("no write permission", "ro/new.svg", 1, "cannot write 'ro/new.svg': Permission denied",
            {});
        row("read-only file", "existing.svg", 1, "cannot write 'existing.svg': Permission denied",
            {});
    }

    void outputPath()
    {
        QFETCH(QString, scene);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, changed);
        QFETCH(int, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (args.contains(QStringLiteral("--size"))) { // a PNG
            bool none = false;
            if (const auto missing = BackendMissing({}, dir.path(), none))
                QSKIP(qPrintable(*missing));
        }
        QVERIFY(WriteOld(dir.filePath("existing.png")));
        QVERIFY(WriteOld(dir.filePath("existing.svg")));
        QVERIFY(MakeDir(dir.path(), "victim", 0755));
        QVERIFY(WriteOld(dir.filePath("victim/secret.svg")));
        Mounted mounted;
        if (const auto cannot = SetScene(scene, dir.path(), mounted))
            QSKIP(qPrintable(*cannot));
        const auto before = Snapshot(dir.path());

        const Run run = RunProgram(args, dir.path(), Environment({}), {}, ChildSetup(scene));
        ::chmod(QFile::encodeName(dir.filePath("ro")).constData(), 0755); // for the clean-up

        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        if (message.isEmpty()) {
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        } else {
            QCOMPARE(run.err, "uzorgrad-render: " + message + '\n');
            QString why;
            QVERIFY2(OneClearLine(run.err, why), qPrintable(why));
        }
        auto after = Snapshot(dir.path());
        if (!changed.isEmpty()) {
            QVERIFY2(after.value(changed).startsWith("<?xml"), qPrintable(changed));
            if (mode != 0) {
                struct stat st {};
                QCOMPARE(::stat(QFile::encodeName(dir.filePath(changed)).constData(), &st), 0);
                QCOMPARE(int(st.st_mode & 07777), mode);
            }
            after.remove(changed);
            auto unchanged = before;
            unchanged.remove(changed);
            QCOMPARE(after, unchanged);
        } else {
            QCOMPARE(after, before);
        }
    }

    // The help and the list fail, as any write does, where they cannot be written.
    void standardOutputFull_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("list") << QStringLiteral("--list");
        QTest::newRow("help") << QStringLiteral("--help");
    }

    void standardOutputFull()
    {
        QFETCH(QString, option);
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(Program, {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("uzorgrad-render: cannot write to standard output: No space "
                                "left on device\n"));
    }

    // ---- The list ----------------------------------------------------------------------

    void listShowsEveryKind()
    {
        const Run run = RunProgram({"--list"}, QDir::tempPath());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 22);
        QVERIFY(lines.takeFirst().startsWith("kind  name"));
        const QHash<QString, QString> ranges{{"koch1", "-360..0"},     {"h-fractal", "-180..180"},
                                             {"tree", "-180..180"},    {"binary-tree", "-25..25"},
                                             {"snowflake", "-360..0"}, {"snowflake2", "-45..135"},
                                             {"fern", "-180..180"},    {"solar3", "-360..0"}};
        for (int i = 0; i < 21; ++i) {
            const FractalInfo& f = Fractals[i];
            const QStringList cells = lines[i].split(' ', Qt::SkipEmptyParts);
            QVERIFY(cells.size() >= 6); // the caption may have spaces
            QCOMPARE(cells[0], QString::number(f.Kind));
            QCOMPARE(cells[1], QString::fromLatin1(f.Slug));
            QCOMPARE(cells[2], QStringLiteral("1-%1").arg(MaxDrawableDepth(
                                   DrawingContext{}, f.Kind, GuaranteedStackEntries)));
            QCOMPARE(cells[3], f.UsesAngle ? QStringLiteral("yes") : QStringLiteral("no"));
            if (ranges.contains(f.Slug))
                QCOMPARE(cells[4], ranges[f.Slug]);
            // The caption in English, then in Russian, as the menu has them.
            const QRegularExpression captions(QStringLiteral("  %1 +%2$")
                                                  .arg(QRegularExpression::escape(f.EnglishName),
                                                       QRegularExpression::escape(f.Caption)));
            QVERIFY2(captions.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        }
    }

    // The systems of an L-system file, with their depth ranges and angles; the
    // faulty ones named on the error stream.
    void listShowsTheSystemsOfAFile()
    {
        const Run run = RunProgram({"--list", "--lsystem", ClassicStyle}, QDir::tempPath());
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith("name"));
        QCOMPARE(lines[1].split(' ', Qt::SkipEmptyParts),
                 (QStringList{"Koch-Curve", "1-12", "360/6", "no"}));
        QCOMPARE(lines[6].split(' ', Qt::SkipEmptyParts).first(),
                 QStringLiteral("Mixed.Case_Name&2"));
        const QStringList skipped = run.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(skipped.size(), 2);
        const QString prefix = "uzorgrad-render: skipped: " + ClassicStyleShown;
        QVERIFY(skipped[0].startsWith(prefix + ":5:3: system 'comment'"));
        QVERIFY(skipped[1].startsWith(prefix + ":47:3: system 'Reserved'"));

        const Run collection = RunProgram({"--list", "--lsystem", Collection}, QDir::tempPath());
        QCOMPARE(collection.exitCode, 0);
        QVERIFY(collection.err.isEmpty());
        QVERIFY(collection.out.split('\n', Qt::SkipEmptyParts).size() > 25);
        // Which systems have chance in their rules.
        QStringList chance;
        for (const QString& line : collection.out.split('\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
            QCOMPARE(columns.size(), 4);
            QVERIFY(columns[3] == "yes" || columns[3] == "no");
            if (columns[3] == "yes")
                chance << columns[0];
        }
        QCOMPARE(chance, (QStringList{"Field", "Bush-by-chance", "Weed-by-chance"}));
    }

    // A variant of a system with chance in its rules is the same file at
    // every run, PNG and SVG; another code draws another variant, and a
    // system without chance draws the same whatever the code.
    void variationIsTheSameAtEveryRun()
    {
        QTemporaryDir dir;
        const auto draw = [&dir](const QString& name, const QString& code, const QString& file) {
            QStringList args{"--lsystem", Collection, "--name",  name,    "--depth",
                             "5",         "--size",   "300x300", "--out", file};
            if (!code.isEmpty())
                args << "--variation" << code;
            const Run run = RunProgram(args, dir.path());
            if (run.exitCode != 0)
                qWarning("%s", qPrintable(run.err));
            return ReadFile(dir.filePath(file));
        };
        for (const char* format : {"png", "svg"}) {
            const QString ending = QString::fromLatin1(format);
            const QByteArray first = draw("Bush-by-chance", "KTX", "first." + ending);
            QVERIFY(!first.isEmpty());
            QCOMPARE(draw("Bush-by-chance", "KTX", "again." + ending), first);
            QVERIFY(draw("Bush-by-chance", "KTY", "other." + ending) != first);
            QCOMPARE(draw("Bush-by-chance", "", "default." + ending),
                     draw("Bush-by-chance", "A", "a." + ending));
            QCOMPARE(draw("Plant", "KTX", "plant-ktx." + ending),
                     draw("Plant", "", "plant." + ending));
        }
    }

    // A kind's number and its name give the same file, byte for byte.
    void kindByNumberOrName()
    {
        QTemporaryDir dir;
        for (const FractalInfo& f : Fractals) {
            const QStringList common{"--depth", "3", "--angle", "7", "--out"};
            QCOMPARE(RunProgram(QStringList{"--kind", QString::number(f.Kind)} << common << "a.svg",
                                dir.path())
                         .exitCode,
                     0);
            QCOMPARE(
                RunProgram(QStringList{"--kind", f.Slug} << common << "b.svg", dir.path()).exitCode,
                0);
            QCOMPARE(ReadFile(dir.filePath("a.svg")), ReadFile(dir.filePath("b.svg")));
        }
    }

    // ---- SVG -----------------------------------------------------------------------------

    void svgMatchesRecorder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("view"); // left,right,top,width,height
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<int>("subpaths");    // -1: not checked
        QTest::addColumn<QString>("lsystem"); // a system of the collection instead of the kind
        const QString start = QStringLiteral("-2,2,2,280,231");
        const auto row = [](const char* name, int kind, int depth, double angle,
                            const QString& view, bool transparent, int subpaths,
                            const char* lsystem = "") {
            QTest::newRow(name) << kind << depth << angle << view << transparent << subpaths
                                << QString::fromLatin1(lsystem);
        };
        row("koch1, one line", 1, 4, 0.0, start, false, 1);
        row("koch1 bent, apart", 1, 3, 30.0, start, false, 16);
        row("sierpinski, fills", 8, 4, 0.0, start, true, 81);
        row("spiral, outline and arcs", 17, 6, 0.0, start, false, -1);
        row("binary tree, outlined squares", 18, 5, 10.0, start, false, -1);
        row("star of david", 12, 3, 0.0, start, false, -1);
        row("tree, green", 4, 6, 15.0, start, false, -1);
        row("fern", 16, 4, 0.0, start, false, -1);
        row("kremlin, red", 7, 3, 0.0, start, false, -1);
        row("dragon, zoomed in", 9, 9, 0.0, QStringLiteral("-0.5,0.5,0.6,400,300"), false, -1);
        row("solar sign 2, wide", 20, 3, 5.0, QStringLiteral("-3,3,1.5,900,200"), true, -1);
        // Systems of the installed collection: the turtle's joined segments.
        row("lsystem Hilbert, one line", LSystemKind, 4, 0.0, start, false, 1, "Hilbert");
        row("lsystem Gosper bent", LSystemKind, 3, 7.0, start, false, 1, "gosper");
        row("lsystem plant, branches, zoomed", LSystemKind, 4, -5.0,
            QStringLiteral("-1,1,1.5,500,400"), true, -1, "Plant");
        row("lsystem colour tree", LSystemKind, 4, 0.0, start, false, -1, "Colour-tree");
    }

    void svgMatchesRecorder()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        QFETCH(QString, view);
        QFETCH(bool, transparent);
        QFETCH(int, subpaths);
        QFETCH(QString, lsystem);
        const QStringList v = view.split(',');
        const Picture picture{
            kind, depth, angle,
            View{v[0].toFloat(), v[1].toFloat(), v[2].toFloat(), v[3].toInt(), v[4].toInt()},
            FromCollection(lsystem)};
        QVERIFY(lsystem.isEmpty() || picture.lsystem);
        QTemporaryDir dir;
        QStringList args = Arguments(picture, "out.svg");
        if (transparent)
            args << "--transparent";
        const Run run = RunProgram(args, dir.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));

        SvgDocument doc;
        QString why;
        QVERIFY2(ReadSvg(dir.filePath("out.svg"), doc, why), qPrintable(why));
        const View& w = picture.view;
        QCOMPARE(doc.width, w.width);
        QCOMPARE(doc.height, w.height);
        QCOMPARE(doc.viewBox, QStringLiteral("0 0 %1 %2").arg(w.width).arg(w.height));
        if (lsystem.isEmpty())
            QVERIFY(doc.title.contains(QString::fromUtf8(FindFractal(kind)->Caption)));
        else
            QVERIFY(doc.title.contains(QStringLiteral("L-система"), Qt::CaseInsensitive));
        if (transparent)
            QVERIFY(!doc.background);
        else
            QVERIFY(doc.background && *doc.background == QLatin1String("#f2f2f2"));

        const std::optional<QString> mismatch = SvgDrawingMismatch(doc, picture);
        QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));
        if (subpaths >= 0)
            QCOMPARE(doc.subpaths, subpaths);
    }

    // The dragon is one line: a path element for each chunk of it, one move
    // each, and a few bytes for each segment.
    void svgStaysSmall()
    {
        QTemporaryDir dir;
        const Run run = RunProgram({"--kind", "heighway-dragon", "--depth", "14", "--size",
                                    "1000x800", "--out", "dragon.svg"},
                                   dir.path());
        QCOMPARE(run.exitCode, 0);
        const qint64 bytes = QFileInfo(dir.filePath("dragon.svg")).size();
        const qint64 segments = 1 << 14;
        QVERIFY2(bytes < segments * 10, qPrintable(QString::number(bytes)));
        SvgDocument doc;
        QString why;
        QVERIFY2(ReadSvg(dir.filePath("dragon.svg"), doc, why), qPrintable(why));
        QCOMPARE(doc.subpaths, doc.pathElements);
        QVERIFY(doc.pathElements > 1);
        QCOMPARE(doc.items.size(), std::size_t(segments));
    }

    // ---- PNG ---------------------------------------------------------------------------

    void pngMatchesViewer_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("view");    // left,right,top
        QTest::addColumn<int>("bandRows");    // 0: as many as memory allows, here one band
        QTest::addColumn<QString>("lsystem"); // a system of the collection instead of the kind
        for (const char* backend : {"egl", "qt"}) {
            const auto row = [backend](const char* name, int kind, int depth, double angle,
                                       const char* view, int bandRows = 0,
                                       const char* lsystem = "") {
                QTest::addRow("%s, %s", backend, name)
                    << QString::fromLatin1(backend) << kind << depth << angle
                    << QString::fromLatin1(view) << bandRows << QString::fromLatin1(lsystem);
            };
            row("koch1 at start", 1, 1, 0.0, "-2,2,2");
            row("koch2 bent", 2, 4, 25.0, "-2,2,2");
            row("tree", 4, 7, 0.0, "-1.5,1.5,1.8");
            row("sierpinski filled", 8, 5, 0.0, "-2,2,2");
            row("snowflake", 5, 3, 0.0, "-2,2,2");
            row("binary tree", 18, 6, -10.0, "-2,2,2");
            row("spiral", 17, 6, 0.0, "-1,1.5,1");
            row("dragon in", 11, 9, 0.0, "-2,2,2");
            row("solar sign 1", 19, 3, 0.0, "-0.3,0.7,0.9");
            row("koch2 bent, bands of 10 rows", 2, 4, 25.0, "-2,2,2", 10);
            row("sierpinski filled, bands of 7 rows", 8, 5, 0.0, "-2,2,2", 7);
            row("spiral, bands of 50 rows", 17, 6, 0.0, "-1,1.5,1", 50);
            row("lsystem Moore", LSystemKind, 4, 0.0, "-2,2,2", 0, "Moore");
            row("lsystem bush, bent and panned", LSystemKind, 4, 12.0, "-1.5,2.5,1.7", 0, "Bush-2");
        }
    }

    void pngMatchesViewer()
    {
        QFETCH(QString, backend);
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        QFETCH(QString, view);
        QFETCH(int, bandRows);
        QFETCH(QString, lsystem);
        QTemporaryDir dir;
        bool none = false;
        if (const auto missing = BackendMissing(backend, dir.path(), none)) {
            if (none) // a build without EGL, say
                QSKIP(qPrintable(*missing));
            QFAIL(qPrintable(*missing));
        }

        auto form = test::StartMainWindow();
        QVERIFY(form);
        if (form->surface()->devicePixelRatio() != 1.0)
            QSKIP("the viewer's panel is scaled on this screen");
        const QStringList v = view.split(',');
        const std::shared_ptr<const LSystem> system = FromCollection(lsystem);
        QVERIFY(lsystem.isEmpty() || system);
        test::WindowState().FractalKind = kind;
        SelectLSystem(test::WindowDrawing(), system);
        test::WindowState().Depth = depth;
        test::WindowState().AngleOffset = angle;
        test::WindowState().WorldLeft = v[0].toFloat();
        test::WindowState().WorldRight = v[1].toFloat();
        test::WindowState().WorldTop = v[2].toFloat();
        UpdateViewScale(test::WindowState());
        QCOMPARE(test::WindowState().ViewWidth, 280);
        QCOMPARE(test::WindowState().ViewHeight, 231);
        form->paintNow();
        const QImage panel = test::GrabClient(*form).copy(
            test::WindowState().MarginLeft, test::WindowState().MarginTop,
            test::WindowState().ViewWidth, test::WindowState().ViewHeight);

        const Picture picture{kind, depth, angle,
                              View{v[0].toFloat(), v[1].toFloat(), v[2].toFloat(), 280, 231},
                              system};
        QStringList tuning = OpenGlTuning(backend);
        if (bandRows > 0)
            tuning << QStringLiteral("band=%1").arg(bandRows);
        const Run run =
            RunProgram(Arguments(picture, "out.png"), dir.path(), Environment(backend), tuning);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QImage png(dir.filePath("out.png"));
        QCOMPARE(png.size(), QSize(280, 231));
        QVERIFY(!png.hasAlphaChannel());
        QCOMPARE(png.dotsPerMeterX(), 3780); // 96 dpi
        png = png.convertToFormat(QImage::Format_RGB32);

        // The viewer's frame, 3 pixels wide, is drawn over the panel's edge.
        // Through EGL the picture is drawn on a surface OpenGL treats as a
        // window; through Qt into a framebuffer object whose rows are laid
        // as a window's, the picture where the window has it: either way
        // every pixel is the viewer's. A band of a framebuffer holds the
        // picture at another whole-row offset, where OpenGL's single-precision
        // sums round otherwise: a vertex on a pixel's edge may then land on
        // the neighbouring pixel.
        QPoint first;
        const int differing = DifferingPixels(panel, png, 3, 2, &first);
        const QString report = QStringLiteral("%1 pixels differ, the first at (%2, %3)")
                                   .arg(differing)
                                   .arg(first.x())
                                   .arg(first.y());
        if (backend == QLatin1String("egl") || bandRows == 0) {
            QVERIFY2(differing == 0, qPrintable(report));
        } else {
            QVERIFY2(differing <= 280 * 231 / 1000, qPrintable(report));
            QCOMPARE(UnexplainedPixels(panel, png, 3, 2), 0);
        }
        QVERIFY(CountColour(png, qRgb(242, 242, 242)) < 280 * 231); // something is drawn
    }

    // --smooth: the viewer's smooth panel, drawn band by band in bounded
    // memory, in the smallest PNG type that keeps its colours: an 8-bit
    // palette for these pictures of a few colours and their shades.
    void smoothPngMatchesViewer_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("bandRows"); // 0: as many as memory allows, here one band
        for (const char* backend : {"egl", "qt"}) {
            const auto row = [backend](const char* name, int kind, int depth, double angle,
                                       int bandRows = 0) {
                QTest::addRow("%s, %s", backend, name)
                    << QString::fromLatin1(backend) << kind << depth << angle << bandRows;
            };
            row("koch2 bent", 2, 4, 25.0);
            row("binary tree", 18, 6, -10.0);
            row("sierpinski filled, bands of 7 rows", 8, 5, 0.0, 7);
            row("dragon in", 11, 9, 0.0);
            row("koch2 bent, bands of 50 rows", 2, 4, 25.0, 50);
        }
    }

    void smoothPngMatchesViewer()
    {
        QFETCH(QString, backend);
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        QFETCH(int, bandRows);
        QTemporaryDir dir;
        bool none = false;
        if (const auto missing = BackendMissing(backend, dir.path(), none)) {
            if (none)
                QSKIP(qPrintable(*missing));
            QFAIL(qPrintable(*missing));
        }

        auto form = test::StartMainWindow();
        QVERIFY(form);
        if (form->surface()->devicePixelRatio() != 1.0)
            QSKIP("the viewer's panel is scaled on this screen");
        form->setSmoothing(true);
        QVERIFY(form->smoothSamples() >= 2);
        test::WindowState().FractalKind = kind;
        test::WindowState().Depth = depth;
        test::WindowState().AngleOffset = angle;
        form->paintNow();
        const QImage panel = test::GrabClient(*form).copy(
            test::WindowState().MarginLeft, test::WindowState().MarginTop,
            test::WindowState().ViewWidth, test::WindowState().ViewHeight);

        const Picture picture{kind, depth, angle, View{}};
        QStringList tuning = OpenGlTuning(backend);
        if (bandRows > 0)
            tuning << QStringLiteral("band=%1").arg(bandRows);
        const Run run = RunProgram(Arguments(picture, "out.png") << "--smooth", dir.path(),
                                   Environment(backend), tuning);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        const QByteArray file = ReadFile(dir.filePath("out.png"));
        QCOMPARE(file.mid(24, 2), QByteArray("\x08\x03", 2)); // IHDR: 8 bits, palette
        const QImage png = QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(png.size(), QSize(280, 231));

        // The frame, 3 pixels wide, lies over the panel's edge on the screen.
        const QString mismatch =
            test::SmoothMismatch(panel, png, 3, bandRows > 0 ? test::SmoothBandSeamPixels : 0);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        int shades = 0; // neither the panel's grey nor a colour of the drawing
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb p = png.pixel(x, y);
                shades += p != qRgb(242, 242, 242) && p != qRgb(0, 0, 255) && p != qRgb(0, 0, 0) &&
                          p != qRgb(255, 0, 0) && p != qRgb(0, 255, 0);
            }
        QVERIFY(shades > 0);
    }

    // Where OpenGL offers no multisampling (Mesa's softpipe offers none; the
    // tuning asks for the same on any OpenGL), a smooth picture is drawn at
    // twice its size and averaged down: the same curve in the same place,
    // its edges in shades, as much ink in its lines as drawn without
    // smoothing, in a palette of 8 bits, in bands and tiles alike.
    void supersampledPngLooksMultisampled_data()
    {
        QTest::addColumn<QStringList>("tuning");
        QTest::addColumn<QString>("driver"); // GALLIUM_DRIVER, or the default
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        const QStringList supersample{QStringLiteral("supersample")};
        QTest::newRow("koch2 bent") << supersample << QString() << 2 << 4 << 25.0;
        QTest::newRow("binary tree") << supersample << QString() << 18 << 6 << -10.0;
        QTest::newRow("sierpinski filled, bands of 6 rows")
            << (supersample + QStringList{QStringLiteral("band=6")}) << QString() << 8 << 5 << 0.0;
        QTest::newRow("dragon in, projected tiles")
            << (supersample + QStringList{QStringLiteral("tile=64"), QStringLiteral("project")})
            << QString() << 11 << 9 << 0.0;
        QTest::newRow("softpipe, koch2 bent")
            << QStringList() << QStringLiteral("softpipe") << 2 << 4 << 25.0;
    }

    void supersampledPngLooksMultisampled()
    {
        QFETCH(QStringList, tuning);
        QFETCH(QString, driver);
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        QTemporaryDir dir;
        const Picture picture{kind, depth, angle, View{}};
        QCOMPARE(
            RunProgram(Arguments(picture, "multisampled.png") << "--smooth", dir.path()).exitCode,
            0);
        QProcessEnvironment env = Environment({});
        if (!driver.isEmpty())
            env.insert(QStringLiteral("GALLIUM_DRIVER"), driver);
        const Run run = RunProgram(Arguments(picture, "supersampled.png") << "--smooth", dir.path(),
                                   env, tuning);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        const QByteArray file = ReadFile(dir.filePath("supersampled.png"));
        QCOMPARE(file.mid(24, 2), QByteArray("\x08\x03", 2)); // IHDR: 8 bits, palette
        const QImage supersampled =
            QImage::fromData(file, "PNG").convertToFormat(QImage::Format_RGB32);
        const QImage multisampled =
            QImage(dir.filePath("multisampled.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(supersampled.size(), multisampled.size());
        QVERIFY(supersampled != multisampled); // drawn the other way

        const QRgb panel = qRgb(242, 242, 242);
        QCOMPARE(DrawnApart(supersampled, multisampled, panel), 0);
        QCOMPARE(DrawnApart(multisampled, supersampled, panel), 0);
        // As wide and as dark: the ink of the lines drawn without smoothing.
        QCOMPARE(RunProgram(Arguments(picture, "plain.png"), dir.path()).exitCode, 0);
        const double inkApart = InkApart(supersampled, QImage(dir.filePath("plain.png")), panel);
        QVERIFY2(
            inkApart <= InkTolerance,
            qPrintable(QStringLiteral("the ink differs by %1 %").arg(100 * inkApart, 0, 'f', 1)));
        const QSet<QRgb> lines{panel, qRgb(0, 0, 255), qRgb(0, 0, 0), qRgb(255, 0, 0),
                               qRgb(0, 255, 0)};
        int shades = 0;
        for (int y = 0; y < supersampled.height(); ++y)
            for (int x = 0; x < supersampled.width(); ++x)
                shades += lines.contains(supersampled.pixel(x, y)) ? 0 : 1;
        QVERIFY(shades > 0);
    }

    // A picture drawn in tiles is the picture drawn at once, but for the odd
    // pixel where a vertex falls on a pixel's edge and lands on the
    // neighbouring one; without the panel the background is transparent and
    // the lines stay as they were.
    void pngTilesAndTransparency()
    {
        QTemporaryDir dir;
        const Picture picture{9, 10, 0.0, View{-1.3f, 1.1f, 1.0f, 301, 207}};
        QCOMPARE(RunProgram(Arguments(picture, "whole.png"), dir.path()).exitCode, 0);
        const QImage whole =
            QImage(dir.filePath("whole.png")).convertToFormat(QImage::Format_ARGB32);
        // Tiles on the picture's shifted viewport, and tiles each with its own
        // part of the world window, as beyond OpenGL's largest viewport.
        for (const bool projected : {false, true}) {
            QStringList tiled{QStringLiteral("tile=64")};
            if (projected)
                tiled << QStringLiteral("project");
            const Run run =
                RunProgram(Arguments(picture, "tiled.png"), dir.path(), Environment({}), tiled);
            QCOMPARE(run.exitCode, 0);
            const QImage tiles =
                QImage(dir.filePath("tiled.png")).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(tiles.size(), QSize(301, 207));
            const int differing = DifferingPixels(whole, tiles, 0, 0, nullptr);
            QVERIFY2(differing <= 301 * 207 / 1000, qPrintable(QString::number(differing)));
            QCOMPARE(UnexplainedPixels(whole, tiles, 0, 0), 0);
            QVERIFY(CountColour(tiles, qRgb(0, 0, 255)) > 1000);
        }

        QCOMPARE(
            RunProgram(Arguments(picture, "clear.png") << "--transparent", dir.path()).exitCode, 0);
        const QImage clear =
            QImage(dir.filePath("clear.png")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(clear.hasAlphaChannel());
        int lines = 0;
        for (int y = 0; y < clear.height(); ++y)
            for (int x = 0; x < clear.width(); ++x) {
                const QRgb c = clear.pixel(x, y);
                const QRgb w = whole.pixel(x, y);
                if (qAlpha(c) == 0) {
                    QCOMPARE(w, qRgb(242, 242, 242));
                } else {
                    QCOMPARE(qAlpha(c), 255);
                    QCOMPARE(c, w);
                    ++lines;
                }
            }
        QVERIFY(lines > 500);
    }

    // By the pixel, tiles projected each onto its own part of the world window
    // (as beyond OpenGL's largest viewport) measure the calls in the whole
    // picture's pixels: the picture has the detail of one drawn at once, not
    // that of a picture the size of a tile.
    void byPixelProjectedTilesKeepThePicturesDetail()
    {
        QTemporaryDir dir;
        const QStringList args{"--kind", "koch1", "--depth", "pixel", "--size", "600x400"};
        QCOMPARE(RunProgram(args + QStringList{"--out", "whole.png"}, dir.path()).exitCode, 0);
        const Run run = RunProgram(args + QStringList{"--out", "tiled.png"}, dir.path(),
                                   Environment({}), {"tile=150", "project"});
        QCOMPARE(run.exitCode, 0);
        const QImage whole =
            QImage(dir.filePath("whole.png")).convertToFormat(QImage::Format_ARGB32);
        const QImage tiles =
            QImage(dir.filePath("tiled.png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(tiles.size(), whole.size());
        const int differing = DifferingPixels(whole, tiles, 0, 0, nullptr);
        QVERIFY2(differing <= 600 * 400 / 10000, qPrintable(QString::number(differing)));
        QCOMPARE(UnexplainedPixels(whole, tiles, 0, 0), 0);
    }

    // ---- PNG in bands ----------------------------------------------------------------------

    // A picture in bands is the picture drawn at once (one band as large as
    // the picture, as the exporter drew every PNG before), pixel for pixel;
    // the file has the PNG type the colours allow, or truecolour where a band
    // brings colours the palette chosen lacks.
    void pngBandsMatchWholePicture_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("settings"); // the tuning of the run in bands
        QTest::addColumn<int>("colourType");   // of the PNG: 2 RGB, 3 palette, 6 RGBA
        QTest::addColumn<int>("bitDepth");
        const auto row = [](const char* name, const char* args, const char* settings, int type,
                            int depth) {
            QTest::newRow(name) << QString::fromLatin1(args) << QString::fromLatin1(settings)
                                << type << depth;
        };
        row("koch1, bands of 37 rows", "--kind koch1 --depth 7 --size 1000x700", "band=37", 3, 1);
        row("tree bent, bands of 64 rows", "--kind tree --depth 9 --angle 15 --size 640x999",
            "band=64", 3, 1);
        row("sierpinski filled, 50", "--kind sierpinski --depth 6 --size 777x555", "band=50", 3, 1);
        row("binary tree outlined, 33", "--kind binary-tree --depth 10 --size 500x900", "band=33",
            3, 1);
        row("spiral in two colours, 17", "--kind spiral --depth 8 --view -1,1.5,1 --size 600x400",
            "band=17", 3, 2);
        row("fern, zoomed, 100", "--kind fern --depth 9 --view -0.3,0.5,0.6 --size 900x900",
            "band=100", 3, 1);
        row("dragon transparent, 41", "--kind dragon-out --depth 12 --size 800x600 --transparent",
            "band=41", 3, 1);
        row("one row a band", "--kind koch2 --depth 5 --angle 10 --view -2,2,0.6 --size 300x80",
            "band=1", 3, 1);
        // By the pixel, 1e-12 of the start width about the dragon's start.
        row("dragon by the pixel, deep, 45",
            "--kind heighway-dragon --depth pixel --view -0.5000000000005,-0.4999999999995,4e-13 "
            "--size 600x450",
            "band=45", 3, 1);
        // The line first shows in a later band than the first: from the first
        // band's pixels alone the palette lacks it.
        row("palette outgrown: RGB", "--kind koch1 --depth 5 --size 300x250",
            "band=20 palette=seen", 2, 8);
        row("palette outgrown, transparent: RGBA",
            "--kind koch1 --depth 5 --size 300x250 --transparent", "band=20 palette=seen", 6, 8);
        row("more colours than a palette of one: RGB", "--kind tree --depth 6 --size 300x250",
            "band=30 palette=1", 2, 8);
        row("bush by chance, variant KTX, 29",
            "--lsystem " UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l --name Bush-by-chance "
            "--variation KTX --depth 6 --size 500x600",
            "band=29", 3, 1);
        row("three colours, room for four",
            "--kind spiral --depth 9 --view -1,1.5,1 --size 400x300", "band=9 palette=3", 3, 2);
    }

    void pngBandsMatchWholePicture()
    {
        QFETCH(QString, args);
        QFETCH(QString, settings);
        QFETCH(int, colourType);
        QFETCH(int, bitDepth);
        QTemporaryDir dir;
        const QStringList common = args.split(' ');

        // One band, every call of the drawing entered.
        const Run once =
            RunProgram(common + QStringList{"--out", "whole.png"}, dir.path(), Environment({}),
                       {QStringLiteral("band=1000000"), QStringLiteral("calls=all")});
        QCOMPARE(once.exitCode, 0);
        const Run run = RunProgram(common + QStringList{"--out", "bands.png"}, dir.path(),
                                   Environment({}), settings.split(' '));
        QCOMPARE(run.exitCode, 0);
        for (const QString& line : run.err.split('\n', Qt::SkipEmptyParts)) // the count, at most
            QVERIFY2(line.startsWith("uzorgrad-render: drawing "), qPrintable(run.err));

        const QByteArray file = ReadFile(dir.filePath("bands.png"));
        QVERIFY(file.size() > 26 && file.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(int(quint8(file[24])), bitDepth);
        QCOMPARE(int(quint8(file[25])), colourType);

        const auto [a, b] = ReadPictures(dir.filePath("whole.png"), dir.filePath("bands.png"));
        const QString apart = PixelsApart(a, b);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        QVERIFY(CountColour(b, qRgb(242, 242, 242)) + CountColour(b, qRgba(0, 0, 0, 0)) <
                b.width() * b.height()); // something is drawn
        QCOMPARE(b.dotsPerMeterX(), 3780);
        QCOMPARE(b.text(QStringLiteral("Software")), QStringLiteral("uzorgrad-render"));
    }

    // Each band leaves out the calls of the drawing that cannot reach it; the
    // picture is the one drawn with every call entered for every band, in
    // every layout: tiles across a band, Qt's framebuffers (rows top-down),
    // projected tiles, the dragon by the pixel, and bent drawings whose calls'
    // bounds turn with them.
    void pngBandsLeaveOutOnlyWhatCannotReachThem_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("settings");
        const auto row = [](const char* name, const char* args, const char* settings) {
            QTest::newRow(name) << QString::fromLatin1(args) << QString::fromLatin1(settings);
        };
        row("star of David bent, tiles of 128",
            "--kind star-of-david --depth 5 --angle 17 --size 600x450", "tile=128");
        row("H-fractal bent, through Qt, 30",
            "--kind h-fractal --depth 9 --angle -17 --size 500x420", "gl=qt band=30");
        row("solar sign, projected tiles of 90",
            "--kind solar2 --depth 5 --angle 17 --size 400x300", "tile=90 project");
        row("kremlin zoomed, 23", "--kind kremlin --depth 5 --view -0.2,0.4,0.3 --size 640x480",
            "band=23");
        row("Koch 4 bent, smooth at twice the size, 19",
            "--kind koch4 --depth 6 --angle 17 --size 600x600 --smooth", "band=19 supersample");
        row("snowflake 2 bent, tiles of 64",
            "--kind snowflake2 --depth 5 --angle 17 --size 500x500", "tile=64");
        row("fern bent, 11", "--kind fern --depth 9 --angle -17 --size 450x600", "band=11");
        row("dragon by the pixel, zoomed, 27",
            "--kind dragon-in --depth pixel --view -0.31,-0.29,0.12 --size 500x400", "band=27");
        row("L-system by the pixel, 31",
            "--lsystem " UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l --name Hilbert "
            "--depth pixel --size 400x400",
            "band=31");
        row("L-system by chance by the pixel, zoomed, 23",
            "--lsystem " UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l --name Weed-by-chance "
            "--variation UZOR --depth pixel --view -1,0.5,1.5 --size 400x400",
            "band=23");
        row("field by chance, tiles of 100",
            "--lsystem " UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l --name Field "
            "--variation Q --depth 7 --size 600x300",
            "tile=100");
    }

    void pngBandsLeaveOutOnlyWhatCannotReachThem()
    {
        QFETCH(QString, args);
        QFETCH(QString, settings);
        QTemporaryDir dir;
        const QStringList common = args.split(' ');
        const Run every = RunProgram(common + QStringList{"--out", "every.png"}, dir.path(),
                                     Environment({}), settings.split(' ') << "calls=all");
        QCOMPARE(every.exitCode, 0);
        const Run reaching = RunProgram(common + QStringList{"--out", "reaching.png"}, dir.path(),
                                        Environment({}), settings.split(' '));
        QCOMPARE(reaching.exitCode, 0);

        const auto [a, b] = ReadPictures(dir.filePath("every.png"), dir.filePath("reaching.png"));
        const QString apart = PixelsApart(a, b);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        const int drawn = b.width() * b.height() - CountColour(b, qRgb(242, 242, 242));
        QVERIFY2(drawn > 1000, qPrintable(QStringLiteral("%1 pixels drawn").arg(drawn)));
    }

    // A file that cannot grow (as on a full disk) in the middle of the bands:
    // exit 1 with the system's reason, and nothing left behind.
    void pngWriteFailsBetweenBands()
    {
        QTemporaryDir dir;
        {
            QFile file(dir.filePath("existing.png"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the old contents");
        }
        const auto before = Snapshot(dir.path());
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessEnvironment(Environment({}));
        process.setChildProcessModifier([] {
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(TunedProgram, {"band=64", "--", "--kind", "koch1", "--depth", "8", "--size",
                                     "4096x4096", "--out", "existing.png"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.endsWith("\nuzorgrad-render: cannot write 'existing.png': File too large\n"),
                 qPrintable(err));
        QCOMPARE(Snapshot(dir.path()), before);
    }

    // Ctrl-C once the PNG is being written, bands still to come: nothing left.
    void pngInterruptedBetweenBands()
    {
        QTemporaryDir dir;
        {
            QFile file(dir.filePath("existing.png"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the old contents");
        }
        const auto before = Snapshot(dir.path());
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessEnvironment(Environment({}));
        process.start(TunedProgram, {"band=8", "--", "--kind", "koch1", "--depth", "8", "--size",
                                     "8192x8192", "--out", "existing.png"});
        QVERIFY(process.waitForStarted());
        // The unfinished file (the one file that was not there) holds the
        // PNG's first bands.
        const auto unfinishedSize = [&] {
            for (const QFileInfo& info : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
                if (!before.contains(info.fileName()))
                    return info.size();
            return qint64(-1);
        };
        QElapsedTimer timer;
        timer.start();
        while (unfinishedSize() <= 0 && timer.elapsed() < 60000 &&
               process.state() == QProcess::Running)
            QTest::qWait(20);
        QVERIFY2(unfinishedSize() > 0, "no band written");
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(process.processId()), SIGINT), 0);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.endsWith("uzorgrad-render: interrupted; nothing written\n"), err.constData());
        QCOMPARE(Snapshot(dir.path()), before);
    }

    // ---- Interruption ------------------------------------------------------------------

    void interruptedLeavesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("signal");
        QTest::newRow("png, a pumping kind")
            << QStringList{"--kind", "koch1", "--depth", "12", "--out", "existing.png"} << SIGINT;
        QTest::newRow("png, a solar sign")
            << QStringList{"--kind", "solar1", "--depth", "15", "--out", "existing.png"} << SIGINT;
        QTest::newRow("png, terminated")
            << QStringList{"--kind", "dragon-in", "--depth", "24", "--out", "new.png"} << SIGTERM;
        QTest::newRow("svg") << QStringList{"--kind", "koch1",       "--depth",         "11",
                                            "--size", "16000x13200", "--max-svg-bytes", "1G",
                                            "--out",  "existing.svg"}
                             << SIGINT;
    }

    void interruptedLeavesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(int, signal);
        QTemporaryDir dir;
        for (const char* name : {"existing.png", "existing.svg"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the old contents");
        }
        const auto before = Snapshot(dir.path());

        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessEnvironment(Environment({}));
        process.start(Program, args);
        QVERIFY(process.waitForStarted());
        // The count comes before the drawing; then it draws for a while.
        QByteArray err;
        QElapsedTimer timer;
        timer.start();
        while (!err.contains("primitives") && timer.elapsed() < 60000 &&
               process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        QVERIFY2(err.contains("primitives"), err.constData());
        QTest::qWait(300);
        QCOMPARE(process.state(), QProcess::Running);
        QCOMPARE(Snapshot(dir.path()).size(), before.size() + 1); // the unfinished file

        timer.restart();
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY(process.waitForFinished(10000));
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        err += process.readAllStandardError();
        QVERIFY2(err.endsWith("uzorgrad-render: interrupted; nothing written\n"), err.constData());
        QCOMPARE(Snapshot(dir.path()), before);
    }

    // ---- Messages on standard error ----------------------------------------------------------

    // Piped: the count before a long drawing and nothing else.
    void countBeforeLongDrawing()
    {
        QTemporaryDir dir;
        Run run = RunProgram({"--kind", "koch1", "--depth", "9", "--out", "k.svg"}, dir.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QStringLiteral("uzorgrad-render: drawing 262144 primitives\n"));
        run = RunProgram({"--kind", "koch1", "--depth", "8", "--out", "k.svg"}, dir.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString()); // 65536: not long
    }

    // On a terminal, a progress bar follows the drawing to its end.
    void progressBarOnTerminal_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QByteArray>("end"); // after the full bar
        QTest::newRow("svg") << QStringList{"--kind", "koch1", "--depth", "10", "--out", "k.svg"}
                             << QByteArray("drawing 1048576 primitives")
                             << QByteArray("1048576/1048576");
        // Drawing and writing: the bar ends when the last row is written.
        QTest::newRow("png in bands") << QStringList{"--kind", "koch1",     "--depth", "9",
                                                     "--size", "4000x4000", "--out",   "k.png"}
                                      << QByteArray("drawing 262144 primitives in each of 3 tiles")
                                      << QByteArray("4000/4000 rows written");
    }

    void progressBarOnTerminal()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, count);
        QFETCH(QByteArray, end);
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QByteArray slaveName = ptsname(master);
        QTemporaryDir dir;
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessEnvironment(Environment({}));
        process.setChildProcessModifier([slaveName] {
            const int slave = ::open(slaveName.constData(), O_RDWR);
            if (slave >= 0)
                ::dup2(slave, STDERR_FILENO);
        });
        process.start(Program, args);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QByteArray terminal;
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            terminal.append(buffer, n);
        ::close(master);
        QVERIFY2(terminal.contains(count), terminal.constData());
        QVERIFY2(terminal.contains("\r[########################################] 100%  " + end),
                 terminal.constData());
    }
};

QTEST_MAIN(ExportTest)
#include "test_export.moc"

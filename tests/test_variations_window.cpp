// Variants of the collection's L-systems with chance in their rules, in the
// real window: the panel is the exporter's picture of the same code, V and
// Shift+V step through codes and the title shows the code, and the sheet of
// variants shows twelve of the exporter's pictures, a click on one drawing it
// in the window.

#include "app/lsystem_controls.h"
#include "app/variant_sheet.h"
#include "app/window_title.h"
#include "core/lsystem.h"
#include "core/variation.h"
#include "export/export_progress.h"
#include "export/exporter.h"
#include "app/picture.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "window_fixture.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <set>
#include <string>

using test::GrabClient;
using test::StartMainWindow;

namespace {

std::shared_ptr<const LSystem> Collected(const char* name)
{
    static const LSystemFile file =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    const LSystem* system = file.Find(name);
    return system ? std::make_shared<const LSystem>(*system) : nullptr;
}

class NoProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

QImage Drawn(const ExportOptions& options)
{
    NoProgress progress;
    DrawingContext drawing; // the exporter's own, as a save's
    return DrawImage(drawing, options, progress).convertToFormat(QImage::Format_RGB32);
}

// The panel on screen, frame included, in device pixels.
QImage Panel(MainWindow& form)
{
    form.paintNow();
    QCoreApplication::processEvents();
    const QImage client = GrabClient(form);
    const PixelRect area =
        DrawingAreaInDevicePixels(form.drawing().State, form.surface()->devicePixelRatio());
    // The viewport counts from the bottom, which the client area shares with the surface.
    QImage panel =
        client.copy(area.x, client.height() - area.y - area.height, area.width, area.height);
    panel.setDevicePixelRatio(1.0);
    return panel.convertToFormat(QImage::Format_RGB32);
}

// The exporter's picture of the framed panel as the window shows it, of `code`.
QImage ExportersPanel(const MainWindow& form, const std::string& code)
{
    ExportOptions o =
        PanelOptions(PictureOnScreen(form.drawing(), form.surface()->devicePixelRatio()));
    o.variation = code;
    return Drawn(o);
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differing;
}

QString Title(const char* code)
{
    return QStringLiteral("%1 — вариант %2").arg(WindowTitle::name(), QString::fromLatin1(code));
}

void Choose(MainWindow& form, const char* name, int depth)
{
    const std::shared_ptr<const LSystem> system = Collected(name);
    QVERIFY(system);
    form.chooseLSystem(system);
    for (int d = 1; d < depth; ++d)
        QVERIFY(form.handleKey(Qt::Key_Return));
    QCOMPARE(test::WindowState().Depth, depth);
}

} // namespace

class TestVariationsWindow : public QObject {
    Q_OBJECT

private slots:
    void panelIsTheExportersVariant_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("depth");
        QTest::newRow("bush B") << "Bush-by-chance"
                                << "B" << 4;
        QTest::newRow("bush KTX") << "Bush-by-chance"
                                  << "KTX" << 5;
        QTest::newRow("weed Q") << "Weed-by-chance"
                                << "Q" << 5;
        QTest::newRow("field ZZ") << "Field"
                                  << "ZZ" << 4;
    }

    // The panel of a code is the exporter's picture of that code, pixel for
    // pixel, and not the picture of the first code.
    void panelIsTheExportersVariant()
    {
        QFETCH(QString, system);
        QFETCH(QString, code);
        QFETCH(int, depth);
        auto form = StartMainWindow();
        QVERIFY(form);
        Choose(*form, system.toLatin1().constData(), depth);
        QVERIFY(form->showVariant(code.toStdString()));
        QCOMPARE(QString::fromStdString(LSystemVariation(form->drawing())), code);
        const QImage panel = Panel(*form);
        const QImage exported = ExportersPanel(*form, code.toStdString());
        QCOMPARE(exported.size(), panel.size());
        QCOMPARE(DifferingPixels(panel, exported), 0);
        QVERIFY(DifferingPixels(panel, ExportersPanel(*form, "A")) > 0);
    }

    // V the next code, Shift+V the one before, from A round to ZZZZZZ; the
    // title shows it. Ctrl+V is no step; a system without chance neither
    // steps nor shows a code; another system starts at A.
    void keysStepTheCode()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), WindowTitle::name());
        QVERIFY(!form->variantsItem()->isEnabled());
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QCOMPARE(form->windowTitle(), WindowTitle::name()); // one of the 21

        Choose(*form, "Bush-by-chance", 3);
        QCOMPARE(form->windowTitle(), Title("A"));
        QVERIFY(form->variantsItem()->isEnabled());
        const QImage first = Panel(*form);
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QCOMPARE(LSystemVariation(form->drawing()), std::string("B"));
        QCOMPARE(form->windowTitle(), Title("B"));
        QVERIFY(DifferingPixels(first, Panel(*form)) > 0);
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QCOMPARE(form->windowTitle(), Title("C"));
        QTest::keyClick(form->angleBar(), Qt::Key_V, Qt::ShiftModifier);
        QTest::keyClick(form->angleBar(), Qt::Key_V, Qt::ShiftModifier);
        QCOMPARE(form->windowTitle(), Title("A"));
        QCOMPARE(DifferingPixels(first, Panel(*form)), 0); // A again is A's picture
        QTest::keyClick(form->angleBar(), Qt::Key_V, Qt::ShiftModifier);
        QCOMPARE(form->windowTitle(), Title("ZZZZZZ"));
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QCOMPARE(form->windowTitle(), Title("A"));
        QTest::keyClick(form->angleBar(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->windowTitle(), Title("A"));
        QCOMPARE(test::WindowState().Depth, 3); // nor did the keys change anything else

        QTest::keyClick(form->angleBar(), Qt::Key_V);
        Choose(*form, "Weed-by-chance", 2);
        QCOMPARE(form->windowTitle(), Title("A"));

        Choose(*form, "Bush-1", 2);
        QCOMPARE(form->windowTitle(), WindowTitle::name());
        QVERIFY(!form->variantsItem()->isEnabled());
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QCOMPARE(form->windowTitle(), WindowTitle::name());
        QCOMPARE(LSystemVariation(form->drawing()), std::string("A"));
    }

    // A save of the file draws the same variant of the edited system; the
    // menu's item of the system, chosen again, starts at A.
    void editKeepsTheCode()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plants.l"));
        const auto write = [&path](const char* text) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        write("Sprout {\n  Angle 16\n  Axiom \\90F\n  F(1)=F[+F]F\n  F(1)=F[-F]F\n}\n");
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path));
        QCOMPARE(form->windowTitle(), Title("A"));
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QTest::keyClick(form->angleBar(), Qt::Key_V);
        QCOMPARE(form->windowTitle(), Title("C"));
        const std::shared_ptr<const LSystem> before = SelectedLSystem(form->drawing());
        write("Sprout {\n  Angle 16\n  Axiom \\90F\n  F(1)=F[+F]F\n  F(2)=F[-F]F\n}\n");
        QTRY_VERIFY(SelectedLSystem(form->drawing()) != before);
        QCOMPARE(LSystemVariation(form->drawing()), std::string("C"));
        QTRY_COMPARE(form->windowTitle(), Title("C"));
        // Without chance after the edit: no code in the title, kept for the next.
        write("Sprout {\n  Angle 16\n  Axiom \\90F\n  F=F[-F]F\n}\n");
        QTRY_COMPARE(form->windowTitle(), WindowTitle::name());
        QVERIFY(!form->variantsItem()->isEnabled());
        form->lsystems()->SystemActions().front()->trigger();
        QCOMPARE(LSystemVariation(form->drawing()), std::string("A"));
    }

    // Endless zoom's level comes before the code; out of it the code is back.
    void levelBeforeTheCode()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Choose(*form, "Weed-by-chance", 3);
        QVERIFY(form->showVariant("KTX"));
        QCOMPARE(form->windowTitle(), Title("KTX"));
        form->setEndlessZoom(true);
        QVERIFY(form->drawing().Deep.Deepest > 0);
        QCOMPARE(form->windowTitle(), QStringLiteral("%1 — уровень %2")
                                          .arg(WindowTitle::name())
                                          .arg(form->drawing().Deep.Deepest));
        form->setEndlessZoom(false);
        QCOMPARE(form->windowTitle(), Title("KTX"));
    }

    // Twelve variants from the code on screen, each the exporter's picture of
    // its code at the sheet's size and the window's depth; most of them
    // differ; a click draws that one in the window, and the button shows the
    // next twelve.
    void sheetShowsTwelveVariants()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Choose(*form, "Bush-by-chance", 4);
        QVERIFY(form->showVariant("C"));
        form->variantsItem()->trigger();
        VariantSheet* sheet = form->variantSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(sheet->complete(), 60000);
        QCOMPARE(sheet->depth(), 4);
        const std::shared_ptr<const LSystem> system = SelectedLSystem(form->drawing());
        QCOMPARE(sheet->system(), system);

        std::string code = "C";
        std::set<QByteArray> different;
        const double ratio = sheet->devicePixelRatioF();
        const QSize side = QSize(VariantSheet::PictureSide, VariantSheet::PictureSide) * ratio;
        for (int i = 0; i < VariantSheet::Count; ++i) {
            QCOMPARE(sheet->codes()[static_cast<std::size_t>(i)], code);
            QCOMPARE(sheet->cell(i)->text(), QString::fromStdString(code));
            ExportOptions o;
            o.fractal = &LSystemFractal;
            o.lsystem = system;
            NamePicture(o);
            o.variation = code;
            o.depth = 4;
            o.angle = test::WindowState().AngleOffset;
            o.width = side.width();
            o.height = side.height();
            o.lineScale = static_cast<float>(0.5 * ratio);
            o.devicePixelRatio = ratio;
            const QImage shown = sheet->picture(i).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), side);
            QCOMPARE(DifferingPixels(shown, Drawn(o)), 0);
            different.insert(QByteArray(reinterpret_cast<const char*>(shown.constBits()),
                                        static_cast<qsizetype>(shown.sizeInBytes())));
            code = NextVariation(code);
        }
        QVERIFY2(different.size() >= 8, qPrintable(QString::number(different.size())));

        QTest::mouseClick(sheet->cell(5), Qt::LeftButton);
        QCOMPARE(LSystemVariation(form->drawing()), std::string("H"));
        QCOMPARE(form->windowTitle(), Title("H"));
        QCOMPARE(sheet->codes().front(), std::string("C")); // a click keeps the sheet

        QTest::mouseClick(sheet->nextButton(), Qt::LeftButton);
        QCOMPARE(sheet->codes().front(), std::string("O"));
        QCOMPARE(sheet->codes().back(), std::string("Z"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->complete(), 60000);
        QCOMPARE(sheet->cell(11)->text(), QStringLiteral("Z"));

        // A deeper picture in the window: the sheet follows, from its code.
        QVERIFY(form->handleKey(Qt::Key_Return));
        QCOMPARE(sheet->depth(), 5);
        QCOMPARE(sheet->codes().front(), std::string("H"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->complete(), 60000);
        // The window draws the variant clicked (the sheet closed: on the
        // screen it may lie over the panel).
        sheet->close();
        QCOMPARE(DifferingPixels(Panel(*form), ExportersPanel(*form, "H")), 0);
        // A system without chance: no sheet.
        form->variantsItem()->trigger();
        QVERIFY(sheet->isVisible());
        Choose(*form, "Bush-1", 2);
        QVERIFY(!sheet->isVisible());
    }
};

QTEST_MAIN(TestVariationsWindow)
#include "test_variations_window.moc"

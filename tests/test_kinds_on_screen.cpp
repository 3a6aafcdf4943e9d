// Every fractal of the menu, chosen as a user would and drawn by real OpenGL,
// appears in the panel in its own colours.

#include "render/fractals.h"
#include "window_fixture.h"

#include <QMenuBar>
#include <QtTest>

namespace {

// Channels from 0 to 255.
struct Color {
    int r, g, b;
};

constexpr Color Blue{0, 0, 255};
constexpr Color Red{255, 0, 0};
constexpr Color TreeGreen{0, 102, 0};
constexpr Color FernGreen{0, 153, 0};
constexpr Color Purple{128, 0, 128};
// The colours looked for in each picture: those a fractal is expected to have must be there, and
// the rest of this list must be absent. A colour outside the list goes unnoticed.
constexpr Color Palette[] = {Blue, Red, TreeGreen, FernGreen, Purple};

// Pixels of the colour inside the panel (inside the margins and the border).
int CountInPanel(const QImage& image, const MainWindow& form, Color c)
{
    // The panel's place comes from the window's current state, so the image must have been grabbed
    // from that same window with no change of layout since. The tolerance of 8 still tells the two
    // greens apart: 102 and 153 differ by 51.
    int count = 0;
    const TDrawState& s = test::WindowState();
    for (int y = s.MarginTop + 3; y < s.MarginTop + s.ViewHeight - 3; ++y)
        for (int x = s.MarginLeft + 3; x < s.MarginLeft + s.ViewWidth - 3; ++x)
            count += test::IsColor(test::PixelAt(image, form, x, y), c.r, c.g, c.b, 8) ? 1 : 0;
    return count;
}

bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

} // namespace

// Lets QtTest keep a list of colours in a data column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::vector<Color>)

class KindsOnScreenTest : public QObject {
    Q_OBJECT

private slots:
    void eachFractalInItsColours_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<std::vector<Color>>("colours");
        // The row serves as the index both into Fractals and into the menu's items, while the
        // colours are picked by Kind, a different number: the fractal at row 12 is of kind 9.
        // Kinds not named in the switch keep the blue set here.
        for (int row = 0; row < 21; ++row) {
            std::vector<Color> colours{Blue};
            switch (Fractals[row].Kind) {
            case 4: colours = {TreeGreen}; break;
            case 7: colours = {Red}; break;
            case 16: colours = {FernGreen}; break;
            case 17: colours = {Blue, Red}; break; // the rectangle and cuts, and the arcs
            case 18: colours = {Purple}; break;
            default: break;
            }
            QTest::newRow(Fractals[row].Slug) << row << colours;
        }
    }

    void eachFractalInItsColours()
    {
        QFETCH(int, row);
        QFETCH(std::vector<Color>, colours);
        // A fresh window for each row, so nothing of the previous fractal is left in the picture.
        auto form = test::StartMainWindow();
        QVERIFY(form);
        test::MenuItems(*form, "fractalMenu")[row]->trigger();
        // Choosing a fractal starts it at depth 1, and each Enter goes one level deeper. The key
        // is sent to the angle bar, yet it must reach the picture.
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QTest::keyClick(form->angleBar(), Qt::Key_Return); // depth 3
        const QImage image = test::GrabClient(*form);
        for (Color c : Palette) {
            const bool expected =
                std::any_of(colours.begin(), colours.end(), [c](Color e) { return Same(c, e); });
            const int count = CountInPanel(image, *form, c);
            // For kind 17, blue and red need at least 40 pixels each, and the other three colours
            // must have none at all.
            if (expected)
                QVERIFY2(count >= 40, qPrintable(QStringLiteral("only %1 pixels of %2,%3,%4")
                                                     .arg(count)
                                                     .arg(c.r)
                                                     .arg(c.g)
                                                     .arg(c.b)));
            else
                QVERIFY2(count == 0, qPrintable(QStringLiteral("%1 pixels of %2,%3,%4")
                                                    .arg(count)
                                                    .arg(c.r)
                                                    .arg(c.g)
                                                    .arg(c.b)));
        }
    }
};

QTEST_MAIN(KindsOnScreenTest)
#include "test_kinds_on_screen.moc"

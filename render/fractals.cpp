/*
 * Holds the rows describing the menu's fractals, with a separate row for the L-system, and answers
 * two questions about them: which row belongs to a kind or slug, and how deep it may be drawn.
 * Rows stand in menu order, so Kind is neither the index nor ascending, and lookups search instead
 * of indexing. A row found points into these constant tables and stays valid for the whole run; an
 * unknown key gives nullptr. The depth limit comes from a row's stack fields, except for the
 * L-system, whose systems carry their own.
 */
#include "fractals.h"

#include "lsystem_view.h"
#include "renderer.h"

#include <algorithm>

// clang-format off
const std::array<FractalInfo, 21> Fractals{{
    {.ItemName = "N2", .Caption = "Кривая Коха 1", .EnglishName = "Koch curve 1",
     .Slug = "koch1", .Kind = 1, .Generator = Koch1, .UsesAngle = true},
    {.ItemName = "N3", .Caption = "Кривая Коха 2", .EnglishName = "Koch curve 2",
     .Slug = "koch2", .Kind = 2, .Generator = Koch2, .UsesAngle = true},
    {.ItemName = "N31", .Caption = "Кривая Коха 3", .EnglishName = "Koch curve 3",
     .Slug = "koch3", .Kind = 3, .Generator = Koch3},
    {.ItemName = "N13", .Caption = "Кривая Коха 4", .EnglishName = "Koch curve 4",
     .Slug = "koch4", .Kind = 13, .Generator = Koch4},
    {.ItemName = "N14", .Caption = "Н-фрактал", .EnglishName = "H-fractal",
     .Slug = "h-fractal", .Kind = 14, .Generator = HFractal, .AngleDivisor = 2, .UsesAngle = true,
     .StackExtra = 1},
    {.ItemName = "N4", .Caption = "Дерево", .EnglishName = "Tree",
     .Slug = "tree", .Kind = 4, .Generator = Tree, .AngleDivisor = 2, .UsesAngle = true},
    {.ItemName = "N17", .Caption = "Двоичное дерево", .EnglishName = "Binary tree",
     .Slug = "binary-tree", .Kind = 18, .Generator = BinaryTree, .AngleDivisor = 2, .BarMax = 50,
     .UsesAngle = true, .StackPerLevel = 2},
    {.ItemName = "N5", .Caption = "Снежинка", .EnglishName = "Snowflake",
     .Slug = "snowflake", .Kind = 5, .Generator = Snowflake, .Base = BasePlacement::Upright,
     .AngleDivisor = 1, .UsesAngle = true},
    {.ItemName = "N21", .Caption = "Снежинка-2", .EnglishName = "Snowflake 2",
     .Slug = "snowflake2", .Kind = 15, .Generator = Snowflake2, .AngleDivisor = 4, .BarMax = 180,
     .UsesAngle = true, .StackPerLevel = 2, .StackExtra = -1},
    {.ItemName = "N6", .Caption = "Канторова пыль", .EnglishName = "Cantor dust",
     .Slug = "cantor-dust", .Kind = 6, .Generator = CantorDust},
    {.ItemName = "N7", .Caption = "Кремль", .EnglishName = "Kremlin",
     .Slug = "kremlin", .Kind = 7, .Generator = Kremlin},
    {.ItemName = "N8", .Caption = "Салфетка Серпинского", .EnglishName = "Sierpinski napkin",
     .Slug = "sierpinski", .Kind = 8, .Generator = SierpinskiNapkin, .StackPerLevel = 2},
    {.ItemName = "N9", .Caption = "Дракон Хартера-Хейтуэя", .EnglishName = "Harter-Heighway dragon",
     .Slug = "heighway-dragon", .Kind = 9,
     .Generator = [](int level) { HeighwayDragon(level, -1); }},
    {.ItemName = "N10", .Caption = "Дракон наружу", .EnglishName = "Dragon outward",
     .Slug = "dragon-out", .Kind = 10, .Generator = DragonOut},
    {.ItemName = "N11", .Caption = "Дракон внутрь", .EnglishName = "Dragon inward",
     .Slug = "dragon-in", .Kind = 11, .Generator = DragonIn},
    {.ItemName = "N12", .Caption = "Звезда Давида", .EnglishName = "Star of David",
     .Slug = "star-of-david", .Kind = 12, .Generator = StarOfDavid, .UsesAngle = true,
     .StackPerLevel = 2, .StackExtra = -1},
    {.ItemName = "N15", .Caption = "Папоротник", .EnglishName = "Fern",
     .Slug = "fern", .Kind = 16, .Generator = Fern, .AngleDivisor = 2, .UsesAngle = true,
     .StackExtra = 1},
    {.ItemName = "N16", .Caption = "Спираль Архимеда", .EnglishName = "Archimedean spiral",
     .Slug = "spiral", .Kind = 17, .Generator = ArchimedesSpiral, .StackExtra = 1},
    {.ItemName = "N18", .Caption = "Солярный знак-1", .EnglishName = "Solar sign 1",
     .Slug = "solar1", .Kind = 19, .Generator = SolarSign1, .UsesAngle = true},
    {.ItemName = "N22", .Caption = "Солярный знак-2", .EnglishName = "Solar sign 2",
     .Slug = "solar2", .Kind = 20, .Generator = SolarSign2, .UsesAngle = true},
    {.ItemName = "N32", .Caption = "Солярный знак-3", .EnglishName = "Solar sign 3",
     .Slug = "solar3", .Kind = 21, .Generator = SolarSign3, .UsesAngle = true},
}};

// The generator ignores its level argument, since the selected system is drawn by one call. World
// keeps DrawFractal from moving and scaling the base. StackPerLevel is 0, so this row must never
// reach the division in MaxDrawableDepth. Angle 0 lies at bar position 180 / 2 = 90.
const FractalInfo LSystemFractal{
    .ItemName = "LSystem", .Caption = "L-система", .EnglishName = "L-system",
    .Slug = "lsystem", .Kind = LSystemKind,
    .Generator = [](int) { DrawSelectedLSystem(); }, .Base = BasePlacement::World,
    .AngleDivisor = 2, .BarMax = 180, .UsesAngle = true, .StackPerLevel = 0};
// clang-format on

const FractalInfo* FindFractal(int kind)
{
    const auto it = std::ranges::find(Fractals, kind, &FractalInfo::Kind);
    return it == Fractals.end() ? nullptr : &*it;
}

const FractalInfo* FindFractal(std::string_view slug)
{
    // Slug is a const char*, but comparing it with a string_view compares characters, not
    // addresses; the match is exact and case-sensitive.
    const auto it = std::ranges::find(Fractals, slug, &FractalInfo::Slug);
    return it == Fractals.end() ? nullptr : &*it;
}

// The L-system row is tested by itself because FindFractal searches only the array.
const FractalInfo* FindDrawable(int kind)
{
    return kind == LSystemFractal.Kind ? &LSystemFractal : FindFractal(kind);
}

int MaxDrawableDepth(const DrawingContext& c, int kind, int stackEntries)
{
    if (kind == LSystemFractal.Kind) {
        const std::shared_ptr<const LSystem>& selected = SelectedLSystem(c);
        // With no system selected the limit starts at 1.
        int deepest = selected ? selected->DeepestDepth : 1;
        // The selected system and the one being drawn can differ, and the depth has to suit both:
        // limits of 8 and 5 give 5.
        if (const LSystem* running = RunningLSystem(c))
            deepest = std::min(deepest, running->DeepestDepth);
        return std::max(1, deepest);
    }
    const FractalInfo* info = FindFractal(kind);
    if (!info)
        return 1;
    // Solves StackPerLevel × D + StackExtra <= room for D. With 32 entries Koch1 has 32 - 3 - 0 =
    // 29 levels. Snowflake2 has 32 - 3 + 1 = 30 at two a level, so 15, which nests 2 × 15 - 1 = 29
    // and just fills the stack.
    const int room = stackEntries - StackEntriesBelowGenerators - info->StackExtra;
    // The division rounds down, as a level needs all its entries: BinaryTree gets 29 / 2 = 14. A
    // stack too small for one level still gives 1.
    return std::max(1, room / info->StackPerLevel);
}

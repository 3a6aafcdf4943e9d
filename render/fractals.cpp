#include "fractals.h"

#include <algorithm>

// clang-format off
const std::array<FractalInfo, 21> Fractals{{
    //  item   caption                        slug             kind div  max  angle  pumps  stack
    {"N2",  "Кривая Коха 1",               "koch1",           1,  0, 360, true,  true,  1, 0},
    {"N3",  "Кривая Коха 2",               "koch2",           2,  0, 360, true,  true,  1, 0},
    {"N31", "Кривая Коха 3",               "koch3",           3,  0, 360, false, true,  1, 0},
    {"N13", "Кривая Коха 4",               "koch4",          13,  0, 360, false, true,  1, 0},
    {"N14", "Н-фрактал",                   "h-fractal",      14,  2, 360, true,  true,  1, 1},
    {"N4",  "Дерево",                      "tree",            4,  2, 360, true,  true,  1, 0},
    {"N17", "Двоичное дерево",             "binary-tree",    18,  2,  50, true,  false, 2, 0},
    {"N5",  "Снежинка",                    "snowflake",       5,  1, 360, true,  true,  1, 0},
    {"N21", "Снежинка-2",                  "snowflake2",     15,  4, 180, true,  false, 2, -1},
    {"N6",  "Канторова пыль",              "cantor-dust",     6,  0, 360, false, true,  1, 0},
    {"N7",  "Кремль",                      "kremlin",         7,  0, 360, false, true,  1, 0},
    {"N8",  "Салфетка Серпинского",        "sierpinski",      8,  0, 360, false, true,  2, 0},
    {"N9",  "Дракон Хартера-Хейтуэя",      "heighway-dragon", 9,  0, 360, false, true,  1, 0},
    {"N10", "Дракон наружу",               "dragon-out",     10,  0, 360, false, true,  1, 0},
    {"N11", "Дракон внутрь",               "dragon-in",      11,  0, 360, false, true,  1, 0},
    {"N12", "Звезда Давида",               "star-of-david",  12,  0, 360, true,  true,  2, -1},
    {"N15", "Папоротник",                  "fern",           16,  2, 360, true,  false, 1, 1},
    {"N16", "Спираль Архимеда",            "spiral",         17,  0, 360, false, false, 1, 1},
    {"N18", "Солярный знак-1",             "solar1",         19,  0, 360, true,  false, 1, 0},
    {"N22", "Солярный знак-2",             "solar2",         20,  0, 360, true,  false, 1, 0},
    {"N32", "Солярный знак-3",             "solar3",         21,  0, 360, true,  false, 1, 0},
}};
// clang-format on

const FractalInfo* FindFractal(int kind)
{
    const auto it = std::ranges::find(Fractals, kind, &FractalInfo::Kind);
    return it == Fractals.end() ? nullptr : &*it;
}

const FractalInfo* FindFractal(std::string_view slug)
{
    const auto it = std::ranges::find(Fractals, slug, &FractalInfo::Slug);
    return it == Fractals.end() ? nullptr : &*it;
}

int MaxDrawableDepth(int kind, int stackEntries)
{
    const FractalInfo* info = FindFractal(kind);
    if (!info)
        return 1;
    const int room = stackEntries - StackEntriesBelowGenerators - info->StackExtra;
    return std::max(1, room / info->StackPerLevel);
}

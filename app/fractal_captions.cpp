#include "fractal_captions.h"

#include "render/fractals.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// The captions of render/fractals.cpp once more, in the menu's order, so that
// lupdate finds them; a changed caption has to be changed here too (the
// window tests compare the menu with the table in both languages).
constexpr const char* MarkedCaptions[] = {
    QT_TRANSLATE_NOOP("Fractal", "Кривая Коха 1"),
    QT_TRANSLATE_NOOP("Fractal", "Кривая Коха 2"),
    QT_TRANSLATE_NOOP("Fractal", "Кривая Коха 3"),
    QT_TRANSLATE_NOOP("Fractal", "Кривая Коха 4"),
    QT_TRANSLATE_NOOP("Fractal", "Н-фрактал"),
    QT_TRANSLATE_NOOP("Fractal", "Дерево"),
    QT_TRANSLATE_NOOP("Fractal", "Двоичное дерево"),
    QT_TRANSLATE_NOOP("Fractal", "Снежинка"),
    QT_TRANSLATE_NOOP("Fractal", "Снежинка-2"),
    QT_TRANSLATE_NOOP("Fractal", "Канторова пыль"),
    QT_TRANSLATE_NOOP("Fractal", "Кремль"),
    QT_TRANSLATE_NOOP("Fractal", "Салфетка Серпинского"),
    QT_TRANSLATE_NOOP("Fractal", "Дракон Хартера-Хейтуэя"),
    QT_TRANSLATE_NOOP("Fractal", "Дракон наружу"),
    QT_TRANSLATE_NOOP("Fractal", "Дракон внутрь"),
    QT_TRANSLATE_NOOP("Fractal", "Звезда Давида"),
    QT_TRANSLATE_NOOP("Fractal", "Папоротник"),
    QT_TRANSLATE_NOOP("Fractal", "Спираль Архимеда"),
    QT_TRANSLATE_NOOP("Fractal", "Солярный знак-1"),
    QT_TRANSLATE_NOOP("Fractal", "Солярный знак-2"),
    QT_TRANSLATE_NOOP("Fractal", "Солярный знак-3"),
};
static_assert(std::size(MarkedCaptions) == std::tuple_size_v<decltype(Fractals)>);

} // namespace

QString FractalCaption(const FractalInfo& fractal)
{
    return QCoreApplication::translate("Fractal", fractal.Caption);
}

// Variation codes: which variant of an L-system with chance in its rules is
// drawn. A code is one to six capital Latin letters ("A", "KTX"); every
// choice of a drawing follows from it and from the place of the choice in
// the derivation, through SplitMix64, so that the same code draws the same
// picture on every machine, at every size and in every output. The function
// is written down in docs/variations.md and must never change: a code that
// names a variant today names it in every later version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int MaxVariationLetters = 6;
inline constexpr std::string_view DefaultVariation = "A";

// One to six of the letters A to Z.
bool IsVariationCode(std::string_view code);

// The codes in order, as a spreadsheet numbers its columns: A = 1 … Z = 26,
// AA = 27 … ZZZZZZ = 321272406. 0 for what is no code.
std::uint64_t VariationNumber(std::string_view code);
// The code of a number from 1 to LastVariationNumber; "" for any other.
std::string VariationOfNumber(std::uint64_t number);
inline constexpr std::uint64_t LastVariationNumber = 321'272'406;

// The code after and before this one, from ZZZZZZ round to A and back.
std::string NextVariation(std::string_view code);
std::string PreviousVariation(std::string_view code);

// SplitMix64's output function of x (its state advanced once from x).
constexpr std::uint64_t SplitMix64(std::uint64_t x)
{
    std::uint64_t z = x + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The key of the axiom, the root of the derivation, for a code.
inline std::uint64_t VariationRoot(std::string_view code)
{
    return SplitMix64(VariationNumber(code));
}

// The key of the command at `position` (from 0, in commands: "\22.5" is
// one) of the rule or axiom whose own key is `parent`.
constexpr std::uint64_t OccurrenceKey(std::uint64_t parent, std::size_t position)
{
    return SplitMix64(parent * 0xD6E8FEB86659FD93u + static_cast<std::uint64_t>(position));
}

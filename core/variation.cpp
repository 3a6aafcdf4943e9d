/*
 * Converts between codes and numbers by counting in base 26 with digits 1 to 26 and no zero, and
 * finds a code's neighbours by way of its number.
 */
#include "variation.h"

#include <algorithm>

bool IsVariationCode(std::string_view code)
{
    return !code.empty() && code.size() <= static_cast<std::size_t>(MaxVariationLetters) &&
           std::ranges::all_of(code, [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::uint64_t VariationNumber(std::string_view code)
{
    if (!IsVariationCode(code))
        return 0;
    std::uint64_t n = 0;
    for (const char c : code)
        n = n * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    return n;
}

std::string VariationOfNumber(std::uint64_t number)
{
    if (number == 0 || number > LastVariationNumber)
        return {};
    std::string code;
    while (number > 0) {
        // Taking 1 off first makes Z a digit: 28 gives 1, B, and leaves 1, which gives 0, A, so
        // the code is AB.
        const std::uint64_t digit = (number - 1) % 26;
        code.insert(code.begin(), static_cast<char>('A' + digit));
        number = (number - 1) / 26;
    }
    return code;
}

std::string NextVariation(std::string_view code)
{
    const std::uint64_t n = VariationNumber(code);
    // What is no code has number 0 and so leads to A.
    return VariationOfNumber(n == 0 || n == LastVariationNumber ? 1 : n + 1);
}

std::string PreviousVariation(std::string_view code)
{
    const std::uint64_t n = VariationNumber(code);
    return VariationOfNumber(n <= 1 ? LastVariationNumber : n - 1);
}

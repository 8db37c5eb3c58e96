#pragma once

#include "basictools/expression/ConstantTable.h"

#include <string_view>

namespace Velmora {

// Arithmetic, comparison and logical expressions of XML attributes.
//
// Operands: decimal numbers, constant names (bare, or "${name}"), parenthesised expressions.
// Operators, from the tightest: unary + - !; * / % (fmod); + -; < <= > >= lt le gt ge;
// == != eq ne; && and; || or. Binary operators associate to the left; comparisons and logic
// give 1 or 0, and both sides are always evaluated. Blanks between tokens are skipped.
//
// Failures throw CException with the reason, " in expression:\n", the text, a line break,
// blanks up to the failing position, "^" and a line break.
class ArithmeticExpression
{
public:
    static double Evaluate(std::string_view inText, const DoubleConstantTable& inConstants);
};

} // namespace Velmora

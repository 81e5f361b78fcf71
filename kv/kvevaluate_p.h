#pragma once

// The one door to the expression parser. Kept free of Qt and of the parser's own header so
// that nothing but kvevaluate.cpp ever compiles the parser.

#include <string>

namespace Kv::detail {

// Compiles the UTF-8 text as plain arithmetic (numbers, operators, parentheses and the
// built-in functions; no variables, constants, control structures, assignments or strings).
// Returns whether it compiled; when it did and value is not null, stores its value there.
// value is left untouched when the text does not compile.
__attribute__((visibility("default"))) bool compileExpression(const std::string& utf8,
                                                              double* value);

} // namespace Kv::detail

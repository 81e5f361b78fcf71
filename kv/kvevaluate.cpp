#include "kvevaluate_p.h"

// Text reaches the parser from bank statement files as well as from the keyboard, so every
// part of the language that is more than arithmetic is compiled out where the library allows
// it, and switched off in the parser's settings where it does not.
#define exprtk_disable_string_capabilities
#define exprtk_disable_return_statement
#define exprtk_disable_break_continue
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#include <exprtk.hpp>

namespace Kv::detail {

bool compileExpression(const std::string& utf8, double* value)
{
    using Parser = exprtk::parser<double>;

    Parser::settings_t settings;
    // A loop in an imported amount could hang the program, and variables with assignments
    // are what would let a loop run on; plain arithmetic needs none of them.
    settings.disable_all_control_structures();
    settings.disable_all_assignment_ops();
    settings.disable_local_vardef();

    Parser parser(settings);
    exprtk::expression<double> expression;
    if (!parser.compile(utf8, expression))
        return false;
    if (value)
        *value = expression.value();
    return true;
}

} // namespace Kv::detail

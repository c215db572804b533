// Random text as an expression and as an assignment statement. Nothing may trap (division,
// overflow) or touch memory outside the operand, target and token buffers.
#include "script/CList.h"
#include "script/CScript.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietEnvironment();
    static tagSAVE_DATA state;
    static const bool macros = [] {
        // Two-byte names, as scripts define them, so that expansion is exercised too.
        MacroTable.Set("\x88\xa4", "F100");
        MacroTable.Set("\x82\xa0", "1+A*");
        return true;
    }();
    (void)macros;
    CScript script;
    script.State = &state;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string expression = text.substr(0, text.find('\0'));
    script.Evaluate(expression.c_str());

    // As a statement token: the dispatcher hands over tokens of at most 1,023 bytes.
    CopyName(script.Token, expression.c_str());
    script.ExecAssignment();
    return 0;
}

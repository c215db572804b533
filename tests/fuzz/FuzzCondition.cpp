// Random script text after an opening bracket, read as a condition with its block. The read
// position must stay within the text whatever the brackets, braces and comments do.
#include "script/CList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietEnvironment();
    static tagSAVE_DATA state;
    static const bool macros = [] {
        MacroTable.Set("\x88\xa4", "F100");
        MacroTable.Set("\x82\xa0", "A");
        return true;
    }();
    (void)macros;
    IgnoreBranches = size > 0 && (data[0] & 1);

    CScript script;
    const std::string file = "N[" + std::string(reinterpret_cast<const char*>(data), size);
    script.State = &state;
    script.Text.assign(file.begin(), file.end());
    script.Text.resize(file.size() + 16, 0);
    script.Size = static_cast<int32_t>(file.size());
    script.Position = 1;
    script.ExecCondition();
    if (script.Position < 0 || script.Position > script.Size)
        std::abort();
    return 0;
}

// Random bytes as a script, run statement by statement through the dispatcher. Every statement
// must move on or end the run, and the read position must stay within the text.
#include "script/CList.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietEnvironment();
    static tagSAVE_DATA state;
    ResetGlobals();
    MacroTable.Clear();
    CgFlagTable.Clear();
    IgnoreBranches = size > 0 && (data[0] & 1);

    CScript script;
    const std::string file = "N" + std::string(reinterpret_cast<const char*>(data), size);
    script.State = &state;
    script.Text.assign(file.begin(), file.end());
    script.Text.resize(file.size() + 16, 0);
    script.Size = static_cast<int32_t>(file.size());

    // Each statement consumes at least one byte, so the text's size bounds the run; the idle
    // statements at its end stop it once it has reported the end.
    for (size_t steps = 0; steps <= file.size() + 2; ++steps) {
        const int32_t before = script.Position;
        if (!script.Step())
            break;
        if (script.Position < 0 || script.Position > script.Size)
            std::abort();
        if (script.Position == before && !EndOfScriptLatch)
            break; // the end of the script (or a zero byte): nothing more will happen
    }
    return 0;
}

// Random bytes as a script file: loading (with the voice scan), then reading every token and
// line to the end. Nothing may read or write outside the text or the fixed buffers.
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "script/CReadList.h"
#include "script/CScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class QuietDialogs : public platform::DialogBackend {
public:
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest&) override {
        return platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string&, const std::vector<std::string>&) override {}
};

std::string& Folder() {
    static std::string folder = [] {
        char templ[] = "/tmp/orvel-fuzz-XXXXXX";
        std::string f = mkdtemp(templ);
        platform::SetGameFolder(f);
        static QuietDialogs dialogs;
        platform::SetDialogBackend(&dialogs);
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/f.scr";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static tagSAVE_DATA state;
    CScript script;
    ReadList.Clear();
    if (!script.LoadScript("f.scr", &state, 1))
        return 0;
    char token[CScript::kTokenSize];
    char arg[CScript::kArgSize];
    for (int steps = 0; steps < 100000; ++steps) {
        script.ReadLine();
        script.NextToken(steps % 2 ? arg : token,
                         steps % 2 ? CScript::kArgSize : CScript::kTokenSize);
        const size_t len = std::strlen(steps % 2 ? arg : token);
        if (len == 0 && script.SkipNewlines() == 0)
            break;
        script.Position += static_cast<int32_t>(len == 0 ? 1 : len);
        if (script.Position > script.Size + 1)
            std::abort(); // the position must never pass the end of the text
    }
    return 0;
}

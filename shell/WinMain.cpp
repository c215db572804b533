#include "shell/WinMain.h"

#include "data/CMutex.h"
#include "data/GameConfig.h"
#include "script/CList.h"
#include "shell/TMainForm.h"

#include <malloc.h>

int WinMain(const std::vector<std::string>& words, const ProgramBackends& backends) {
    CMutex mutex;
    if (!mutex.Acquire(game::MutexName))
        return 1;
    // Picture buffers (1.9 MB for a screen) come and go with every picture shown. Left to
    // itself the allocator soon keeps freed ones in its heap, and the resident memory of a long
    // session wanders tens of megabytes above what the program holds; mapped on their own, they
    // go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    std::unique_ptr<platform::WindowSystem> system =
        backends.CreateWindowSystem ? backends.CreateWindowSystem() : nullptr;
    if (!system)
        return 1;
    platform::SetWindowSystem(system.get());
    std::unique_ptr<platform::DialogBackend> dialogs =
        backends.CreateDialogs ? backends.CreateDialogs() : nullptr;
    if (dialogs)
        platform::SetDialogBackend(dialogs.get());
    InitScriptTables();

    int result = 0;
    {
        TMainForm form(words);
        TMainForm* const plain = MainForm;
        MainForm = &form;
        // The other forms, after the main window.
        std::unique_ptr<ProgramForms> forms =
            backends.CreateForms ? backends.CreateForms() : nullptr;
        if (form.FormCreate()) {
            form.Window()->Show();
            system->Run();
        } else {
            result = 1;
        }
        form.FormDestroy();
        forms.reset();
        MainForm = plain;
    }

    ExitScriptTables();
    if (dialogs)
        platform::SetDialogBackend(nullptr);
    platform::SetWindowSystem(nullptr);
    mutex.Close();
    return result;
}

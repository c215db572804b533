#include "shell/WinMain.h"

#include "data/CMutex.h"
#include "data/GameConfig.h"
#include "script/CList.h"
#include "shell/TMainForm.h"

int WinMain(const std::vector<std::string>& words, const ProgramBackends& backends) {
    CMutex mutex;
    if (!mutex.Acquire(game::MutexName))
        return 1;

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

// Quiet surroundings for the interpreter fuzzers: reports are swallowed, time is virtual (so
// the idle end of a script and the timed waits do not sleep), and the game folder is an empty
// temporary one.
#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "shell/TMainForm.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Files are still written whole and replaced safely, but a fuzz run does not wait for the disk
// after each one.
extern "C" int fsync(int) {
    return 0;
}

namespace fuzz_support {

class QuietDialogs : public platform::DialogBackend {
public:
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest&) override {
        return platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string&, const std::vector<std::string>&) override {}
};

// Virtual time in which every sleep lasts a minute: a timed wait of any length, up to the
// longest one a script can write, is over after a few thousand frames. A wait for the player
// (a click, a choice, a screen of their own) would last for ever with nobody there, so once a
// unit has used up its budget of time the player closes the window, as they would.
class FastClock : public platform::Clock {
public:
    uint32_t NowMs() override {
        Spend(1);
        return now_;
    }
    void SleepMs(uint32_t ms) override {
        Spend(kReadsPerSleep);
        now_ += ms == 0 ? 0 : 60000;
    }
    platform::LocalTime Now() override { return {2026, 1, 2, 3, 4, 5, 5}; }
    void StartUnit() {
        spent_ = 0;
        MainForm->Terminating = 0;
    }

private:
    static constexpr uint32_t kReadsPerSleep = 50;
    static constexpr uint32_t kBudget = 200000;

    void Spend(uint32_t cost) {
        spent_ += cost;
        if (spent_ > kBudget)
            MainForm->Terminating = 1;
    }

    uint32_t now_ = 0;
    uint32_t spent_ = 0;
};

// Call at the start of every unit, after the globals are reset.
inline void QuietEnvironment() {
    static FastClock clock;
    static const bool once = [] {
        static QuietDialogs dialogs;
        char templ[] = "/tmp/orvel-fuzz-XXXXXX";
        if (const char* folder = mkdtemp(templ))
            platform::SetGameFolder(folder);
        platform::SetDialogBackend(&dialogs);
        platform::SetClock(&clock);
        return true;
    }();
    (void)once;
    clock.StartUnit();
}

// Writes a file at a native path relative to the game folder; folders are made as needed.
inline void WriteGameFile(const std::string& relative, const void* bytes, size_t size) {
    const std::string path = platform::GameFolder() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    platform::ForgetFolderCache();
}

// Reads a fuzz input field by field; past its end every read gives zeros.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return size_ == 0; }
    uint8_t Byte() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    // Up to n bytes (fewer at the end of the input).
    size_t Take(uint8_t* out, size_t n) {
        const size_t k = n < size_ ? n : size_;
        if (k > 0)
            std::memcpy(out, data_, k);
        data_ += k;
        size_ -= k;
        return k;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace fuzz_support

// Shared test fixtures: a temporary game folder, recorded dialogs, a virtual clock.
#pragma once

#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A fresh temporary folder that is the game folder for the fixture's lifetime.
class TempGameFolder {
public:
    TempGameFolder();
    ~TempGameFolder();
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Writes a file at a native path relative to the folder (UTF-8, '/' separators); folders
    // are made as needed.
    void Write(const std::string& relative, const std::string& bytes) const;
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string path_;
};

// Installs recorded dialogs and a virtual clock for the lifetime of the object.
class RecordedEnvironment {
public:
    RecordedEnvironment();
    ~RecordedEnvironment();
    platform::RecordingDialogs dialogs;
    platform::VirtualClock clock;
};

// UTF-8 to CP932 for test texts.
std::string Sj(const std::string& utf8);

// Runs a shell command (for fixture generators such as ImageMagick); its exit status.
int RunCommand(const std::string& command);

// Path of the test data folder in the source tree.
std::string TestDataPath(const std::string& relative);

} // namespace testing_support

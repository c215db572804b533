/*
 * Gives tests a private game folder and substitutes for dialogs and time. The constructors
 * register these with the platform layer and the destructors unregister them, so lifetimes of two
 * objects of one class must not overlap: the first to die takes the registration from the other.
 * The free functions convert text, run shell commands and build paths.
 */
#include "tests/support/TestSupport.h"

#include "platform/GameFolder.h"
#include "platform/Text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

TempGameFolder::TempGameFolder() {
    std::string templ = (fs::temp_directory_path() / "orvel-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    platform::SetGameFolder(path_);
}

TempGameFolder::~TempGameFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(path_, ec);
    platform::SetGameFolder("");
}

void TempGameFolder::Write(const std::string& relative, const std::string& bytes) const {
    fs::path p = fs::path(path_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    platform::ForgetFolderCache();
}

void TempGameFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    Write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string TempGameFolder::Read(const std::string& relative) const {
    // A file that can't be opened reads as an empty string; Exists tells the two cases apart.
    std::ifstream in(fs::path(path_) / relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempGameFolder::Exists(const std::string& relative) const {
    return fs::exists(fs::path(path_) / relative);
}

RecordedEnvironment::RecordedEnvironment() {
    platform::SetDialogBackend(&dialogs);
    platform::SetClock(&clock);
}

RecordedEnvironment::~RecordedEnvironment() {
    platform::SetDialogBackend(nullptr);
    platform::SetClock(nullptr);
}

std::string Sj(const std::string& utf8) {
    auto s = platform::Utf8ToCp932(utf8);
    if (!s)
        throw std::runtime_error("not CP932: " + utf8);
    return *s;
}

int RunCommand(const std::string& command) {
    int r = std::system(command.c_str());
    // An exit status of 3 returns 3; a shell ended by a signal or never started gives -1.
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

std::string TestDataPath(const std::string& relative) {
    return std::string(ORVEL_TEST_DATA_DIR) + "/" + relative;
}

} // namespace testing_support

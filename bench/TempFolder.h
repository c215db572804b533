// A folder of a benchmark's own under /tmp, removed again when the object goes (for a
// function-local static: when the program ends).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder() {
        char templ[] = "/tmp/orvel-bench-XXXXXX";
        if (!mkdtemp(templ)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = templ;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

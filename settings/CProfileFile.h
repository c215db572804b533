// A profile file ("ini" file) in memory: lines "[Section]" open a section, lines "Key=value"
// follow. Section and key names compare without regard to ASCII letter case; the first of
// equal sections and the first of equal keys count. Every line that is not set through this
// class (comments, unknown keys and sections, blank lines) is written back as it was read;
// lines end with CR LF when written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CProfileFile {
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    // Files above this size are not settings files; they are not read.
    static constexpr size_t kMaxFileSize = 1 << 20;

    // Reads the file at the engine path; Missing and Unreadable leave the profile empty.
    LoadResult Load(const char* path);
    // Writes the whole profile by safe replacement; false when it did not reach the disk.
    bool Save(const char* path) const;

    void Parse(std::string_view bytes);
    std::string Bytes() const;

    // The value of a key without the blanks around it and without the quotes that enclose it;
    // nothing when the section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Replaces the first line of the key in the first equal section, or adds the key after the
    // section's last key, or adds the section at the end of the file. A line break in the
    // value ends it there.
    void Set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        std::string name; // the section's or the key's name
        std::string text; // the whole line, without its line break
    };
    static Line Classify(std::string text);
    // Index of the first line of the first equal section, or -1.
    long FindSection(std::string_view section) const;

    std::vector<Line> lines_;
};

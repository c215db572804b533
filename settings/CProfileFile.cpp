/*
 * Keeps a settings text as a list of lines, each with its full text beside a kind and a name that
 * Classify works out from it. Load reads the bytes and hands them to Parse; Get and Set find their
 * place through FindSection; Bytes joins the texts again for Save. Kind and name must agree with
 * the text, so a changed line is put through Classify again. Set changes only the list in memory,
 * and Save has to follow for the change to reach a file.
 */
#include "settings/CProfileFile.h"

#include "data/CFile.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool NameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

} // namespace

// The names are copied out of views into text, so text may be moved into the line only at the end.
CProfileFile::Line CProfileFile::Classify(std::string text) {
    Line line;
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '[') {
        // The name ends at the first ']' that is not the trail byte of a two-byte character.
        size_t end = 1;
        while (end < t.size() && t[end] != ']')
            end += platform::IsCp932Lead(static_cast<unsigned char>(t[end])) ? 2 : 1;
        line.kind = Line::Section;
        // Without a closing bracket the rest of the line is the name: "[Sound" opens the section
        // Sound just as "[ Sound ]" does.
        line.name = std::string(Trim(t.substr(1, end > t.size() ? t.size() - 1 : end - 1)));
    } else if (!t.empty() && t.front() != ';') {
        const size_t eq = t.find('=');
        // The first equals sign splits the line, so "a=b=c" has the key a. With nothing before the
        // sign, as in "=5", the line stays Other and is merely kept.
        if (eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
            line.kind = Line::Key;
            line.name = std::string(Trim(t.substr(0, eq)));
        }
    }
    line.text = std::move(text);
    return line;
}

void CProfileFile::Parse(std::string_view bytes) {
    lines_.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a line break still counts, and a break at the very end adds no empty
        // line after it: "A=1" CR LF "B=2" gives two lines with or without a final break.
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view text = bytes.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        lines_.push_back(Classify(std::string(text)));
        start = next;
    }
}

std::string CProfileFile::Bytes() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += "\r\n";
    }
    return out;
}

CProfileFile::LoadResult CProfileFile::Load(const char* path) {
    lines_.clear();
    CFile f;
    if (!f.Open(path, CFile::ACCESS_READ)) {
        // A failed open is Unreadable when the path resolves to something that exists, otherwise
        // Missing; a null path is Missing.
        const bool exists =
            path && platform::ResolveGamePath(path, platform::PathUse::Existing).has_value();
        return exists ? LoadResult::Unreadable : LoadResult::Missing;
    }
    const uint32_t size = f.GetSize();
    // Tested before the buffer is made, so the size in the file cannot ask for more than
    // kMaxFileSize bytes.
    if (size > kMaxFileSize)
        return LoadResult::Unreadable;
    std::string bytes(size, '\0');
    if (size > 0 && f.Read(bytes.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size))
        return LoadResult::Unreadable;
    Parse(bytes);
    return LoadResult::Loaded;
}

bool CProfileFile::Save(const char* path) const {
    const std::string bytes = Bytes();
    CFile f;
    if (!f.Open(path, CFile::ACCESS_WRITE))
        return false;
    const auto n = static_cast<int32_t>(bytes.size());
    // A short write is discarded before closing. After a full write the answer is that of Close,
    // so a failure there also makes Save return false.
    if (n > 0 && f.Write(bytes.data(), n) != n) {
        f.Discard();
        f.Close();
        return false;
    }
    return f.Close();
}

long CProfileFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && NameEquals(lines_[i].name, section))
            return static_cast<long>(i);
    return -1;
}

std::optional<std::string> CProfileFile::Get(std::string_view section, std::string_view key) const {
    const long s = FindSection(section);
    if (s < 0)
        return std::nullopt;
    // Stops at the next section line, so keys under a later section of the same name are not seen.
    for (size_t i = static_cast<size_t>(s) + 1; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Section)
            break;
        if (line.kind != Line::Key || !NameEquals(line.name, key))
            continue;
        std::string_view value = line.text;
        value = Trim(value.substr(value.find('=') + 1));
        // The size test keeps a lone quote from serving as both ends. Blanks were trimmed before
        // the quotes go, so those inside the quotes stay.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // A line break left in the value would turn one entry into two lines at the next load.
    const size_t cut = value.find_first_of("\r\n");
    if (cut != std::string_view::npos)
        value = value.substr(0, cut);
    std::string text = std::string(key) + "=" + std::string(value);
    const long s = FindSection(section);
    if (s < 0) {
        // A blank line is put before the new section unless the profile is empty or already ends
        // in one.
        if (!lines_.empty() && !Trim(lines_.back().text).empty())
            lines_.push_back(Classify(""));
        lines_.push_back(Classify("[" + std::string(section) + "]"));
        lines_.push_back(Classify(std::move(text)));
        return;
    }
    size_t insertAt = static_cast<size_t>(s) + 1;
    for (size_t i = insertAt; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.kind == Line::Section)
            break;
        if (line.kind != Line::Key)
            continue;
        if (NameEquals(line.name, key)) {
            line = Classify(std::move(text));
            return;
        }
        insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<long>(insertAt), Classify(std::move(text)));
}

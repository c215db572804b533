#include "platform/Text.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// glibc's "CP932" keeps 0x5C as the backslash; "SHIFT_JIS" would turn it into the yen sign and
// break every engine path.
constexpr const char* kCp932 = "CP932";

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; on an invalid or unconvertible sequence calls onBad with the
    // remaining input and the output so far, which decides how many input bytes to skip
    // (0 = stop and fail).
    template <typename OnBad> bool Run(std::string_view in, std::string& out, OnBad onBad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[512];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                size_t skip = onBad(out, left);
                if (skip == 0)
                    return false;
                src += skip;
                left -= skip;
            }
        }
        char* dst = buf;
        size_t room = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        return true;
    }

private:
    iconv_t cd_;
};

size_t Utf8SequenceLength(unsigned char lead, size_t left) {
    size_t n = 1;
    if (lead >= 0xF0)
        n = 4;
    else if (lead >= 0xE0)
        n = 3;
    else if (lead >= 0xC0)
        n = 2;
    return n < left ? n : left;
}

} // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Converter c("UTF-8", kCp932);
    if (!c.Ok())
        return std::string(cp932);
    c.Run(cp932, out, [](std::string& o, size_t) {
        o += "\xEF\xBF\xBD";
        return size_t{1};
    });
    return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Converter c(kCp932, "UTF-8");
    if (!c.Ok() || !c.Run(utf8, out, [](std::string&, size_t) { return size_t{0}; }))
        return std::nullopt;
    return out;
}

std::string Utf8ToCp932Lossy(std::string_view utf8) {
    std::string out;
    Converter c(kCp932, "UTF-8");
    if (!c.Ok())
        return out;
    const char* base = utf8.data();
    const size_t total = utf8.size();
    c.Run(utf8, out, [&](std::string&, size_t left) {
        const auto lead = static_cast<unsigned char>(base[total - left]);
        return Utf8SequenceLength(lead, left);
    });
    return out;
}

} // namespace platform

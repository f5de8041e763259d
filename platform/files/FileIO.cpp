/*
 * Reads and writes whole files through the standard streams; paths go through PathFromUtf8, so
 * their bytes are taken as UTF-8 and not in the system's narrow encoding.
 */
#include "platform/files/FileIO.h"

#include <cerrno>
#include <fstream>
#include <system_error>

std::filesystem::path PathFromUtf8(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

bool IsExistingFile(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    auto status = std::filesystem::status(PathFromUtf8(path), ec);
    return !ec && std::filesystem::is_regular_file(status);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    if (!IsExistingFile(path)) return std::nullopt;
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    // The last piece is usually short and fails the stream, so gcount decides whether its bytes
    // count: 10000 bytes arrive as 8192, then 1808.
    char buf[8192];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string& errorText) {
    const auto p = PathFromUtf8(path);
    // Cleared so that an old error is not reported as this one's; if none is set, the fixed text
    // serves.
    errno = 0;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) {
        int err = errno;
        errorText = err ? std::generic_category().message(err) : "cannot create the file";
        return false;
    }
    errno = 0;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show only here; the test must follow it.
    out.close();
    if (out.fail()) {
        int err = errno;
        errorText = err ? std::generic_category().message(err) : "cannot write the file";
        std::error_code ec;
        std::filesystem::remove(p, ec);
        return false;
    }
    return true;
}

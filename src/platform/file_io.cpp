#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velkor {

namespace {

constexpr size_t kReadChunkBytes = 1 << 16;

struct FileCloser {
    std::FILE* file;
    ~FileCloser() { std::fclose(file); }
};

} // namespace

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wide_mode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::string system_error_text(int error_number) {
    return std::error_code(error_number, std::generic_category()).message();
}

Error system_error(int error_number) {
    return system_failure(system_error_text(error_number));
}

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path) {
    using FileResult = Result<std::vector<uint8_t>>;
    errno = 0;
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr) return FileResult::failure(system_error(errno != 0 ? errno : EIO));
    const FileCloser closer{file};
    std::vector<uint8_t> bytes;
    int read_error = 0;
    // Reading in chunks until the end needs no size query, which can be wrong for
    // special files; a file too large for memory must not end the program.
    try {
        size_t filled = 0;
        for (;;) {
            bytes.resize(filled + kReadChunkBytes);
            const size_t count = std::fread(bytes.data() + filled, 1, kReadChunkBytes, file);
            filled += count;
            if (count < kReadChunkBytes) {
                if (std::ferror(file)) read_error = errno != 0 ? errno : EIO;
                break;
            }
        }
        bytes.resize(filled);
    } catch (const std::bad_alloc&) {
        return FileResult::failure(system_error(ENOMEM));
    } catch (const std::length_error&) {
        return FileResult::failure(system_error(ENOMEM));
    }
    if (read_error != 0) return FileResult::failure(system_error(read_error));
    return FileResult::success(std::move(bytes));
}

} // namespace velkor

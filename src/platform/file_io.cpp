// Whole files read in chunks and written in one go, errors as the system's own text.
#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velkor {

namespace {

// Wraps C stdio so that failures come back as values built from errno. Callers clear errno before
// an operation and convert it right after a failure, since a successful call may leave an old
// value behind and a failing one may set none. Reading grows a buffer chunk by chunk, while
// writing passes through one routine that also closes the file.
constexpr size_t kReadChunkBytes = 1 << 16;

// Closes the file on every way out of the reading function, exceptions included. The close result
// is ignored, as nothing was written that could be lost.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() { std::fclose(file); }
};

// Meaningful only if errno was cleared before the failing call; otherwise an older error could be
// reported in place of EIO.
int last_error_or_io() {
    return errno != 0 ? errno : EIO;
}

// Pushes the file's data out of the operating system's cache; 0 on success.
int flush_to_disk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file));
#else
    return fsync(fileno(file));
#endif
}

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

Error last_system_error() {
    return system_error(last_error_or_io());
}

ErrorText seek_file(std::FILE* file, uint64_t offset) {
    errno = 0;
#ifdef _WIN32
    const int status = _fseeki64(file, static_cast<long long>(offset), SEEK_SET);
#else
    const int status = fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (status != 0) return last_system_error();
    return std::nullopt;
}

Result<uint64_t> file_length(std::FILE* file) {
    errno = 0;
#ifdef _WIN32
    const bool at_end = _fseeki64(file, 0, SEEK_END) == 0;
    const long long length = at_end ? _ftelli64(file) : -1;
#else
    const bool at_end = fseeko(file, 0, SEEK_END) == 0;
    // The position after seeking to the end is the length, so a caller that wants to read
    // afterwards must seek back first.
    const off_t length = at_end ? ftello(file) : -1;
#endif
    if (length < 0) return Result<uint64_t>::failure(last_system_error());
    return Result<uint64_t>::success(static_cast<uint64_t>(length));
}

Result<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& path) {
    using FileResult = Result<std::vector<uint8_t>>;
    errno = 0;
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr) return FileResult::failure(last_system_error());
    const FileCloser closer{file};
    std::vector<uint8_t> bytes;
    int read_error = 0;
    // Reading in chunks until the end needs no size query, which can be wrong for
    // special files; a file too large for memory must not end the program.
    try {
        size_t filled = 0;
        for (;;) {
            // Room for a full chunk is added before each read. A file of 70000 bytes fills 65536,
            // then 4464; the short count ends the loop and the final resize trims the unused tail.
            bytes.resize(filled + kReadChunkBytes);
            const size_t count = std::fread(bytes.data() + filled, 1, kReadChunkBytes, file);
            filled += count;
            if (count < kReadChunkBytes) {
                // A short count means either end of file or an error, and only ferror tells them
                // apart. The number is saved at once because later calls may change errno.
                if (std::ferror(file)) read_error = last_error_or_io();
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

// Takes over the file: it is closed on success and on failure alike, so the caller must not use it
// afterwards.
ErrorText write_and_close(std::FILE* file, std::string_view bytes, Durability durability) {
    int error = 0;
    errno = 0;
    // The order matters: fflush hands stdio's buffer to the operating system, and only then can
    // the disk flush cover all the data. The first failure skips the remaining steps.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fflush(file) != 0 || (durability == Durability::OnDisk && flush_to_disk(file) != 0))
        error = last_error_or_io();
    errno = 0;
    // Closing can fail too, but an earlier error is kept because it is nearer the cause.
    if (std::fclose(file) != 0 && error == 0) error = last_error_or_io();
    if (error == 0) return std::nullopt;
    return system_error(error);
}

ErrorText write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    errno = 0;
    std::FILE* file = open_file(path, "wb");
    if (file == nullptr) return last_system_error();
    return write_and_close(file, bytes, Durability::Cached);
}

} // namespace velkor

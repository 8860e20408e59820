// A temporary file flushed to the disk, then renamed over the old one.
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace velkor {

namespace {

// Makes the rename itself durable; best effort, since not every file system allows it.
void flush_folder(const std::filesystem::path& folder) {
#ifndef _WIN32
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return;
    (void)fsync(descriptor);
    close(descriptor);
#else
    (void)folder;
#endif
}

// Removes its own partial file on failure, but nothing it did not create.
ErrorText write_and_flush(const std::filesystem::path& path, std::string_view bytes) {
    errno = 0;
    std::FILE* file = open_file(path, "wb");
    if (file == nullptr) return last_system_error();
    const ErrorText error = write_and_close(file, bytes, Durability::OnDisk);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return error;
}

} // namespace

std::filesystem::path follow_links(const std::filesystem::path& path) {
    constexpr int kMaxLinks = 40; // as the system's own limit, so a loop of links ends
    std::filesystem::path current = path;
    std::error_code error;
    for (int hop = 0; hop < kMaxLinks && std::filesystem::is_symlink(current, error); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current;
}

ErrorText replace_file_contents(const std::filesystem::path& link_or_file, std::string_view bytes) {
    // Renaming over a link would replace the link; the file it points to is the one to replace.
    const std::filesystem::path path = follow_links(link_or_file);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    if (ErrorText error = write_and_flush(temporary, bytes)) return error;
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return system_failure(renamed.message());
    }
    flush_folder(path.parent_path());
    return std::nullopt;
}

} // namespace velkor

/*
 * Replaces a file by way of a temporary and reads a file whole into a string. The write keeps a
 * fixed order: fill the temporary, fsync it, rename it over the target, sync the directory. A
 * failure before the rename leaves the target untouched. Writing reports failure by exception,
 * reading by an empty optional.
 */
#include "engine/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/exception.h"

namespace engine {

void WriteFileAtomically(const std::string& file, std::string_view text) {
    // Being in the same directory keeps both names on one file system, which rename() needs.
    const std::string temp = file + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw IOException("cannot write " + temp + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted call wrote nothing, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Copied first, since close and unlink may change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            throw IOException("cannot write " + temp + ": " + why);
        }
        // write() may take fewer bytes than asked; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw IOException("cannot write " + temp + ": " + std::strerror(errno));
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        throw IOException("cannot replace " + file + ": " + why);
    }
    // Make the rename itself durable.
    const std::string dir = std::filesystem::path(file).parent_path().string();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace engine

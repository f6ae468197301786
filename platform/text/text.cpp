// CP932 conversion through glibc's iconv, and path resolution with case-insensitive fallback.
#include "platform/text/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Length in bytes of the UTF-8 sequence that starts with `c` (1 for stray bytes).
int Utf8Length(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Converts with iconv; each input character that cannot be converted becomes '?'.
bool Convert(const char* from, const char* to, bool fromCp932, const char* in, int inLength, char* out, int outSize) {
    if (!out || outSize <= 0) return false;
    out[0] = 0;
    if (!in) return true;
    if (inLength < 0) inLength = (int)std::strlen(in);
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return false;
    bool whole = true;
    char* src = const_cast<char*>(in);
    size_t srcLeft = (size_t)inLength;
    char* dst = out;
    size_t dstLeft = (size_t)outSize - 1;
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != (size_t)-1) break;
        if (errno == E2BIG) { whole = false; break; }
        // Bad or truncated input: substitute and skip one character.
        whole = false;
        if (dstLeft < 1) break;
        *dst++ = '?';
        --dstLeft;
        size_t skip = 1;
        if (fromCp932) {
            unsigned char c = (unsigned char)*src;
            bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
            if (lead && srcLeft >= 2) skip = 2;
        } else {
            skip = (size_t)Utf8Length((unsigned char)*src);
            if (skip > srcLeft) skip = srcLeft;
        }
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    *dst = 0;
    iconv_close(cd);
    return whole;
}

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

bool Text_Cp932ToUtf8(const char* in, int inLength, char* out, int outSize) {
    return Convert("CP932", "UTF-8", true, in, inLength, out, outSize);
}

bool Text_Utf8ToCp932(const char* in, int inLength, char* out, int outSize) {
    return Convert("UTF-8", "CP932", false, in, inLength, out, outSize);
}

bool Text_CopyUtf8(char* field, int size, const char* text) {
    if (!field || size <= 0) return false;
    if (!text) text = "";
    int n = (int)std::strlen(text);
    if (n < size) { std::memcpy(field, text, (size_t)n + 1); return true; }
    int cut = size - 1;
    while (cut > 0 && (((unsigned char)text[cut]) & 0xC0) == 0x80) --cut;
    std::memcpy(field, text, (size_t)cut);
    field[cut] = 0;
    return false;
}

void Text_PathResolve(const char* path, char* out, int outSize) {
    if (!out || outSize <= 0) return;
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty() || Exists(p)) { Text_CopyUtf8(out, outSize, p.c_str()); return; }
    // Walk the components, matching each one without regard to case where the exact one is missing.
    std::string done = p[0] == '/' ? "/" : "";
    size_t pos = p[0] == '/' ? 1 : 0;
    bool ok = true;
    while (pos <= p.size() && ok) {
        size_t next = p.find('/', pos);
        std::string part = p.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (!part.empty()) {
            std::string candidate = done + part;
            if (!Exists(candidate)) {
                DIR* d = opendir(done.empty() ? "." : done.c_str());
                bool found = false;
                if (d) {
                    while (dirent* e = readdir(d)) {
                        if (strcasecmp(e->d_name, part.c_str()) == 0) { candidate = done + e->d_name; found = true; break; }
                    }
                    closedir(d);
                }
                // A missing last name is a file about to be made: keep it under the resolved folder.
                if (!found && next != std::string::npos) ok = false;
            }
            done = candidate;
            if (next != std::string::npos) done += "/";
        }
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    Text_CopyUtf8(out, outSize, ok ? done.c_str() : p.c_str());
}

FILE* Text_FileOpen(const char* path, const char* mode) {
    char resolved[4096];
    Text_PathResolve(path, resolved, sizeof resolved);
    return std::fopen(resolved, mode);
}

bool Text_FolderChange(const char* folder) {
    char resolved[4096];
    Text_PathResolve(folder, resolved, sizeof resolved);
    return ::chdir(resolved) == 0;
}

void Text_FolderCurrentGet(char* out, int outSize) {
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) buf[0] = 0;
    Text_CopyUtf8(out, outSize, buf);
}

bool Text_FileReadAll(const char* path, std::vector<uint8_t>* out, size_t maxBytes) {
    if (!out) return false;
    out->clear();
    if (!path || !*path) return false;
    FILE* f = Text_FileOpen(path, "rb");
    if (!f) return false;
    // Only a regular file has a size to trust: a folder or a device named by a content file is refused.
    struct stat st {};
    bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              (uint64_t)st.st_size <= (uint64_t)maxBytes;
    if (ok) {
        out->resize((size_t)st.st_size);
        ok = st.st_size == 0 || std::fread(out->data(), 1, (size_t)st.st_size, f) == (size_t)st.st_size;
    }
    std::fclose(f);
    if (!ok) out->clear();
    return ok;
}

namespace {
// Flushes a folder's entries (a rename in it) to the disk.
void FolderSync(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool Text_FileWriteAtomic(const char* path, const void* data, size_t size) {
    if (!path || !*path) return false;
    char resolved[4096];
    Text_PathResolve(path, resolved, sizeof resolved);
    // A save over a symbolic link writes its target, so the link stays a link.
    std::string target = resolved;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat ls {};
        if (::lstat(target.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) break;
        char link[4096];
        ssize_t n = ::readlink(target.c_str(), link, sizeof link - 1);
        if (n <= 0) return false;
        link[n] = 0;
        size_t slash = target.rfind('/');
        target = link[0] == '/' || slash == std::string::npos ? std::string(link) : target.substr(0, slash + 1) + link;
    }
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash);
    // The file keeps the permissions it had; a new one gets the usual ones (0666 less the umask).
    struct stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;
    std::string temp = target + ".tmpXXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    temp = name.data();
    mode_t mode = existed ? (old.st_mode & 07777) : 0;
    if (!existed) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    const uint8_t* p = (const uint8_t*)data;
    for (size_t done = 0; ok && done < size;) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += (size_t)n;
    }
    // On the disk before the rename, so a power cut leaves the old file or the whole new one.
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    FolderSync(folder);
    return true;
}

// Files by device path, mapped into the game directory (see device/files.h).
#include "device/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "device/core/backend.h"
#include "device/core/utf16.h"

// The opaque handle callers hold. FileOpenW allocates it and it owns the stream; FileClose must be
// called once to free both.
struct DeviceFile {
  FILE* stream;
};

namespace {

std::mutex gDirLock;
std::string gGameDir;
int32_t gGameDirWritable = 1;

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  // readlink does not terminate the text, so one byte is kept back for the zero written below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string path(buf);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string GameDir() {
  std::lock_guard<std::mutex> lock(gDirLock);
  if (gGameDir.empty()) gGameDir = ExecutableFolder();
  return gGameDir;
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return a[i] == 0 && i == b.size();
}

// The entry of `folder` whose name equals `name` without regard to ASCII case, or "" when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (dirent* e = readdir(dir)) {
    if (EqualIgnoringAsciiCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Splits a device path into its folder and file names, resolving "." and "..".
bool SplitDevicePath(LPCWSTR name, std::vector<std::string>& parts) {
  if (name == nullptr) return false;
  std::string utf8;
  if (!Utf16ToUtf8(name, utf8)) return false;
  parts.clear();
  size_t start = 0;
  // Runs one step past the end so that the last part, which no separator follows, is handled like
  // the others.
  for (size_t i = 0; i <= utf8.size(); ++i) {
    if (i == utf8.size() || utf8[i] == '\\' || utf8[i] == '/') {
      std::string part = utf8.substr(start, i - start);
      start = i + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // A ".." with nothing left to remove is dropped, so it cannot climb above the game
        // directory: "\a\..\..\b" gives just "b".
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
  }
  return true;
}

// The real path of the first `count` parts, each level matched exactly or else without regard to case.
std::string MapParts(const std::vector<std::string>& parts, size_t count) {
  std::string out = GameDir();
  bool searching = true;
  for (size_t i = 0; i < count; ++i) {
    const std::string& part = parts[i];
    std::string exact = out + "/" + part;
    if (searching && !Exists(exact)) {
      std::string other = FindIgnoringCase(out, part);
      if (!other.empty()) {
        out += "/" + other;
        continue;
      }
      searching = false;
    }
    out = exact;
  }
  return out;
}

bool MapPath(LPCWSTR name, std::string& out) {
  std::vector<std::string> parts;
  if (!SplitDevicePath(name, parts)) return false;
  out = MapParts(parts, parts.size());
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Notes a file call in the device's call log and asks whether a test made this flush fail.
bool RecordFileCall(const char* name, bool flush, bool folder) {
  std::lock_guard<std::mutex> lock(gDeviceLock);
  CurrentBackend().RecordLocked(name, nullptr, 0, 0);
  return flush && CurrentBackend().FlushFailsLocked(folder);
}

// The first link on the way to the file `path` (mapped from `parts`): the file's own entry or one of its
// folders below the game directory. "" when there is none.
std::string LinkOnTheWay(const std::vector<std::string>& parts, const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return path;
  for (size_t count = 1; count < parts.size(); ++count) {
    const std::string folder = MapParts(parts, count);
    if (lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return folder;
  }
  return "";
}

// A link refused for writing is said once per name: a crash log refused at every fault says it once.
void SayLinkRefused(const std::string& path, const std::string& link) {
  static std::mutex said;
  static std::set<std::string> names;
  std::lock_guard<std::mutex> lock(said);
  if (!names.insert(path).second) return;
  if (link == path) {
    fprintf(stderr, "The file %s is a link, which is not followed; nothing is written there.\n", path.c_str());
  } else {
    fprintf(stderr, "The file %s is reached through the link %s, which is not followed; nothing is written there.\n",
            path.c_str(), link.c_str());
  }
}

// Flushes the folder that holds `path` after an entry of it changed; false when the system could not.
bool FlushFolderOf(const std::string& path) {
  if (RecordFileCall("FolderFlush", true, true)) return false;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A file system that cannot flush a folder (EINVAL) orders its entries itself.
  bool flushed = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return flushed;
}

// Opens `path` for writing with each folder below the game directory opened in turn without following a
// link (O_NOFOLLOW at every step), so that a folder replaced by a link after LinkOnTheWay looked cannot lead
// the open elsewhere. A path outside the game directory is opened as it is (O_NOFOLLOW for its own entry).
int OpenWithoutLinks(const std::string& path, int flags) {
  const std::string root = GameDir();
  if (path.size() <= root.size() + 1 || path.compare(0, root.size() + 1, root + "/") != 0) {
    return open(path.c_str(), flags, 0644);
  }
  int folder = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t start = root.size() + 1;
  for (size_t slash = path.find('/', start); folder >= 0 && slash != std::string::npos;
       slash = path.find('/', start)) {
    const int next =
        openat(folder, path.substr(start, slash - start).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(folder);
    folder = next;
    start = slash + 1;
  }
  if (folder < 0) return -1;
  const int fd = openat(folder, path.c_str() + start, flags, 0644);
  const int error = errno;
  close(folder);
  errno = error;
  return fd;
}

}  // namespace

DeviceFile* FileOpenW(LPCWSTR name, const char* mode) {
  if (mode == nullptr) return nullptr;
  int flags = 0;
  char kind = mode[0];
  bool plus = false;
  bool exclusive = false;
  for (const char* m = mode + 1; *m != 0; ++m) {
    if (*m == '+') {
      plus = true;
    } else if (*m == 'x' && kind == 'w') {
      exclusive = true;
    } else if (*m != 'b' && *m != 't') {
      return nullptr;
    }
  }
  const char* streamMode = nullptr;
  switch (kind) {
    case 'r':
      flags = plus ? O_RDWR : O_RDONLY;
      streamMode = plus ? "r+" : "r";
      break;
    case 'w':
      // O_EXCL also refuses a link in the name's place, without following it.
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
      streamMode = plus ? "w+" : "w";
      break;
    case 'a':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      streamMode = plus ? "a+" : "a";
      break;
    default:
      return nullptr;
  }
  std::vector<std::string> parts;
  if (!SplitDevicePath(name, parts)) return nullptr;
  const std::string path = MapParts(parts, parts.size());
  // An open that may write or create never goes through a link (lstat for the file and its folders first, to
  // say which link; then O_NOFOLLOW at every folder and at the file's own entry): whoever may put files in the
  // game directory cannot make the game write over a file elsewhere.
  const bool writes = kind != 'r' || plus;
  if (writes) {
    flags |= O_NOFOLLOW;
    const std::string link = LinkOnTheWay(parts, path);
    if (!link.empty()) {
      SayLinkRefused(path, link);
      return nullptr;
    }
  }
  // Refuse anything but a regular file before opening, so that no folder, pipe or device is touched; the
  // check after opening covers a file replaced in between.
  struct stat st;
  if ((writes ? lstat(path.c_str(), &st) : stat(path.c_str(), &st)) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  int fd = writes ? OpenWithoutLinks(path, flags | O_CLOEXEC | O_NONBLOCK)
                  : open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0 && writes && errno == ELOOP) SayLinkRefused(path, path);  // a link put there in between
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* stream = fdopen(fd, streamMode);
  if (stream == nullptr) {
    close(fd);
    return nullptr;
  }
  return new DeviceFile{stream};
}

// With an item size of 1, fread's result is a byte count; a short one means the end of the file or
// an error, which are not told apart.
uint32_t FileRead(DeviceFile* file, void* buffer, uint32_t count) {
  if (file == nullptr || buffer == nullptr || count == 0) return 0;
  return static_cast<uint32_t>(fread(buffer, 1, count, file->stream));
}

uint32_t FileWrite(DeviceFile* file, const void* data, uint32_t count) {
  if (file == nullptr || data == nullptr || count == 0) return 0;
  return static_cast<uint32_t>(fwrite(data, 1, count, file->stream));
}

int32_t FileSeek(DeviceFile* file, int32_t offset, int origin) {
  if (file == nullptr) return -1;
  int whence;
  switch (origin) {
    case FILE_SEEK_SET: whence = SEEK_SET; break;
    case FILE_SEEK_CUR: whence = SEEK_CUR; break;
    case FILE_SEEK_END: whence = SEEK_END; break;
    default: return -1;
  }
  return fseeko(file->stream, offset, whence) == 0 ? 0 : -1;
}

int32_t FileTell(DeviceFile* file) {
  if (file == nullptr) return -1;
  off_t pos = ftello(file->stream);
  if (pos < 0 || pos > INT32_MAX) return -1;
  return static_cast<int32_t>(pos);
}

int32_t FileFlush(DeviceFile* file) {
  if (file == nullptr) return -1;
  if (fflush(file->stream) != 0) return -1;
  if (RecordFileCall("FileFlush", true, false)) return -1;
  // The data and the length (fdatasync): the rest of the file's facts are not needed to read it back.
  return fdatasync(fileno(file->stream)) == 0 ? 0 : -1;
}

int32_t FileClose(DeviceFile* file) {
  if (file == nullptr) return -1;
  // fclose writes out buffered data, so a failed write may show up only here; the handle is freed
  // either way and must not be used again.
  int r = fclose(file->stream);
  delete file;
  return r == 0 ? 0 : -1;
}

int32_t FileExistsW(LPCWSTR name) {
  std::string path;
  return MapPath(name, path) && Exists(path) ? 1 : 0;
}

int32_t FileDelete(LPCWSTR name) {
  std::string path;
  if (!MapPath(name, path) || !IsRegularFile(path)) return -1;
  return unlink(path.c_str()) == 0 ? 0 : -1;
}

int32_t FileDeleteExact(LPCWSTR name) {
  std::vector<std::string> parts;
  if (!SplitDevicePath(name, parts) || parts.empty()) return -1;
  const std::string path = MapParts(parts, parts.size() - 1) + "/" + parts.back();
  // lstat: a link is not a regular file here, whatever it leads to; unlink never follows one either.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return unlink(path.c_str()) == 0 ? 0 : -1;
}

int32_t FileRename(LPCWSTR from, LPCWSTR to) {
  std::string a, b;
  if (!MapPath(from, a) || !MapPath(to, b) || !IsRegularFile(a)) return -1;
  struct stat st;
  if (stat(b.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return -1;
  RecordFileCall("FileRename", false, false);
  if (rename(a.c_str(), b.c_str()) != 0) return -1;
  return FlushFolderOf(b) ? 0 : -1;
}

int32_t DeviceSetGameDirectory(const char* path) {
  if (path == nullptr) return -1;
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  std::string dir(path);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::lock_guard<std::mutex> lock(gDirLock);
  gGameDir = dir;
  gGameDirWritable = 1;
  return 0;
}

int32_t DeviceGameDirectoryWritable() {
  std::lock_guard<std::mutex> lock(gDirLock);
  return gGameDirWritable;
}

void DeviceSetGameDirectoryWritable(int32_t writable) {
  std::lock_guard<std::mutex> lock(gDirLock);
  gGameDirWritable = writable != 0;
}

// The pointer stays valid until the same thread calls this again; each thread has its own copy, so
// a change of directory elsewhere cannot pull it away.
const char* DeviceGameDirectory() {
  static thread_local std::string copy;
  copy = GameDir();
  return copy.c_str();
}

// outSize must leave room for the closing zero: /g/a takes 5 bytes. On failure out is left
// untouched.
bool DeviceMapPath(LPCWSTR name, char* out, size_t outSize) {
  std::string path;
  if (!MapPath(name, path) || out == nullptr || path.size() + 1 > outSize) return false;
  memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// Files by 16-bit names, inside the game directory.
//
// Every name the engine passes is a device path: '\' and '/' both separate folders, a name that starts with one
// of them is relative to the root, and the root is the game directory (never the real file-system root); a name
// without a leading separator is relative to the game directory too. "." and ".." are resolved by name, and ".."
// at the root stays at the root, so no name reaches outside the game directory. Like the handheld's file system,
// names match without regard to ASCII case: when no file of the exact name exists, each folder level is searched
// case-insensitively. Only regular files open (a folder, a device or a socket does not).
//
// The game directory is the executable's folder by default; the program's command line (--game-dir) or a test
// (DeviceSetGameDirectory) may name another. Both backends use the real files below it.
#pragma once

#include "device/win_types.h"

// An open file; owned by the caller until FileClose.
struct DeviceFile;

constexpr int FILE_SEEK_SET = 0;
constexpr int FILE_SEEK_CUR = 1;
constexpr int FILE_SEEK_END = 2;

// Opens a file. The mode is that of the C library: "r" read, "w" create or truncate for writing, "a" append
// (created when missing), each optionally with "+" (read and write) and with "b" or "t" (both binary: text is
// written as it is, with no line-end translation). "w" may also carry "x" (as in "wbx"): the file is created new,
// and the open fails when any entry of that name exists already, a link included (whether or not it leads
// anywhere), so that no link is ever followed. An open that may write or create ("w", "a", "r+") never goes
// through a link: a link in the file's place, or in place of a folder on its way below the game directory,
// fails the open (said once per name on stderr), and nothing is made or written where it leads. Reading
// follows links. Returns null on failure (missing file, not a regular file, a link refused, bad name or mode).
DeviceFile* FileOpenW(LPCWSTR name, const char* mode);

// Reads up to count bytes; returns the number read (0 at the end or on error).
uint32_t FileRead(DeviceFile* file, void* buffer, uint32_t count);

// Writes count bytes; returns the number written.
uint32_t FileWrite(DeviceFile* file, const void* data, uint32_t count);

// Moves the position (FILE_SEEK_SET, FILE_SEEK_CUR, FILE_SEEK_END); returns 0 on success, -1 on failure (a
// position before the start, a bad origin, a null file).
int32_t FileSeek(DeviceFile* file, int32_t offset, int origin);

// The position in bytes from the start, -1 on failure or beyond 2^31 - 1.
int32_t FileTell(DeviceFile* file);

// Writes out buffered data and has the system put the file's data on the disk (as the handheld's
// FlushFileBuffers), so that it survives a power cut from here on. Returns 0 on success, -1 when the data could
// not be written or flushed (the file stays open). A null file gives -1.
int32_t FileFlush(DeviceFile* file);

// Writes out buffered data and closes; returns 0 on success, -1 when the data could not be written. A null file
// gives -1.
int32_t FileClose(DeviceFile* file);

// 1 when the game directory holds an entry of that name (a file, a folder, a link even when it leads nowhere,
// anything else), 0 otherwise.
int32_t FileExistsW(LPCWSTR name);

// Removes a regular file; returns 0 on success, -1 otherwise.
int32_t FileDelete(LPCWSTR name);

// Removes a regular file that has exactly this last name, case included (its folders are found as above): never
// a link (nor what it leads to), never a file whose name only matches without regard to case. For files a program
// made itself, such as the temporary file an interrupted save left. Returns 0 on success, -1 otherwise.
int32_t FileDeleteExact(LPCWSTR name);

// Renames a regular file, replacing the target when it exists, in one step (a reader sees either the old or the
// new target, never none): a save file is written under a temporary name, flushed (FileFlush) and then renamed
// over the old one. The folder that holds the target is flushed after the rename, so that the new name survives
// a power cut too. Returns 0 on success, -1 otherwise (a folder flush that failed included: the rename is done
// then, but it may not outlast a power cut).
int32_t FileRename(LPCWSTR from, LPCWSTR to);

// Names the game directory (a real directory, UTF-8). Returns 0 when it exists, -1 otherwise (unchanged then).
int32_t DeviceSetGameDirectory(const char* path);

// The game directory as a real path, UTF-8, without a trailing '/'.
const char* DeviceGameDirectory();

// Whether the game directory was found to take no files: the program's start checks it once and says so on
// stderr, with the reason and that nothing will be saved. 0 then; 1 otherwise (before any check, and after
// DeviceSetGameDirectory names another). The game's own line about a save that fails is left out when the
// start has said it already.
int32_t DeviceGameDirectoryWritable();
void DeviceSetGameDirectoryWritable(int32_t writable);

// Maps a device path to the real path it names (as the rules above; the file need not exist). Returns false
// when the name cannot be a device path (null, not valid UTF-16, an embedded character 0 is never part of it).
// For tests and tools.
bool DeviceMapPath(LPCWSTR name, char* out, size_t outSize);

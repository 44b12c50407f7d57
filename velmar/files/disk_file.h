// The few file operations the disk source needs, on 16-bit names, over the device's file service.
#pragma once

#include <cstdint>

struct DiskFile;

// Null when the file cannot be opened.
DiskFile* DiskFileOpenRead(const char16_t* path);
// Creates a new file for writing; null when anything (a link included, never followed) has the name.
DiskFile* DiskFileCreateNew(const char16_t* path);
// True when anything has the name: a file, a folder, a link even when it leads nowhere.
bool DiskFileExists(const char16_t* path);
// The file's length; false when it cannot be taken (or does not fit 32 bits).
bool DiskFileSize(DiskFile* file, uint32_t* size);
// Moves the read position to offset bytes from the start.
bool DiskFileSeek(DiskFile* file, uint32_t offset);
uint32_t DiskFileRead(DiskFile* file, void* buffer, uint32_t count);
uint32_t DiskFileWrite(DiskFile* file, const void* buffer, uint32_t count);
// Puts the written data on the disk (it survives a power cut from here on); false when it could not.
bool DiskFileFlush(DiskFile* file);
// False when buffered data could not be written out.
bool DiskFileClose(DiskFile* file);
// Replaces `to` with `from` in one step, and puts the new name on the disk; false when either failed.
bool DiskFileRename(const char16_t* from, const char16_t* to);
bool DiskFileRemove(const char16_t* path);
// Removes only a regular file of exactly this name (case included), never a link or what it leads to.
bool DiskFileRemoveExact(const char16_t* path);

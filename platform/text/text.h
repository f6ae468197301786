// Text and paths: CP932 (Shift-JIS as stored in content files) <-> UTF-8, and file paths written with
// backslashes or in another letter case than the file system has them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

// Converts into a buffer of `outSize` bytes (always terminated). Bad input bytes become '?', the
// conversion goes on, and the function returns false. Output that does not fit is cut at a character
// boundary (returns false too).
bool Text_Cp932ToUtf8(const char* in, int inLength, char* out, int outSize);
bool Text_Utf8ToCp932(const char* in, int inLength, char* out, int outSize);

// Copies UTF-8 text into a fixed field of `size` bytes, cutting at a character boundary; true when whole.
bool Text_CopyUtf8(char* field, int size, const char* text);

// Resolves a path as content files write it: '\' becomes '/', and where the exact name does not exist
// each component is matched without regard to letter case. The result goes to `out` (always terminated);
// when nothing matches, the path with '/' separators is returned as it is.
void Text_PathResolve(const char* path, char* out, int outSize);

// Opens a file through Text_PathResolve.
FILE* Text_FileOpen(const char* path, const char* mode);
bool  Text_FolderChange(const char* folder);
// Reads a whole file (through Text_PathResolve); false, with `out` empty, when it cannot be opened or read,
// is no regular file (a folder, a device) or is larger than `maxBytes`.
bool  Text_FileReadAll(const char* path, std::vector<uint8_t>* out, size_t maxBytes = (size_t)-1);
// Writes a file through a temporary file beside it, renamed over the target only when every write
// succeeded, so a failed save leaves an older file as it was. The data is on the disk before the rename
// and the folder's entry after it; a symbolic link is saved through to its target; an existing file
// keeps its permissions.
bool  Text_FileWriteAtomic(const char* path, const void* data, size_t size);
// The current folder, '/'-separated, without a trailing separator.
void  Text_FolderCurrentGet(char* out, int outSize);

// The library's path and file helpers: extension and folder parts of names written with '\' or '/',
// the current folder, file tests, sizes and line counts, the desktop folder, the system shell's open,
// free memory, and heap copies of texts. Each text result lives in a 256-byte buffer of the function's
// own (one per thread, so the loader thread cannot overwrite the main thread's) that the next call of
// the same function overwrites; a longer result is cut at a character boundary and logged.
#pragma once

bool FileExists(const char* path);                  // a regular file that opens for reading
const char* FileExtensionGet(const char* name);     // after the last '.' of the name; "" for none or ".name"
const char* FileExtensionRemove(const char* name);  // the name without its last extension
const char* PathFolderGet(const char* path);        // up to the last separator; "" for none
bool FolderChange(const char* folder);
int FreeMemoryGet();                                // available physical memory in bytes (at most INT_MAX)
void ShellOpen(const char* target);                 // the desktop's default program for a file or address
bool FileDelete(const char* path);
int FileSizeGet(const char* path);                  // -1 when there is no such file
int FileLineCount(const char* path);                // -1 when it cannot be opened
bool DesktopFolderGet(char* path);                  // path: 256 bytes
void FolderDeleteShortExt(const char* folder);      // files whose extension has one to three characters
char* TextDuplicate(const char* text);              // new[] copy (null for null); free with delete[]
bool TextReplace(char** pointer, const char* text); // frees the old copy and keeps a new one

// Tests: the program ShellOpen starts (null: "xdg-open").
void ShellOpen_ProgramSet(const char* program);

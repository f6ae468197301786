// The settings file "ZQ_Studio.dat" (window layout, views, tool windows, options) and the options dialog.
// Leans on lib/core/binary_io.h for checked reads and the temporary-file save.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "studio/shell/studio.h"

inline constexpr int kSettingsVersion = 2012090;

extern char ProgramSourceFolder[256];
extern char ProgramSourceFile[256];

void Settings_Defaults();
// Reads the file of the program folder; a missing or bad file leaves the defaults. Returns 1 when the
// file was read and accepted.
int Settings_Load();
// Writes the file through a temporary file renamed over it; 0 when nothing was saved.
int Settings_Save();
void Settings_WindowApply();
// The file's bytes for the state in memory, and the parse of such bytes (1 accepted, 0 bad).
void Settings_Encode(std::vector<uint8_t>* out);
int Settings_Decode(const uint8_t* data, size_t size);
// "%s/ZQ_Studio.dat" in the program folder; false when the folder is too long.
bool Settings_PathGet(char* path, int size);

void Studio_OptionDlgOpen();
int OptionDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);

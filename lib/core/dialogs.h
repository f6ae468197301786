// The library's file dialogs (members of Library, declared in library.h): open, open with the caller's
// filter, open several, save and folder selection. Choosing a file makes its folder current and gives back
// the bare name, which loaders open relative to the current folder; the open dialogs remember the folder
// (LibData.DialogFolder) and start there next time. Every result lives in a buffer of the function's own
// (256 bytes; 3200 for the multiple selection) that its next call overwrites; an empty text means nothing
// was chosen. Leans on platform/win/file_dialog (drawn, or answered from the scripted queue). Main thread.
#pragma once
#include "lib/core/library.h"

// The folder dialog's title.
inline constexpr const char* kFolderSelectTitle = "フォルダを選択して下さい";

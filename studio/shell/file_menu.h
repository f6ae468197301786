// The file menu: the shell's operations that open and save the content formats by menu command number,
// their by-name forms (command line, dropped files, editor dialogs) and the refresh of the current editor
// after a load, an undo or a redo. Leans on the library's file dialogs, loaders and writers.
#pragma once
#include "studio/shell/editor_hooks.h"

// The message of a save with nothing to save.
inline constexpr const char* kFileMenuNothingToSave = "保存するデータがありません。";

// Hands a loaded model id to the current editor (preview or the current 3D model slot).
void FileMenu_Model3Install(int id);
// True while a file operation waits for a load: commands and mode switches are refused meanwhile.
bool FileMenu_Busy();

// The other formats' rows, each answered by its editor's module: true when the number was its own.
bool Model3Edit_MotionFileCommand(int command);   // ZQM
bool Model3Edit_ObjectFileCommand(int command);   // ZQO
bool Edit2D_FileCommand(int command);             // ZQA, ZQB
bool EditEffect_FileCommand(int command);         // ZQE
bool EditMap3_FileCommand(int command);           // 3D maps and map data
bool EditMovie_FileCommand(int command);          // ZQV
bool EditLayout_FileCommand(int command);         // layouts and 2D maps

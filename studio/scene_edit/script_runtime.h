// The program mode's script run-time: the compiled program (variables, labels, one function of commands,
// the call stack and the queue of image draws) and the interpreter that runs it one slice per studio frame
// against the library (texts, images, models, camera, light, keys, folders).
// Texts of the program (names, Font texts, file names) are the source file's own CP932 bytes, so that
// "Program.ZQS" holds them unchanged; they are turned into UTF-8 only where they are drawn or opened.
// Leans on the library's image pool, model table, character objects, camera, light and key table.
#pragma once
#include <cstdint>

// ---- types ----
inline constexpr int kScriptCommandMax = 1000;
inline constexpr int kScriptFunctionMax = 100;
inline constexpr int kScriptLabelMax = 100;
inline constexpr int kScriptVarMax = 100;
inline constexpr int kScriptStackMax = 100;
inline constexpr int kScriptDrawMax = 1024;
inline constexpr int kScriptSliceMax = 1000;     // commands one slice runs at the most
inline constexpr int kScriptModelMax = 1024;     // model ids a program may load into

enum ScriptOpcode {
    SOP_NONE = 0, SOP_LABEL = 1, SOP_SET = 3, SOP_CALC = 4, SOP_IF = 5, SOP_FONT = 6, SOP_IMG_LOAD = 7,
    SOP_IMG_DRAW = 8, SOP_POLY_LOAD = 9, SOP_POLY_POS = 10, SOP_POLY_ANG = 11, SOP_POLY_SIZE = 12,
    SOP_POLY_LIGHT = 13, SOP_POLY_MOTION = 14, SOP_POLY_VB = 15, SOP_CAMERA_S = 16, SOP_CAMERA_E = 17,
    SOP_LIGHT_POS = 18, SOP_KEY = 19, SOP_FOLDER = 20, SOP_GO = 21, SOP_SCREEN_DRAW = 22,
};

// One command: operand k is variable ix[k] when ix[k] >= 0, else the float op[k].
struct SCRIPT_COMMAND {
    int opcode;
    float op[5];
    char text[256];
    int reserved[5];
    int ix[5];
};

struct SCRIPT_FUNCTION {
    char name[256];
    int commandCount;
    SCRIPT_COMMAND commands[kScriptCommandMax];
};

struct SCRIPT_DRAW { int slot, x, y; };

struct SCRIPT_PROGRAM {
    SCRIPT_DRAW draws[kScriptDrawMax];
    int drawCount;
    SCRIPT_FUNCTION* functions[kScriptFunctionMax];
    int functionCount;
    char labelNames[kScriptLabelMax][256];
    int labelLines[kScriptLabelMax];
    int labelCount;
    int varCount;
    char varNames[kScriptVarMax][256];
    int varKinds[kScriptVarMax];       // 0 number, 1 text
    float varValues[kScriptVarMax];
    char varTexts[kScriptVarMax][256];
    int stackFunction[kScriptStackMax];
    int stackLine[kScriptStackMax];
    int depth;
    int running;                       // 1 while the program runs
    int slice;                         // 1 while the current slice may go on
    int function, line;                // where the program is
    // The model ids this program loaded: a stop releases these and no others, and a load never replaces
    // a model that the studio itself holds.
    uint8_t ownedModels[kScriptModelMax];
    // The run-time error that stopped the program (UTF-8), empty when none; `errorShown` once reported.
    char error[256];
    int errorShown;
};

// ---- state ----
extern SCRIPT_PROGRAM* ScriptProgram;     // the current program, null before program mode is first entered

// ---- public functions ----
// A new zero-filled program made the current one (the previous one is freed).
SCRIPT_PROGRAM* Script_Create();
void Script_Free();
// A new zero-filled function into slot n (0..99); the function count is not changed.
SCRIPT_FUNCTION* Script_FuncAlloc(int n);
// The run state back to its start: function 0, line 0, values 0 and texts empty, stack empty, no error.
void Script_VarClear();
// One slice of at most 1000 commands; nothing without a program or while it does not run.
void Script_Run();
// Queues an image draw of this frame (only while objects update; at most 1023 a frame).
void Script_DrawQueue(int slot, int x, int y);
// Draws the queued images while the program runs and empties the queue (the mode's 2D overlay step).
void Script_DrawQueued();
// Releases the models the program loaded and forgets them.
void Script_ModelsRelease();
// The value of operand k of a command, and a float truncated toward zero into an int (NaN is 0, values
// past the int range stop at its ends).
float Script_Operand(const SCRIPT_PROGRAM* program, const SCRIPT_COMMAND* command, int k);
int Script_Truncate(float value);

// The program mode's two-pass compiler: source lines of at most five tokens turned into the command table
// of function 0 (labels in the first pass, commands in the second), and the writer of the compiled file
// "Program.ZQS". The compiler reads the source file's own bytes (CP932), line ends CR LF or LF.
// Leans on the script run-time's records (script_runtime.h) and the binary writer.
#pragma once
#include <cstddef>
#include <vector>

#include "studio/scene_edit/script_runtime.h"

// ---- types ----
inline constexpr int kSourceTokenMax = 5;
inline constexpr int kSourceLineBytes = 255;     // a longer line is read as several lines

struct SOURCE_LINE {
    char tokens[kSourceTokenMax][256];
    int tokenCount;
    int length;                       // bytes in the line buffer, the line feed included
    int tokenClass[kSourceTokenMax];  // variable index, -2 operator token, -1 anything else
};

// ---- public functions ----
// Splits one line buffer (NUL-terminated, `length` bytes) into tokens.
void Program_Tokenize(SOURCE_LINE* line, const char* buffer, int length);
// The virtual-key code of a "Key" line's name, 0 for a name not in the table.
int Program_KeyCode(const char* name);
// A token read as a decimal number: its leading number, 0 when it does not start with one.
float Program_Number(const char* token);
// Empties function 0 (allocating it when missing) and the variable and label tables, then compiles the
// source bytes into them. False, with a UTF-8 message naming the line in `error`, when the source has more
// lines, labels or variables than the tables hold; the program is then left empty.
bool Program_CompileSource(SCRIPT_PROGRAM* program, const char* bytes, size_t size, char* error, int errorSize);
// The bytes of "Program.ZQS" for the program (its function count is set to 1 first, as written).
bool Program_ZQSBytes(SCRIPT_PROGRAM* program, std::vector<unsigned char>* out);
// Writes them to `path` through a temporary file; false when the file cannot be written (nothing changes).
bool Program_SaveZQSFile(SCRIPT_PROGRAM* program, const char* path);

// The program mode's compiler and the "Program.ZQS" writer. Leans on the script run-time's records, the
// library's format version table and the binary writer.
#include "studio/scene_edit/script_compiler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/core/binary_io.h"
#include "lib/core/library.h"

// ---- internal helpers ----
namespace {

// A key name as written in a script and its Windows virtual key code. Letters, digits, Num0 to
// Num9 and F1 to F12 are worked out in Program_KeyCode instead.
struct KEY_NAME { const char* name; int code; };

const KEY_NAME kKeyNames[] = {
    {"Left", 37}, {"Up", 38}, {"Right", 39}, {"Down", 40},
    {"Kakeru", 106}, {"Purasu", 107}, {"Mainasu", 109}, {"Piriodo", 110}, {"Waru", 111},
    {"Bs", 8}, {"Tab", 9}, {"Enter", 13}, {"Shift", 16}, {"Ctrl", 17}, {"Esc", 27}, {"Space", 32},
    {"PageUp", 33}, {"PageDown", 34}, {"End", 35}, {"Home", 36}, {"Insert", 45}, {"Delete", 46},
    {"NumLock", 144}, {"Kanji", 229}, {"Caps", 240},
};

// The zero test is needed because strchr also finds the string's own terminator.
bool IsOperatorChar(char c) { return c != 0 && strchr("=+-*/%", c) != nullptr; }

// The index returned doubles as the token class and as the operand index in the commands, so
// variables must keep their places once declared.
int VariableFind(const SCRIPT_PROGRAM* p, const char* name) {
    for (int i = 0; i < p->varCount; i++)
        if (strcmp(p->varNames[i], name) == 0) return i;
    return -1;
}

int LabelFind(const SCRIPT_PROGRAM* p, const char* name) {
    for (int i = 0; i < p->labelCount; i++)
        if (strcmp(p->labelNames[i], name) == 0) return i;
    return -1;
}

// An ix of -1 marks a literal operand. Zeroes alone would make every operand refer to variable 0.
void CommandClear(SCRIPT_COMMAND* c) {
    memset(c, 0, sizeof *c);
    for (int& ix : c->ix) ix = -1;
}

// Operand k from token t: a variable token gives its index, any other token its number.
void OperandSet(SCRIPT_COMMAND* c, const SOURCE_LINE* line, int k, int t) {
    // Operators have class -2 and fall through to the number branch, so a literal such as -5,
    // classed by its first character, is still read as -5.
    if (t < line->tokenCount && line->tokenClass[t] >= 0) {
        c->ix[k] = line->tokenClass[t];
    } else {
        c->op[k] = (t < line->tokenCount) ? Program_Number(line->tokens[t]) : 0.0f;
        c->ix[k] = -1;
    }
}

// For operands that are literal only: a variable's name here is read as a number and normally
// gives 0.
float NumberToken(const SOURCE_LINE* line, int t) {
    return (t < line->tokenCount) ? Program_Number(line->tokens[t]) : 0.0f;
}

void TextSet(SCRIPT_COMMAND* c, const SOURCE_LINE* line, int t) {
    if (t < line->tokenCount) snprintf(c->text, sizeof c->text, "%s", line->tokens[t]);
}

// The first line after n whose first token is "End"; n + 2 when there is none.
int BlockEnd(const std::vector<SOURCE_LINE>& lines, int n) {
    for (int k = n + 1; k < (int)lines.size(); k++)
        if (lines[k].tokenCount > 0 && strcmp(lines[k].tokens[0], "End") == 0) return k;
    return n + 2;
}

// Splits the source into line buffers as a text-mode read of at most 255 bytes a line gives them: CR LF
// becomes LF, a line ends after its LF or at 255 bytes.
void SourceLinesRead(const char* bytes, size_t size, std::vector<std::string>* out) {
    std::string current;
    for (size_t i = 0; i < size; i++) {
        char c = bytes[i];
        // Only a CR directly before an LF is dropped; a lone CR stays in the line.
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
        current.push_back(c);
        // A 300-byte line becomes two entries, which shifts the numbers of all later lines. An LF
        // that follows exactly 255 bytes becomes an empty line of its own.
        if (c == '\n' || current.size() == (size_t)kSourceLineBytes) {
            out->push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) out->push_back(current);
}

void LineError(char* error, int errorSize, int n, const char* what) {
    // Lines are counted from 0 inside the compiler and from 1 in the message.
    if (error && errorSize > 0) snprintf(error, (size_t)errorSize, "%d 行目: %s", n + 1, what);
}

void CompileLine(SCRIPT_PROGRAM* p, const std::vector<SOURCE_LINE>& lines, int n, SCRIPT_COMMAND* c) {
    // A copy, because the token classes are filled in below while the caller's lines stay
    // constant.
    SOURCE_LINE line = lines[n];
    if (line.tokenCount > 0 && line.tokens[0][0] == '*') return;   // labels were compiled by the first pass
    for (int t = 0; t < line.tokenCount; t++) {
        int cls = -1;
        // Classes are looked up in the second pass, line by line, so a variable is known only
        // below its Var line. The operator test comes last and wins over a variable whose name
        // begins with an operator character.
        int v = VariableFind(p, line.tokens[t]);
        if (v >= 0) cls = v;
        if (IsOperatorChar(line.tokens[t][0])) cls = -2;
        line.tokenClass[t] = cls;
    }
    const char* t0 = line.tokenCount > 0 ? line.tokens[0] : "";
    auto is = [&](const char* keyword) { return strcmp(t0, keyword) == 0; };
    CommandClear(c);

    if (is("Var")) {
        // Declaring a name again is ignored. The line keeps its cleared command either way, so
        // command numbers and line numbers stay equal, which the jump targets rely on.
        if (line.tokenCount >= 2 && VariableFind(p, line.tokens[1]) < 0 && p->varCount < kScriptVarMax) {
            int v = p->varCount++;
            snprintf(p->varNames[v], sizeof p->varNames[v], "%s", line.tokens[1]);
            p->varKinds[v] = 0;
            p->varValues[v] = 0.0f;
            p->varTexts[v][0] = 0;
        }
    } else if (is("If")) {
        c->opcode = SOP_IF;
        OperandSet(c, &line, 1, 1);
        char cmp = line.tokenCount > 2 ? line.tokens[2][0] : 0;
        // Only the first character of the comparison counts: 1 for >, 2 for <, and 0 for anything
        // else, a missing token included.
        c->op[2] = cmp == '>' ? 1.0f : cmp == '<' ? 2.0f : 0.0f;
        OperandSet(c, &line, 3, 3);
        // The line number of the block's end serves as a command index, since each line has
        // exactly one command.
        c->op[4] = (float)BlockEnd(lines, n);
    } else if (is("Font")) {
        c->opcode = SOP_FONT;
        c->op[0] = NumberToken(&line, 1);
        c->op[1] = NumberToken(&line, 2);
        TextSet(c, &line, 3);
    } else if (is("ImgLoad")) {
        c->opcode = SOP_IMG_LOAD;
        c->op[0] = NumberToken(&line, 1);
        TextSet(c, &line, 2);
    } else if (is("ImgDraw")) {
        c->opcode = SOP_IMG_DRAW;
        // From here on most commands store token k in operand k, leaving operand 0 unused; Font
        // and ImgLoad above start at operand 0.
        c->op[1] = NumberToken(&line, 1);
        OperandSet(c, &line, 2, 2);
        c->op[3] = NumberToken(&line, 3);
    } else if (is("PolyLoad")) {
        c->opcode = SOP_POLY_LOAD;
        c->op[1] = NumberToken(&line, 1);
        TextSet(c, &line, 2);
    } else if (is("PolyPos") || is("PolyAng") || is("PolySize")) {
        c->opcode = is("PolyPos") ? SOP_POLY_POS : is("PolyAng") ? SOP_POLY_ANG : SOP_POLY_SIZE;
        c->op[1] = NumberToken(&line, 1);
        for (int k = 2; k <= 4; k++) OperandSet(c, &line, k, k);
    } else if (is("PolyLight") || is("PolyMotion") || is("PolyVB")) {
        c->opcode = is("PolyLight") ? SOP_POLY_LIGHT : is("PolyMotion") ? SOP_POLY_MOTION : SOP_POLY_VB;
        c->op[1] = NumberToken(&line, 1);
        OperandSet(c, &line, 2, 2);
    } else if (is("CameraS") || is("CameraE") || is("LightPos")) {
        c->opcode = is("CameraS") ? SOP_CAMERA_S : is("CameraE") ? SOP_CAMERA_E : SOP_LIGHT_POS;
        for (int k = 1; k <= 3; k++) OperandSet(c, &line, k, k);
    } else if (is("Key")) {
        c->opcode = SOP_KEY;
        // An unknown or missing key name gives code 0, and the line still compiles.
        c->op[1] = (float)(line.tokenCount > 1 ? Program_KeyCode(line.tokens[1]) : 0);
        c->op[2] = (float)BlockEnd(lines, n);
    } else if (is("Folder")) {
        c->opcode = SOP_FOLDER;
        TextSet(c, &line, 1);
    } else if (is("Go")) {
        // Labels were collected in the first pass, so a jump may go forwards. They are stored with
        // their asterisk, so the line must read like "Go *loop"; an unknown label leaves the
        // command cleared.
        int label = line.tokenCount > 1 ? LabelFind(p, line.tokens[1]) : -1;
        if (label >= 0) {
            c->opcode = SOP_GO;
            c->op[0] = 0.0f;
            c->op[1] = (float)p->labelLines[label];
            c->op[2] = 0.0f;
        }
    } else if (is("ScreenDraw")) {
        c->opcode = SOP_SCREEN_DRAW;
    } else if (line.tokenCount == 3) {
        // An assignment keeps the target's index as a float in operand 0 and a literal in operand
        // 2: "x = 5" with x as variable 2 gives 2 and 5.
        if (line.tokenClass[0] >= 0 && line.tokenClass[1] == -2) {
            c->opcode = SOP_SET;
            c->op[0] = (float)line.tokenClass[0];
            c->op[2] = Program_Number(line.tokens[2]);
        }
    } else if (line.tokenCount == 5) {
        // Takes the form "x = y + 2": the target must be a declared variable, and neither operand
        // may begin with an operator character. A line that does not fit keeps its cleared command
        // and raises no error.
        if (line.tokenClass[0] >= 0 && strcmp(line.tokens[1], "=") == 0 && line.tokenClass[2] != -2 &&
            line.tokenClass[4] != -2 && line.tokenClass[3] == -2) {
            c->opcode = SOP_CALC;
            c->ix[0] = line.tokenClass[0];
            OperandSet(c, &line, 2, 2);
            // The operator is judged by its first character and stored as a number from 1 to 5,
            // with 0 for a character outside the list.
            switch (line.tokens[3][0]) {
            case '+': c->op[3] = 1.0f; break;
            case '-': c->op[3] = 2.0f; break;
            case '*': c->op[3] = 3.0f; break;
            case '/': c->op[3] = 4.0f; break;
            case '%': c->op[3] = 5.0f; break;
            default: c->op[3] = 0.0f; break;
            }
            OperandSet(c, &line, 4, 4);
        }
    }
}

// Function 0 without commands, no variables, no labels.
SCRIPT_FUNCTION* ProgramClear(SCRIPT_PROGRAM* p) {
    // Function 0 is allocated once and reused by later compiles, so its address stays the same.
    SCRIPT_FUNCTION* f = p->functions[0];
    if (!f) {
        f = new SCRIPT_FUNCTION();
        p->functions[0] = f;
    }
    f->name[0] = 0;
    f->commandCount = 0;
    // Every slot is cleared, not just those in use, so nothing from a longer earlier program
    // remains behind the new one.
    for (SCRIPT_COMMAND& c : f->commands) CommandClear(&c);
    p->varCount = 0;
    p->labelCount = 0;
    return f;
}

}  // namespace

// ---- public functions ----
void Program_Tokenize(SOURCE_LINE* line, const char* buffer, int length) {
    // Splits at blanks, tabs and single commas. There is no quoting, so a file name with a blank
    // in it becomes two tokens; tokens past kSourceTokenMax are dropped.
    line->tokenCount = 0;
    line->length = length;
    for (int t = 0; t < kSourceTokenMax; t++) {
        line->tokens[t][0] = 0;
        line->tokenClass[t] = -1;
    }
    int pos = 0;
    while (line->tokenCount < kSourceTokenMax) {
        while (pos < length && (buffer[pos] == ' ' || buffer[pos] == '\t')) pos++;
        if (pos >= length || buffer[pos] == 0) break;
        // A line feed after the last token is the line's end, not a token: blanks left at a line's end
        // change nothing (an empty line keeps token 0 empty).
        if (buffer[pos] == '\n') break;
        // The first character is taken without a test, so a token is never empty and the loop
        // always moves on; a comma found here becomes part of the token.
        int start = pos++;
        while (pos < length && buffer[pos] != 0 && buffer[pos] != ',' && buffer[pos] != ' ' && buffer[pos] != '\t' &&
               buffer[pos] != '\n')
            pos++;
        int n = pos - start;
        if (n > 255) n = 255;
        char* token = line->tokens[line->tokenCount++];
        memcpy(token, buffer + start, (size_t)n);
        token[n] = 0;
        if (pos >= length || buffer[pos] == 0 || buffer[pos] == '\n') break;
        // Steps over the one separator that ended the token. Blanks after it are skipped at the
        // top of the loop, so "x, y" gives x and y.
        pos++;
    }
}

int Program_KeyCode(const char* name) {
    if (!name || !name[0]) return 0;
    // For capital letters and digits the virtual key code equals the ASCII code, so A gives 65.
    // Lower-case letters are not matched.
    if (name[1] == 0 && name[0] >= 'A' && name[0] <= 'Z') return name[0];
    if (name[1] == 0 && name[0] >= '0' && name[0] <= '9') return name[0];
    // The numeric pad's codes start at 96, so Num7 gives 103.
    if (strncmp(name, "Num", 3) == 0 && name[3] >= '0' && name[3] <= '9' && name[4] == 0) return 96 + (name[3] - '0');
    if (name[0] == 'F') {
        char* end = nullptr;
        long k = strtol(name + 1, &end, 10);
        // strtol would also accept signs and leading zeros, so F05 and F+5 are turned away here,
        // while F5 gives 116. A lone F has already returned as a letter.
        if (end != name + 1 && *end == 0 && name[1] != '0' && name[1] != '+' && name[1] != '-' && k >= 1 && k <= 12)
            return 111 + (int)k;
    }
    for (const KEY_NAME& key : kKeyNames)
        if (strcmp(key.name, name) == 0) return key.code;
    return 0;
}

float Program_Number(const char* token) {
    // Decimal only: sign, digits, a point, digits, an exponent. Hexadecimal, "inf" and "nan" are not numbers.
    const char* s = token;
    // Measures the longest numeric prefix and converts only that, so "12px" gives 12.
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') i++;
    size_t digits = 0;
    while (s[i] >= '0' && s[i] <= '9') { i++; digits++; }
    if (s[i] == '.') {
        i++;
        while (s[i] >= '0' && s[i] <= '9') { i++; digits++; }
    }
    // A variable name, a bare sign or an empty token has no digits and counts as 0.
    if (digits == 0) return 0.0f;
    if (s[i] == 'e' || s[i] == 'E') {
        // The exponent is taken only if a digit follows it; "2e" stays 2.
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') j++;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9') j++;
            i = j;
        }
    }
    // The copy keeps strtod from reading past the prefix: "0x10" is cut to "0" and gives 0, not
    // 16.
    std::string prefix(s, i);
    return (float)strtod(prefix.c_str(), nullptr);
}

// Returns false only when a limit on lines, labels or variables is exceeded, and the program is
// then left empty. Lines that are not understood become cleared commands without an error. The
// error buffer may be null.
bool Program_CompileSource(SCRIPT_PROGRAM* p, const char* bytes, size_t size, char* error, int errorSize) {
    if (error && errorSize > 0) error[0] = 0;
    SCRIPT_FUNCTION* f = ProgramClear(p);

    std::vector<std::string> buffers;
    SourceLinesRead(bytes, size, &buffers);
    // Tested before any command is written, as the passes index the fixed command table by line
    // number. The program is already empty here, so no second clearing is needed.
    if (buffers.size() > (size_t)kScriptCommandMax) {
        LineError(error, errorSize, kScriptCommandMax, "行が多すぎます。1000 行までです。");
        return false;
    }

    // Pass 1: tokens and labels.
    std::vector<SOURCE_LINE> lines(buffers.size());
    for (size_t n = 0; n < buffers.size(); n++) {
        // The length stops at the first zero byte, so anything after one in a line is ignored.
        Program_Tokenize(&lines[n], buffers[n].c_str(), (int)strlen(buffers[n].c_str()));
        const SOURCE_LINE& line = lines[n];
        if (line.tokenCount > 0 && line.tokens[0][0] == '*') {
            // This opcode survives the second pass because CompileLine returns on a label before
            // it clears the command.
            f->commands[n].opcode = SOP_LABEL;
            // When a label appears twice the first one keeps the name, and jumps go there.
            if (LabelFind(p, line.tokens[0]) < 0) {
                if (p->labelCount >= kScriptLabelMax) {
                    LineError(error, errorSize, (int)n, "ラベルが多すぎます。100 個までです。");
                    ProgramClear(p);
                    return false;
                }
                snprintf(p->labelNames[p->labelCount], 256, "%s", line.tokens[0]);
                p->labelLines[p->labelCount++] = (int)n;
            }
        }
    }
    f->commandCount = (int)lines.size();

    // Pass 2: commands.
    for (int n = 0; n < f->commandCount; n++) {
        const SOURCE_LINE& line = lines[n];
        // CompileLine skips a Var without a word when the table is full, so the error has to be
        // raised before the call. Repeating a known name needs no slot and passes.
        if (line.tokenCount >= 2 && strcmp(line.tokens[0], "Var") == 0 && p->varCount >= kScriptVarMax &&
            VariableFind(p, line.tokens[1]) < 0) {
            LineError(error, errorSize, n, "変数が多すぎます。100 個までです。");
            ProgramClear(p);
            return false;
        }
        CompileLine(p, lines, n, &f->commands[n]);
    }
    return true;
}

// Serialises the header, the variables and then function 0 with its commands. The output vector is
// left untouched when there is no function 0 or the writer fails.
bool Program_ZQSBytes(SCRIPT_PROGRAM* p, std::vector<unsigned char>* out) {
    if (!p->functions[0]) return false;
    p->functionCount = 1;
    BinWriter w;
    Bin_WriterInit(&w, 4096);
    Bin_WBytes(&w, "ZQS ", 4);
    Bin_WI32(&w, FormatVersions.ZQS);
    Bin_WI32(&w, p->varCount);
    for (int v = 0; v < p->varCount; v++) {
        Bin_WStringRaw(&w, p->varNames[v], (int)strlen(p->varNames[v]));
        Bin_WI32(&w, p->varKinds[v]);
        // The kind tells a reader which value follows: a float for 0, a string for 1, and nothing
        // for any other kind.
        if (p->varKinds[v] == 0) Bin_WF32(&w, p->varValues[v]);
        else if (p->varKinds[v] == 1) Bin_WStringRaw(&w, p->varTexts[v], (int)strlen(p->varTexts[v]));
    }
    Bin_WI32(&w, p->functionCount);
    for (int k = 0; k < p->functionCount; k++) {
        const SCRIPT_FUNCTION* f = p->functions[k];
        Bin_WStringRaw(&w, f->name, (int)strlen(f->name));
        // The count is clamped to the table's size so that the loop cannot read outside it.
        int count = f->commandCount < 0 ? 0 : f->commandCount > kScriptCommandMax ? kScriptCommandMax : f->commandCount;
        Bin_WI32(&w, count);
        for (int n = 0; n < count; n++) {
            const SCRIPT_COMMAND& c = f->commands[n];
            // Every field is written whatever the opcode, so the order here is the file layout and
            // must not change on its own.
            Bin_WI32(&w, c.opcode);
            for (float op : c.op) Bin_WF32(&w, op);
            Bin_WStringRaw(&w, c.text, (int)strlen(c.text));
            for (int r : c.reserved) Bin_WI32(&w, r);
            for (int ix : c.ix) Bin_WI32(&w, ix);
        }
    }
    // Failure is checked once, after all writes. The bytes are copied out before the writer is
    // freed, and it is freed on both outcomes.
    bool ok = !w.failed;
    if (ok) out->assign(w.data, w.data + w.size);
    Bin_WriterFree(&w);
    return ok;
}

bool Program_SaveZQSFile(SCRIPT_PROGRAM* p, const char* path) {
    // The bytes are built completely in memory first, so a failure there leaves an existing file
    // as it was.
    std::vector<unsigned char> bytes;
    if (!Program_ZQSBytes(p, &bytes)) return false;
    return Bin_FileWriteAtomic(path, bytes.data(), bytes.size());
}

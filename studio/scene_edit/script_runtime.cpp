// The program mode's script run-time: executes the compiled commands one slice per studio frame.
// Leans on the library's image pool, model table and loads, character objects, camera, light, key table,
// text queue and folders.
#include "studio/scene_edit/script_runtime.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/core/image_pool.h"
#include "lib/draw/image_draw.h"
#include "lib/core/library.h"
#include "lib/core/paths.h"
#include "lib/model/model3.h"
#include "lib/model/model_load.h"
#include "lib/model/motion.h"
#include "lib/draw/light.h"
#include "lib/draw/text.h"
#include "lib/scene/chara.h"
#include "platform/text/text.h"

// ---- state ----
SCRIPT_PROGRAM* ScriptProgram = nullptr;

// ---- internal helpers ----
namespace {

// A text of the program (CP932 bytes) as UTF-8 for drawing and for paths.
// Bytes that are not CP932 come out replaced (and logged by the text layer); the rest stays usable.
void TextToUtf8(const char* cp932, char* out, int size) {
    Text_Cp932ToUtf8(cp932, (int)strlen(cp932), out, size);
}

// Ends the run with an error naming the line (1-based, as an editor counts lines).
void RunError(SCRIPT_PROGRAM* p, const char* what) {
    snprintf(p->error, sizeof p->error, "%d 行目: %s", p->line + 1, what);
    ZQ.LogPrint("スクリプト実行エラー %s", p->error);
    // Clearing both flags ends the slice: Script_Run tests `running` before it steps the line, so
    // `line` stays on the command that failed.
    p->running = 0;
    p->slice = 0;
}

// Runs one command without moving on: Script_Run adds 1 to `line` afterwards, so each jump here
// stores its target minus one. An operand read through operand(k) may be a variable, while one
// read straight from c->op[k] is always the constant.
void Execute(SCRIPT_PROGRAM* p, const SCRIPT_COMMAND* c) {
    auto operand = [&](int k) { return Script_Operand(p, c, k); };
    switch (c->opcode) {
    case SOP_SET: {
        // The destination index is the number in op[0] here, whereas SOP_CALC takes its
        // destination from ix[0].
        int v = Script_Truncate(c->op[0]);
        if (v >= 0 && v < p->varCount) p->varValues[v] = c->op[2];
        break;
    }
    case SOP_CALC: {
        int v = c->ix[0];
        if (v < 0 || v >= p->varCount) break;
        // Both sides are read before the result is stored, so the destination may also be an
        // operand, as in x = x + 1.
        float l = operand(2), r = operand(4);
        switch (Script_Truncate(c->op[3])) {
        case 1: p->varValues[v] = l + r; break;
        case 2: p->varValues[v] = l - r; break;
        case 3: p->varValues[v] = l * r; break;
        case 4: p->varValues[v] = l / r; break;   // a float division: 1 / 0 is infinite, and the program goes on
        case 5: {
            // The remainder works on truncated operands and takes the sign of the left one: 7.9
            // and 3 give 1, -7 and 3 give -1.
            int li = Script_Truncate(l), ri = Script_Truncate(r);
            if (ri == 0) {
                RunError(p, "0 で割った余りは求められません。");
                return;
            }
            // INT_MIN % -1 overflows in the processor: its remainder is 0.
            p->varValues[v] = (ri == -1) ? 0.0f : (float)(li % ri);
            break;
        }
        default: break;
        }
        break;
    }
    case SOP_IF: {
        // Both sides are compared as whole numbers, so 1.9 equals 1.2 here. The jump is taken when
        // the condition fails; an unknown operator never jumps and runs on into the next line.
        int l = Script_Truncate(operand(1)), r = Script_Truncate(operand(3));
        bool jump = false;
        switch (Script_Truncate(c->op[2])) {
        case 0: jump = !(l == r); break;
        case 1: jump = !(l > r); break;
        case 2: jump = !(l < r); break;
        default: break;
        }
        if (jump) p->line = Script_Truncate(c->op[4]) - 1;
        break;
    }
    case SOP_FONT: {
        // Room for the worst case: 255 source bytes, each growing to three UTF-8 bytes, plus the
        // terminator make 766.
        char text[768];
        TextToUtf8(c->text, text, sizeof text);
        Text_Print(Script_Truncate(c->op[0]), Script_Truncate(c->op[1]), "%s", text);
        break;
    }
    case SOP_IMG_LOAD: {
        int slot = Script_Truncate(c->op[0]);
        if (slot < 0 || slot >= kImageHandleCount) {
            RunError(p, "画像番号が 0 ～ 1023 の外です。");
            return;
        }
        char path[768];
        TextToUtf8(c->text, path, sizeof path);
        Image_Load(&ImageHandles[slot], path);
        break;
    }
    case SOP_IMG_DRAW:
        // Nothing is drawn during the slice; the request waits in the queue until
        // Script_DrawQueued runs.
        Script_DrawQueue(Script_Truncate(c->op[1]), Script_Truncate(operand(2)), Script_Truncate(c->op[3]));
        break;
    case SOP_POLY_LOAD: {
        int id = Script_Truncate(c->op[1]);
        if (id < 0 || id >= kScriptModelMax) {
            RunError(p, "モデル番号が 0 ～ 1023 の外です。");
            return;
        }
        // An id that is taken but already owned passes, so a program may load again over its own
        // model.
        if (Model3_Get(id) && !p->ownedModels[id]) {
            RunError(p, "このモデル番号はスタジオが使っています。");
            return;
        }
        char path[768];
        TextToUtf8(c->text, path, sizeof path);
        // Ownership is recorded only after a successful load, because Script_ModelsRelease
        // releases whatever is flagged.
        if (Model3_FileLoad(id, path) >= 0) p->ownedModels[id] = 1;
        break;
    }
    case SOP_POLY_POS:
    case SOP_POLY_ANG:
    case SOP_POLY_SIZE: {
        CHARA_OBJECT* obj = Chara_Get(Script_Truncate(c->op[1]));
        if (!obj) break;
        Vec3 v = {operand(2), operand(3), operand(4)};
        if (c->opcode == SOP_POLY_POS) Chara_PositionSet(obj, v);
        else if (c->opcode == SOP_POLY_ANG) Chara_RotationSet(obj, v);
        else Chara_ScaleSet(obj, v);
        break;
    }
    case SOP_POLY_LIGHT:
        if (Model3* m = Model3_Get(Script_Truncate(c->op[1]))) Model3_LightSet(m, operand(2) != 0.0f ? 1 : 0);
        break;
    case SOP_POLY_MOTION:
        if (Model3* m = Model3_Get(Script_Truncate(c->op[1]))) Model3_MotionSet(m, Script_Truncate(operand(2)));
        break;
    case SOP_POLY_VB:
        if (Model3* m = Model3_Get(Script_Truncate(c->op[1]))) Model3_RenderKindSet(m, Script_Truncate(operand(2)));
        break;
    case SOP_CAMERA_S: ZQ.CameraEyeSet(operand(1), operand(2), operand(3)); break;
    case SOP_CAMERA_E: ZQ.CameraTargetSet(operand(1), operand(2), operand(3)); break;
    case SOP_LIGHT_POS: Light_PositionSet(operand(1), operand(2), operand(3)); break;
    case SOP_KEY: {
        int key = Script_Truncate(c->op[1]);
        // Code 0, which Program_KeyCode gives for an unknown name, counts as a key that is not
        // held, so the jump below is taken.
        bool down = key > 0 && key < 256 && ZQ.Key[key] != 0;
        if (!down) p->line = Script_Truncate(c->op[2]) - 1;
        break;
    }
    case SOP_FOLDER: {
        char path[768];
        TextToUtf8(c->text, path, sizeof path);
        FolderChange(path);
        break;
    }
    case SOP_GO: {
        int target = Script_Truncate(c->op[0]);
        if (target < 0 || target >= kScriptFunctionMax || !p->functions[target]) break;
        // A 1 in op[2] makes this a call that comes back; with any other value it is a plain jump
        // that leaves the stack alone. A call beyond 100 levels ends the run without an error
        // text.
        if (c->op[2] == 1.0f) {
            if (p->depth >= kScriptStackMax) {
                p->running = 0;
                p->slice = 0;
                return;
            }
            p->stackFunction[p->depth] = p->function;
            // The line of the call itself is saved; Script_Run adds the 1 when it returns.
            p->stackLine[p->depth] = p->line;
            p->depth++;
        }
        p->function = target;
        p->line = Script_Truncate(c->op[1]) - 1;
        break;
    }
    // Only the slice ends. `running` stays 1, so the line still advances and the next frame
    // resumes after this command.
    case SOP_SCREEN_DRAW: p->slice = 0; break;
    default: break;
    }
}

}  // namespace

// ---- public functions ----
SCRIPT_PROGRAM* Script_Create() {
    Script_Free();
    // The parentheses zero the whole record. Script_Free and Script_FuncAlloc delete the pointers
    // in `functions`, so these must start as null.
    ScriptProgram = new SCRIPT_PROGRAM();
    return ScriptProgram;
}

// Frees the program's memory only. The loaded models stay in the model table, so
// Script_ModelsRelease must come first, while `ownedModels` still exists.
void Script_Free() {
    if (!ScriptProgram) return;
    for (SCRIPT_FUNCTION*& f : ScriptProgram->functions) {
        delete f;
        f = nullptr;
    }
    delete ScriptProgram;
    ScriptProgram = nullptr;
}

SCRIPT_FUNCTION* Script_FuncAlloc(int n) {
    if (!ScriptProgram || n < 0 || n >= kScriptFunctionMax) return nullptr;
    // A pointer to the slot's previous function is dead after this.
    delete ScriptProgram->functions[n];
    ScriptProgram->functions[n] = new SCRIPT_FUNCTION();
    return ScriptProgram->functions[n];
}

// Keeps the compiled commands, the labels and the variable names and count, so the same program
// can run again from the top. It does not set `running`.
void Script_VarClear() {
    SCRIPT_PROGRAM* p = ScriptProgram;
    if (!p) return;
    p->function = 0;
    p->line = 0;
    for (int i = 0; i < kScriptVarMax; i++) {
        p->varValues[i] = 0.0f;
        p->varTexts[i][0] = 0;
    }
    p->depth = 0;
    memset(p->stackFunction, 0, sizeof p->stackFunction);
    memset(p->stackLine, 0, sizeof p->stackLine);
    p->error[0] = 0;
    p->errorShown = 0;
}

float Script_Operand(const SCRIPT_PROGRAM* program, const SCRIPT_COMMAND* command, int k) {
    // Index 0 is a real variable, so a constant operand needs a negative ix[k], not a zero-filled
    // one. An index past the variable count reads as 0.
    int v = command->ix[k];
    if (v >= 0) return (v < program->varCount) ? program->varValues[v] : 0.0f;
    return command->op[k];
}

int Script_Truncate(float value) {
    if (std::isnan(value)) return 0;
    // The bound is 2 to the power 31, because INT_MAX has no exact float; casting a value outside
    // the int range would be undefined.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return (int)value;
}

void Script_Run() {
    SCRIPT_PROGRAM* p = ScriptProgram;
    if (!p || !p->running) return;
    p->slice = 1;
    int counter = 0;
    while (p->slice == 1) {
        // Pass 1001 clears `slice` and the test below leaves before Execute, so a loop without a
        // screen draw gives way to the frame and resumes at the same line later. Returns from
        // calls use up passes too.
        if (++counter > kScriptSliceMax) p->slice = 0;
        SCRIPT_FUNCTION* f = (p->function >= 0 && p->function < kScriptFunctionMax) ? p->functions[p->function] : nullptr;
        // An empty function slot counts as zero commands and so takes the end-of-function path
        // below.
        int count = f ? f->commandCount : 0;
        if (count < 0) count = 0;
        if (count > kScriptCommandMax) count = kScriptCommandMax;
        // A jump's target may lie before the first line too (a corrupt table): that is the end as well.
        if (p->line >= count || p->line < 0) {
            // Running off the end of function 0 stops the program even with calls on the stack;
            // any other function returns to its caller if there is one.
            if (p->function == 0 || p->depth <= 0) {
                p->running = 0;
                p->slice = 0;
            } else {
                p->depth--;
                p->function = p->stackFunction[p->depth];
                p->line = p->stackLine[p->depth] + 1;
            }
            continue;
        }
        if (p->slice != 1) break;
        Execute(p, &f->commands[p->line]);
        if (!p->running) break;
        p->line++;
    }
}

void Script_DrawQueue(int slot, int x, int y) {
    SCRIPT_PROGRAM* p = ScriptProgram;
    if (!p || !ObjectUpdateEnabled()) return;
    if (p->drawCount >= kScriptDrawMax - 1) return;
    p->draws[p->drawCount++] = {slot, x, y};
}

void Script_DrawQueued() {
    SCRIPT_PROGRAM* p = ScriptProgram;
    if (!p || !p->running) return;
    for (int i = 0; i < p->drawCount; i++) {
        int slot = p->draws[i].slot;
        // The slot is checked here because SOP_IMG_DRAW queues its number unchecked.
        if (slot < 0 || slot >= kImageHandleCount) continue;
        Image_Draw(&ImageHandles[slot], (float)p->draws[i].x, (float)p->draws[i].y);
    }
    p->drawCount = 0;
}

void Script_ModelsRelease() {
    SCRIPT_PROGRAM* p = ScriptProgram;
    if (!p) return;
    for (int id = 0; id < kScriptModelMax; id++) {
        if (!p->ownedModels[id]) continue;
        // The model may have been released elsewhere already; the flag is dropped either way.
        if (Model3_Get(id)) Model3_Release(id);
        p->ownedModels[id] = 0;
    }
}

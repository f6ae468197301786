// Scripted and proof runs of both programs: ZQ_INPUT (a script of input played through the same path
// real input takes, one pass at a time, on a clock that advances one frame per pass), ZQ_FRAMES (close
// after N passes) and ZQ_SCREENSHOT (what the user sees, saved at the end). Also makes sure the interface
// is shown on every pass, whether or not the pass presented a scene into the main window.
// Leans on the window layer (synthetic events, dialogs, scripted answers), gui and the device.
#pragma once
#include <string>
#include <vector>

// One parsed script line; tests read them back.
enum ScriptVerb {
    SCRIPT_KEY_DOWN, SCRIPT_KEY_UP, SCRIPT_MOUSE_MOVE, SCRIPT_MOUSE_DOWN, SCRIPT_MOUSE_UP, SCRIPT_WHEEL,
    SCRIPT_LOOK, SCRIPT_DROP, SCRIPT_COMMAND, SCRIPT_CLICK, SCRIPT_POST, SCRIPT_TEXT, SCRIPT_SELECT,
    SCRIPT_ANSWER, SCRIPT_SHOT, SCRIPT_END,
};

struct ScriptLine {
    int line;            // in the file, from 1
    int pass;            // the loop pass after which it acts, from 1
    int verb;            // ScriptVerb
    int a, b, c;         // key scancode / button / x, y / delta / id, control, index, by verb
    std::string name;    // the dialog's resource name
    std::string text;    // the text, path or answer
    int clicks = 1;      // mouse down: 2 for the second press of a double click
};

// Parses a whole script. On a malformed line: false, the line number and the reason.
bool ScriptInput_Parse(const char* text, std::vector<ScriptLine>* lines, int* errorLine, std::string* error);

// Reads and parses ZQ_INPUT when it is set and puts the run on the script's clock and seed. False (the
// line and the reason written to stderr) when the script cannot be read or a line is malformed: the
// program then exits with 2 before its first pass. True without a script.
bool ScriptInput_Start();
bool ScriptInput_Active();

// The one call of both programs' loops at the end of every pass: shows the interface when the pass
// showed nothing, plays the script's lines of this pass, ends a ZQ_FRAMES run and moves the clock on.
void ScriptInput_PassEnd();
// The pass being run, from 1.
int ScriptInput_Pass();
// The program's exit code: 3 when a line could not act (its dialog or control was missing or disabled),
// otherwise `normal`.
int ScriptInput_ExitCode(int normal);

// A path the user gave relative to the folder the program started in (start-up changes the folder).
std::string ScriptInput_PathFromStart(const char* path);
// Saves what the main window shows (the interface included) as a 24-bit BMP.
bool ScriptInput_ShotSave(const char* path);

// Tests: forget the script, the pass count and the failure.
void ScriptInput_Reset();

// The run's trace (ZQ_TRACE=FILE): one line per mode or scene change, content file load and save (what,
// which file, the counts) and a last line with the final state, each led by the pass it happened in.
// Lines written on another thread (the model loader) wait for the main thread's next pass end, so a
// scripted run's trace comes out in the same order every time. Leans on platform/win/script_input.
#pragma once

// Appends one line (printf-style) when ZQ_TRACE is set; costs nothing otherwise.
void Trace_Line(const char* format, ...);
// Writes the lines other threads left (main thread, at the end of each pass).
void Trace_Flush();
// The last line, the final state ("end " and the text), and closes the file.
void Trace_Finish(const char* format, ...);
bool Trace_On();
// Tests: close the file and forget what waits.
void Trace_Reset();

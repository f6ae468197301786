// What both programs' loops do at the end of every pass for scripted and proof runs, and the seed of
// the random source. Leans on the loader, the trace and platform/win/script_input.
#pragma once

// End of a loop pass: under a script the background loads finish first (so the next pass sees them);
// the trace gets the loader's lines; then the script's pass end (interface, script lines, ZQ_FRAMES, clock).
void Run_PassEnd();
// The random source's seed: ZQ_SEED when set, 1 under a script, otherwise `otherwise`.
unsigned Run_RandomSeed(unsigned otherwise);

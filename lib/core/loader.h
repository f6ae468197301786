// The background model loader thread and the worker records.
#pragma once

struct CPU_WORKER {
    int state;
    int index;
};

class LibDataLoader;

// Starts the loader thread (static initialisation) and stops it (teardown).
LibDataLoader* Loader_Start();
void Loader_Stop(LibDataLoader* loader);
bool Loader_QueueEmpty();
void CPU_PossessionSet(int on);

// Model loading by name: the one load function every model file goes through (version read, reader
// picked by extension from a table, then the same finishing steps for every format), the load by folder
// and file that the background loader runs per request, the queued and waiting loads, and the optional
// shadow model. Leans on the model table (model3.h), the ZQP reader (zqp_file.h) and the loader
// (lib/core/loader.h).
#pragma once
#include "lib/model/model3.h"

// ---- types ----
// A reader fills the record of slot `id` from the file; false when the file cannot be read. `version` is
// the int32 after the file's 3-byte magic (only the ZQP reader uses it).
typedef bool (*MODEL3_READER)(int id, const char* path, int version);

struct MODEL3_READER_ENTRY {
    const char* extension;     // compared without regard to case with the text after the path's last dot
    const char* format;        // the format's name for log lines
    MODEL3_READER read;        // null while the importer is not part of the build
};

// ---- loads ----
// Loads a file into slot `id` (-1 makes a slot first): the id, or -1 when the load failed; a failed load
// releases the slot (the loader step frees it later).
int Model3_FileLoad(int id, const char* path);
// Sets the record's folder and file, then loads folder "\" file: the per-request load of the loader thread.
int Model3_FileLoadFolder(int id, const char* folder, const char* file);
// Waits, keeping the window's messages flowing, until the queued load of `id` has ended: true when the
// model loaded. Returns at once for -1. Gives up (the request withdrawn, the slot released) when the loader
// thread does not run.
bool Model3_LoadWait(int id);
// Queues the file and waits for it: the id, or -1 when it could not be queued or did not load.
int Model3_Load(const char* folder, const char* file);
int Model3_LoadFromCurrentFolder(const char* file);

// Reads another model file as the low-detail shadow model of `model`: its vertices (each with the nearest
// vertex of the main model) and polygons. False when the file does not load. Main thread only.
bool Model3_ShadowLoad(Model3* model, const char* path);

// ---- the reader table ----
const MODEL3_READER_ENTRY* Model3_ReaderTable(int* count);
// Puts an importer into its table entry (the interchange importers, and tests); false for an extension
// that has no entry.
bool Model3_ImporterSet(const char* extension, MODEL3_READER read);

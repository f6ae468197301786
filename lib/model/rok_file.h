// ROK import: a text model of one value per line (points, edges between points, faces of 3 or 4 edges
// with a colour number, a palette of 13 colours) into a model, one polygon per face with its own four
// vertex and colour slots. Leans on the model table (model3.h).
#pragma once
#include <cstdio>

// The next line of `file` into `buffer` (at most size - 1 characters, the line break removed; lines end
// in CR, LF, CR LF or LF CR; a longer line is continued by the next call). At the end of the file the
// text "no\n" and the buffer unchanged.
const char* ROK_ReadLine(char* buffer, int size, FILE* file);

// 1 when every section was read and model `id` was filled; 0 otherwise.
int Model3_ImportROK(int id, const char* path);
bool Model3_ReaderROK(int id, const char* path, int version);

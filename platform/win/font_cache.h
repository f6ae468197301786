// A built GUI font atlas kept in a file beside the program, so that a later start reads it back instead of
// rasterising every glyph again. The file names the font files it was built from with their sizes and
// times; when one of them changed (or the file is damaged, or from another build), it is not used and the
// atlas is built afresh. Leans on Dear ImGui's atlas records and the window layer's program path.
#pragma once
#include <string>
#include <vector>

struct ImFontAtlas;

// The cache file's path: beside the program.
std::string FontCache_Path();
// Fills the empty `atlas` (one font) from the file; false (atlas left empty) when there is no usable file.
bool FontCache_Load(ImFontAtlas* atlas, const std::string& path);
// Writes the built `atlas` (one font, from `fontFiles`) to the file, through a temporary file renamed over
// it; false when it could not be written (the program goes on without it).
bool FontCache_Save(const ImFontAtlas& atlas, const std::vector<std::string>& fontFiles, const std::string& path);

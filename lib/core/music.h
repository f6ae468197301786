// The second music path: a music manager made at start-up and released by the teardown, with one
// segment at a time. Neither program plays anything through it. Leans on the media player of
// platform/media (MIDI songs through the synthesizer, other files through the decoder).
#pragma once

void Music_Init();
void Music_Shutdown();
bool Music_ManagerExists();
bool Music_Load(const char* path);             // true on failure
void Music_Play(const char* name, bool loop);
bool Music_Stop();                             // true when a music was stopped
bool Music_Playing();
// Once per frame (from the media pump): the segment moves on by the clock and repeats when told to.
void Music_Update();

// The movie editor (edit mode 25): its state, the object and key operations, play and stop, and the
// dialogs that show the selected object. The core (edit_movie.cpp) and the dialogs
// (edit_movie_dialogs.cpp) share this header; the shell reaches the editor through its hooks.
// Leans on the library's movie (lib/scene/movie.h) and the shell's tool windows.
#pragma once
#include "lib/scene/movie.h"
#include "studio/shell/tool_windows.h"

// ---- types ----
enum { MOVIE_TOOL_MOVE = 0, MOVIE_TOOL_ROTATE = 1, MOVIE_TOOL_SCALE = 2 };

inline constexpr int kMovieZoomMin = 1, kMovieZoomMax = 64;
inline constexpr int kMovieIntervalMax = 60;        // 60 / interval must stay a whole rate of at least 1
inline constexpr int kMovieKeyListId = 1340;        // the key list of the object dialogs, the message list

struct EDIT_MOVIE {
    int tool;                     // MOVIE_TOOL_*
    int timelineX, timelineTop;   // the key window's name column width and first row
    int scrollX, scrollY;         // never above 0
    int zoom;                     // frames per 10 pixels of the timeline
    int otherScale;               // the key strips' scale before the mode was entered
    int changed;
    int savedFrame;               // the frame to come back to when playing stops
    int savedValid;
    int lastFrame;                // the frame the key window's scroll bar last showed
    int aviInterval;              // frames the movie advances per AVI frame
    MOVIE_KEY clipboard;
    int clipboardFull;
    int pressX, pressY;           // the views' drag anchor
    int lastX, lastY;             // the views' last mouse position
    int keyLastX, keyLastY;       // the key window's last mouse position
    WinHandle scrollBar;          // the key window's frame scroll bar
};
extern EDIT_MOVIE EditMovie;

// The dialogs, by their resources.
enum {
    MOVIE_W_MAIN, MOVIE_W_KEY, MOVIE_W_IMG, MOVIE_W_ZQA, MOVIE_W_ZQB, MOVIE_W_ZQO, MOVIE_W_ZQP, MOVIE_W_ZQE2,
    MOVIE_W_ZQE3, MOVIE_W_CAM, MOVIE_W_SCENE, MOVIE_W_WAVE, MOVIE_W_MES, MOVIE_W_RENDER, MOVIE_W_COUNT,
};
extern TOOL_WINDOW MovieWindows[MOVIE_W_COUNT];

// ---- operations ----
MOVIE_TRACK* EditMovie_Selected();
// The stage map in use and its character objects marked as the movie's (what a track's object gets).
void EditMovie_StageMark();
void EditMovie_New();
void EditMovie_AddImage();
void EditMovie_AddZQA();
void EditMovie_AddZQB();
void EditMovie_AddZQP();
void EditMovie_AddMessage();
void EditMovie_AddSound();
void EditMovie_ObjectCopy();
void EditMovie_ObjectDelete();
// Key operations on the selected object at the current frame; false when refused.
bool EditMovie_KeyCreate();
bool EditMovie_KeyDelete();
bool EditMovie_KeyCopy();
bool EditMovie_KeyCut();
bool EditMovie_KeyPaste();
int EditMovie_PrevKeyFrame(int frame);
int EditMovie_NextKeyFrame(int frame);
void EditMovie_FrameSet(int frame);   // kept within 0 .. frame count
// The key window's timeline, in its client coordinates.
void EditMovie_TimelineClick(int x, int y);
void EditMovie_KeyDrag(int dx);       // middle-button drag of the key at the current frame
void EditMovie_TimelineScroll(int dx, int dy);
void EditMovie_FrameCountSet(int count);
// Play reads the start and end fields of the key window: false (nothing happens) when either is not a
// number. `PlayFieldsRead` checks them without playing.
bool EditMovie_PlayFieldsRead(int* start, int* end);
bool EditMovie_Play();
void EditMovie_PlayToggle();
void EditMovie_ToolMove();
void EditMovie_ToolRotate();
void EditMovie_ToolScale();
void EditMovie_RefreshViews();
void EditMovie_ShowKindDlg();
void EditMovie_Wheel(bool back);
// Renders: one BMP of the next frame, or the AVI of the whole play range; false when refused.
bool EditMovie_RenderBmp(const char* name);
bool EditMovie_RenderAvi(const char* name, int interval);

// ---- dialogs (edit_movie_dialogs.cpp) ----
void EditMovie_DialogsOpen();
void EditMovie_DialogsClose();
void EditMovie_RenderDlgOpen();
void EditMovie_ListsFill();
void EditMovie_MessageListFill();
void EditMovie_SoundListFill();
WinLong MovieRenderDlgProc(WinHandle dialog, unsigned message, WinParam wParam, WinLong lParam);
// The window of the dialog that shows objects of `kind` (MOVIE_W_*), -1 for none.
int EditMovie_KindWindow(int kind);
// Tests: the editor's state and windows back to static initialisation.
void EditMovie_TestReset();

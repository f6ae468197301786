// The effect editor's tool dialogs: the image and 3D model lists, the key frame timeline with its
// scroll bar and mouse strip, the two key information dialogs and the 2D particle dialog; which of them
// show follows the selected part's kind. Leans on the effect editor (edit_effect.h), the library's
// image pool and model loads, and the dialog layer.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/image_pool.h"
#include "lib/core/library.h"
#include "lib/model/model_load.h"
#include "platform/text/text.h"
#include "platform/win/dialog.h"
#include "studio/resources/resources.h"
#include "studio/scene_edit/edit_effect.h"
#include "studio/shell/editor_hooks.h"
#include "studio/shell/key_strips.h"
#include "studio/shell/views.h"

// ---- internal helpers ----
namespace {

// Control id the key frame dialog gives the scroll bar it creates on initialisation;
// EditEffect_ScrollSync sends its range and position to the same id.
constexpr int kScrollBar = 1390;
// Layout of the strip in client pixels: frames start at x 150, part rows at y 84, each row 25
// high. TimelineClick turns clicks into frames and rows with these numbers, so the strip's drawing
// has to agree with them.
constexpr int kStripLeft = 150, kStripTop = 84, kRowHeight = 25;
const char* const kBlendNames[] = {"標準", "加算", "減算", "乗算"};

// Button states and last mouse position carried between messages of the key frame dialog. `px` and
// `py` mean nothing until `seen` is set.
struct DRAG_STATE { bool left, middle, right; int px, py; bool seen; };
DRAG_STATE g_keyDrag = {};

// Gives the window only while it still exists, so a handle left in the record after its window is
// gone comes back as null and callers need just one test.
WinHandle Window(int which) {
    WinHandle w = EditEffect_Window(which).window;
    return Win_WindowExists(w) ? w : nullptr;
}

void Fmt(WinHandle d, int id, const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    Dlg_ItemTextSet(d, id, text);
}
void Float(WinHandle d, int id, float v) { Fmt(d, id, "%3.3f", v); }
void Int(WinHandle d, int id, int v) { Dlg_ItemIntSet(d, id, v, true); }
void ReadFloat(WinHandle d, int id, float* v) { Dlg_ItemFloatGet(d, id, v); }
// Stores the number only when the field parses and fits 16 bits; otherwise the old value stays.
// 40000 is dropped rather than wrapping to -25536.
void ReadShort(WinHandle d, int id, int16_t* v) {
    bool ok = false;
    int n = Dlg_ItemIntGet(d, id, &ok, true);
    if (ok && n >= INT16_MIN && n <= INT16_MAX) *v = (int16_t)n;
}

// The order of the names is the meaning of the value: the combo's row number is stored in the
// key's `blend` as it is, so reordering the names would change what existing keys show.
void BlendComboFill(WinHandle d) {
    for (const char* name : kBlendNames) Dlg_ItemSend(d, 1365, CB_ADDSTRING, 0, (WinLong)(intptr_t)name);
}

// The controls of the particle dialog per channel value: speed, spread, acceleration, spread, offset, spread.
struct PARTICLE_ROW { int channel, component; int ids[6]; };
// Both the writing and the reading of the particle dialog go through this table, so a control
// cannot be shown from one value and stored into another. Ids are unique only within one dialog:
// 89 is the emit interval here but the z scale in the 3D key dialog.
const PARTICLE_ROW kParticleRows[] = {
    {EFFECT_CH_POSITION, 0, {108, 110, 91, 90, 127, 129}}, {EFFECT_CH_POSITION, 1, {109, 111, 92, 93, 128, 130}},
    {EFFECT_CH_ANGLE, 2, {119, 112, 94, 95, 131, 132}},    {EFFECT_CH_SCALE, 0, {120, 113, 96, 98, 133, 135}},
    {EFFECT_CH_SCALE, 1, {121, 114, 97, 99, 134, 136}},    {EFFECT_CH_COLOUR, 0, {122, 115, 100, 101, 137, 138}},
    {EFFECT_CH_COLOUR, 1, {123, 116, 102, 103, 139, 140}}, {EFFECT_CH_COLOUR, 2, {124, 117, 104, 105, 141, 142}},
    {EFFECT_CH_COLOUR, 3, {125, 118, 106, 107, 143, 144}},
};
// The order of `vectors` must match the order of `ids` in PARTICLE_ROW. Id 112, for example, is
// column 1 of the angle row with component 2, which gives `velocityRandom[2]` of the angle
// channel. The address returned is that of the channel's value, not of the local table, so it
// holds as long as the key does.
float* ChannelValue(EFFECT_KEY* k, const PARTICLE_ROW& row, int column) {
    EFFECT_CHANNEL& c = k->channels[row.channel];
    float* vectors[6] = {c.velocity, c.velocityRandom, c.acceleration, c.accelerationRandom, c.offset, c.offsetRandom};
    return &vectors[column][row.component];
}

// The key information controls shared by both dialogs; `three` adds z and the other two angles.
void KeyInfoWrite(WinHandle d, const EFFECT_KEY* k, bool three) {
    Float(d, 82, k->position[0]);
    Float(d, 83, k->position[1]);
    if (three) {
        Float(d, 84, k->position[2]);
        Float(d, 169, k->angle[0]);
        Float(d, 170, k->angle[1]);
        Float(d, 171, k->angle[2]);
        Float(d, 89, k->scale[2]);
    } else {
        // The flat dialog has no z field and uses control 84 for the one angle a 2D part turns by;
        // KeyInfoRead has to make the same distinction.
        Float(d, 84, k->angle[2]);
    }
    Float(d, 85, k->scale[0]);
    Float(d, 86, k->scale[1]);
    const int colours[4] = {1298, 1300, 1301, 1302};
    // Colours are shown without their fraction: 127.9 appears as 127.
    for (int i = 0; i < 4; ++i) Int(d, colours[i], (int)k->colour[i]);
    // A blend value outside 0 to 3 is shown as the first entry; the key itself is not changed by
    // showing it.
    Dlg_ItemSend(d, 1365, CB_SETCURSEL, (WinParam)(k->blend >= 0 && k->blend < 4 ? k->blend : 0), 0);
    // The three buttons show the editor's shared DragMode, not something held in the key.
    Dlg_ItemCheckSet(d, 1414, DragMode == 0);
    Dlg_ItemCheckSet(d, 1415, DragMode == 1);
    Dlg_ItemCheckSet(d, 1416, DragMode == 2);
}

// Counterpart of KeyInfoWrite, run when button 88 is pressed; the ids must stay paired with it.
// Blend and drag mode are left out because KeyInfoProc applies those the moment they are changed.
void KeyInfoRead(WinHandle d, EFFECT_KEY* k, bool three) {
    ReadFloat(d, 82, &k->position[0]);
    ReadFloat(d, 83, &k->position[1]);
    if (three) {
        ReadFloat(d, 84, &k->position[2]);
        ReadFloat(d, 169, &k->angle[0]);
        ReadFloat(d, 170, &k->angle[1]);
        ReadFloat(d, 171, &k->angle[2]);
        ReadFloat(d, 89, &k->scale[2]);
    } else {
        ReadFloat(d, 84, &k->angle[2]);
    }
    ReadFloat(d, 85, &k->scale[0]);
    ReadFloat(d, 86, &k->scale[1]);
    const int colours[4] = {1298, 1300, 1301, 1302};
    for (int i = 0; i < 4; ++i) ReadFloat(d, colours[i], &k->colour[i]);
}

// Index entries of a list (images or models) at or above a removed row move down one.
void ListRowRemoved(bool images, int row) {
    EFFECT_DATA* e = EditEffect_Data();
    if (!e) return;
    auto& list = images ? e->textures : e->models;
    // The remembered row can be 0 while the list is empty, so the row is checked against the list
    // before anything is erased.
    if (row < 0 || (size_t)row >= list.size()) return;
    list.erase(list.begin() + row);
    if (row > 0)
        for (EFFECT_PARTS& p : e->parts)
            for (EFFECT_KEY& k : p.keys) {
                // With row 2 removed, a key naming 3 now names 2, a key naming 1 is untouched, and
                // a key that named the removed row 2 falls to row 1.
                int32_t& index = images ? k.texture : k.model;
                if (index >= row) --index;
            }
    // The selection steps to the entry before the removed one and stops at 0.
    int& remembered = images ? EditEffect.imageRow : EditEffect.modelRow;
    remembered = remembered > 0 ? remembered - 1 : 0;
}

// Asks for a file and appends it to the image or model list when it lies in the data folder and loads.
void ListAdd(bool images) {
    const char* title = images ? "読み込むイメージファイルを選択して下さい" : "読み込む3Dモデルファイルを選択して下さい";
    const char* name = ZQ.FileOpenDialog(Win_MainWindow(), "*", title, "");
    if (name && name[0]) {
        // The name is copied at once, so nothing below depends on the buffer behind the dialog's
        // pointer.
        std::string file = name;
        char relative[256];
        // The folder is taken from the current folder, not from the chosen name, so this relies on
        // the file dialog leaving the current folder where the file lies.
        if (Edit_DataRelativeFolder(relative, sizeof relative)) {
            EFFECT_RESOURCE res = {};
            Text_CopyUtf8(res.folder, sizeof res.folder, relative);
            Text_CopyUtf8(res.file, sizeof res.file, file.c_str());
            char path[1024];
            std::snprintf(path, sizeof path, "%s\\%s\\%s", ZQ.DataFolder, res.folder, res.file);
            Text_CopyUtf8(res.path, sizeof res.path, path);
            if (images) {
                res.handle = Image_LoadPath(path);
            } else {
                // The model loader takes folder and file separately, while the image loader takes
                // the joined path.
                char folder[600];
                std::snprintf(folder, sizeof folder, "%s\\%s", ZQ.DataFolder, res.folder);
                res.handle = Model3_Load(folder, res.file);
            }
            EFFECT_DATA* e = EditEffect_Data();
            // The resource joins the list only if its load gave a handle of 0 or more. It goes at
            // the end, so the indices already stored in keys stay valid.
            if (e && res.handle >= 0) (images ? e->textures : e->models).push_back(res);
        }
    }
    if (images) EditEffect_ImageListFill();
    else EditEffect_ModelListFill();
    // The file dialog and the load can hold the program up for long, so the frame timing is
    // started afresh, also after a cancel.
    ZQ.FrameTimeReset();
}

// Shared procedure of the two list dialogs. Choosing a row only remembers it; a double click or
// button 88 also writes the row number into the key in force, where it serves as the index into
// the effect's list.
WinLong ListProc(bool images, WinHandle d, unsigned message, WinParam wParam) {
    TOOL_WINDOW& rec = EditEffect_Window(images ? EFFECT_DLG_IMAGES : EFFECT_DLG_MODELS);
    ToolWindow_Message(&rec, d, message);
    if (message != WM_COMMAND) {
        if (EditEffect_KeyInForce()) rec.refresh = 0;
        return 0;
    }
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    int listId = images ? 1373 : 148;
    // A reference to the remembered row, so assigning it below changes the selection that ListFill
    // restores.
    int& row = images ? EditEffect.imageRow : EditEffect.modelRow;
    EFFECT_KEY* key = EditEffect_KeyInForce();
    if (id == listId && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        int sel = (int)Dlg_ItemSend(d, listId, LB_GETCURSEL, 0, 0);
        // LB_GETCURSEL gives a negative value when nothing is selected; the remembered row is then
        // kept.
        if (sel >= 0) row = sel;
        if (code == LBN_DBLCLK && key) (images ? key->texture : key->model) = row;
        EditEffect_RefreshViews();
    } else if (id == (images ? 56 : 146)) {
        ListAdd(images);
    } else if (id == (images ? 57 : 147)) {
        ListRowRemoved(images, row);
        if (images) EditEffect_ImageListFill();
        else EditEffect_ModelListFill();
    } else if (id == 88 && key && !EditEffect_Data()->parts.empty()) {
        (images ? key->texture : key->model) = row;
        EditEffect_RefreshViews();
    }
    return 1;
}

WinLong ImageListProc(WinHandle d, unsigned m, WinParam w, WinLong) { return ListProc(true, d, m, w); }
WinLong ModelListProc(WinHandle d, unsigned m, WinParam w, WinLong) { return ListProc(false, d, m, w); }

// Selects the part whose row was hit and, right of the label column, also moves to the frame under
// the mouse. Called for a left press and for each move of a left drag, so dragging scrubs through
// the effect.
void TimelineClick(int x, int y) {
    EFFECT_DATA* e = EditEffect_Data();
    // Positions above the strip must be turned away here: integer division rounds toward zero, so
    // y 70 would otherwise count as row 0.
    if (!e || y < kStripTop) return;
    if (x >= kStripLeft) {
        // The scroll offset is zero or negative, so subtracting it adds the hidden part. With x
        // 250, offset -100 and scale 2 this is (250 + 100 - 150) * 2 / 10, frame 40.
        EditEffect_FrameSet((x - KeyStripScrollX - kStripLeft) * TimelineScale / 10);
    }
    // The strip draws its rows without the vertical scroll, so the click reads them the same way.
    int row = (y - kStripTop) / kRowHeight;
    if (row >= 0 && row < (int)e->parts.size()) CurrentModelSlot = row;
    // Done after the frame and the part are set, since both decide the key in force, and before
    // the refresh below, which refills the image list with this row selected.
    if (const EFFECT_KEY* k = EditEffect_KeyInForce()) EditEffect.imageRow = k->texture;
    EditEffect_KeyDlgEnable();
    EditEffect_RefreshViews();
}

void KeyFrameMouse(unsigned message, WinLong lParam) {
    // The coordinates are signed 16-bit halves; without the casts a position left of or above the
    // window would read as a large positive one.
    int x = (int16_t)(lParam & 0xFFFF), y = (int16_t)((lParam >> 16) & 0xFFFF);
    switch (message) {
        case WM_LBUTTONDOWN: g_keyDrag.left = true; TimelineClick(x, y); break;
        case WM_LBUTTONUP: g_keyDrag.left = false; EditEffect_KeyDlgEnable(); break;
        case WM_MBUTTONDOWN: g_keyDrag.middle = true; break;
        case WM_MBUTTONUP: g_keyDrag.middle = false; break;
        case WM_RBUTTONDOWN: g_keyDrag.right = true; break;
        case WM_RBUTTONUP: g_keyDrag.right = false; break;
        case WM_MOUSEMOVE: {
            // Windows also sends mouse moves when the pointer has not moved; those are dropped
            // here.
            if (g_keyDrag.seen && x == g_keyDrag.px && y == g_keyDrag.py) return;
            // Before any position is known the current one stands in for it, so the first move has
            // a distance of zero.
            int px = g_keyDrag.seen ? g_keyDrag.px : x, py = g_keyDrag.seen ? g_keyDrag.py : y;
            if (g_keyDrag.left && !g_keyDrag.middle && !g_keyDrag.right) {
                TimelineClick(x, y);
            } else if (g_keyDrag.middle && !g_keyDrag.left && !g_keyDrag.right && x != px) {
                int frames = TimelineScale * (x - px) / 12;
                // A slow drag moves fewer pixels than a frame takes, and the division gives 0; the
                // key still goes one frame in the drag's direction. At scale 4, 6 pixels give 2
                // frames and 1 pixel gives 1.
                if (frames == 0) frames = x > px ? 1 : -1;
                EditEffect_KeyMove(frames);
            } else if (g_keyDrag.right && !g_keyDrag.left && !g_keyDrag.middle) {
                // The strip scrolls two pixels for each pixel of the mouse. The offsets are held
                // at zero or below, so it cannot be pulled past its beginning.
                KeyStripScrollX += 2 * (x - px);
                KeyStripScrollY += 2 * (y - py);
                if (KeyStripScrollX > 0) KeyStripScrollX = 0;
                if (KeyStripScrollY > 0) KeyStripScrollY = 0;
            }
            EffectKeyRepaint = 1;
            break;
        }
        default: return;
    }
    // Only a move or a left press records the position; middle and right drags measure from the
    // last one recorded.
    if (message != WM_MOUSEMOVE && message != WM_LBUTTONDOWN) return;
    g_keyDrag.px = x;
    g_keyDrag.py = y;
    g_keyDrag.seen = true;
}

WinLong KeyFrameProc(WinHandle d, unsigned message, WinParam wParam, WinLong lParam) {
    TOOL_WINDOW& rec = EditEffect_Window(EFFECT_DLG_KEYS);
    // Run before the switch so that the shared tool window handling sees every message, including
    // those answered below.
    bool fill = ToolWindow_Message(&rec, d, message);
    EFFECT_DATA* e = EditEffect_Data();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    switch (message) {
        case WM_INITDIALOG:
            Dlg_ControlCreate(d, DLGC_SCROLLBAR, kScrollBar, "", 64, 60, 160, 18, 0);
            return 1;
        case WM_HSCROLL: {
            if (!inst || !e) return 0;
            // Starts from the instance's frame, so a scroll code not listed here, such as the end
            // of scrolling, leaves the frame as it is.
            int code = Win_LowWord(wParam), frame = inst->frame;
            if (code == SB_LINEUP) frame -= 1;
            else if (code == SB_LINEDOWN) frame += 1;
            else if (code == SB_PAGEUP) frame -= 60;
            else if (code == SB_PAGEDOWN) frame += 60;
            else if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) frame = Win_HighWord(wParam);
            EditEffect_FrameSet(frame);
            // The scroll bar does not move its own thumb; it is set from the frame the instance
            // really has after the call.
            EditEffect_ScrollSync();
            return 1;
        }
        case WM_GETMINMAXINFO: {
            auto* info = (WinMinMaxInfo*)(intptr_t)lParam;
            if (info) {
                info->minTrackSize = {646, 192};
                info->maxTrackSize = {1600, 1024};
            }
            return 1;
        }
        case WM_LBUTTONDBLCLK: EditEffect_KeyCreate(); return 1;
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
        case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MOUSEMOVE:
            KeyFrameMouse(message, lParam);
            return 1;
        case WM_COMMAND: break;
        default:
            if (fill && e) {
                Int(d, 1394, EditEffect.playStart);
                Int(d, 1395, EditEffect.playEnd);
                Int(d, 1392, e->frames);
            }
            return 0;
    }
    int id = Win_LowWord(wParam);
    int frame = inst ? inst->frame : 0;
    switch (id) {
        case 1393: {
            bool ok = false;
            int count = Dlg_ItemIntGet(d, 1392, &ok, true);
            if (!ok) ZQ.MessageShow(kEffectMsgFrameCount);
            else EditEffect_FrameCountSet(count);
            // Asks for the fields to be written again, so that a refused entry gives way to the
            // count the effect has.
            rec.refresh = 1;
            break;
        }
        case 1396: EditEffect_PlayToggle(); break;
        // The scale counts frames per ten pixels in TimelineClick: doubling shows more frames,
        // halving fewer. It is kept between 1 and 64; at 0 every click would land on frame 0.
        case 1399: TimelineScale = TimelineScale * 2 > 64 ? 64 : TimelineScale * 2; EffectKeyRepaint = 1; break;
        case 1400: TimelineScale = TimelineScale / 2 < 1 ? 1 : TimelineScale / 2; EffectKeyRepaint = 1; break;
        case 1403: EditEffect_FrameSet(0); break;
        case 1404: EditEffect_FrameSet(EditEffect_PrevKeyFrame(frame)); break;
        case 1405: EditEffect_FrameSet(frame - 1); break;
        case 1406: EditEffect_FrameSet(frame + 1); break;
        case 1407: EditEffect_FrameSet(EditEffect_NextKeyFrame(frame)); break;
        case 1409: EditEffect_KeyCreate(); break;
        case 1410: EditEffect_KeyCopy(); break;
        case 1411: EditEffect_KeyCut(); break;
        case 1412: EditEffect_KeyPaste(); break;
        case 1413: EditEffect_KeyDelete(); break;
        default: return 1;
    }
    // Any command handled above may have changed the frame or the frame count, so the scroll bar
    // is brought in line once here; unknown ids have already returned.
    EditEffect_ScrollSync();
    return 1;
}

// Writes the key in force into the dialog (the key information dialogs and the particle dialog).
void KeyDialogWrite(int which, WinHandle d) {
    EFFECT_DATA* e = EditEffect_Data();
    EFFECT_KEY* k = EditEffect_KeyInForce();
    // Leaves the controls as they are when the editor is in another mode or there is no key to
    // show.
    if (ZQ.EditMode != 21 || !e || e->parts.empty() || !k || !d) return;
    if (which != EFFECT_DLG_PARTICLE) {
        KeyInfoWrite(d, k, which == EFFECT_DLG_INFO3D);
        return;
    }
    Int(d, 89, k->emitInterval);
    Int(d, 126, k->emitCount);
    for (const PARTICLE_ROW& row : kParticleRows)
        for (int c = 0; c < 6; ++c) Float(d, row.ids[c], *ChannelValue(k, row, c));
}

// Shared procedure of the 2D and 3D key dialogs. The blend combo and the drag mode buttons act at
// once, while typed numbers wait for button 88, so a half-typed value does not reach the key.
WinLong KeyInfoProc(bool three, WinHandle d, unsigned message, WinParam wParam) {
    TOOL_WINDOW& rec = EditEffect_Window(three ? EFFECT_DLG_INFO3D : EFFECT_DLG_INFO2D);
    if (ToolWindow_Message(&rec, d, message)) KeyDialogWrite(three ? EFFECT_DLG_INFO3D : EFFECT_DLG_INFO2D, d);
    if (message == WM_INITDIALOG) {
        BlendComboFill(d);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    int id = Win_LowWord(wParam), code = Win_HighWord(wParam);
    EFFECT_KEY* k = EditEffect_KeyInForce();
    EFFECT_DATA* e = EditEffect_Data();
    if (id == 1365 && code == CBN_SELCHANGE && k) {
        int sel = (int)Dlg_ItemSend(d, 1365, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < 4) k->blend = sel;
    } else if (id == 88 && k && e && !e->parts.empty()) {
        KeyInfoRead(d, k, three);
    } else if (id >= 1414 && id <= 1416) {
        // The buttons 1414, 1415 and 1416 follow one another in the order of the modes 0, 1 and 2.
        DragMode = id - 1414;
    } else {
        return 1;
    }
    EditEffect_RefreshViews();
    return 1;
}

WinLong KeyInfo2DProc(WinHandle d, unsigned m, WinParam w, WinLong) { return KeyInfoProc(false, d, m, w); }
WinLong KeyInfo3DProc(WinHandle d, unsigned m, WinParam w, WinLong) { return KeyInfoProc(true, d, m, w); }

WinLong Particle2DProc(WinHandle d, unsigned message, WinParam wParam, WinLong) {
    TOOL_WINDOW& rec = EditEffect_Window(EFFECT_DLG_PARTICLE);
    if (ToolWindow_Message(&rec, d, message)) KeyDialogWrite(EFFECT_DLG_PARTICLE, d);
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    // The selected slot can lie past the end when the instance has fewer parts than before; it
    // falls back to the first part before the key is looked up below.
    if (inst && CurrentModelSlot >= (int)inst->parts.size()) CurrentModelSlot = 0;
    if (message != WM_COMMAND || Win_LowWord(wParam) != 88) return message == WM_COMMAND ? 1 : 0;
    EFFECT_KEY* k = EditEffect_KeyInForce();
    EFFECT_DATA* e = EditEffect_Data();
    if (k && e && !e->parts.empty()) {
        ReadShort(d, 89, &k->emitInterval);
        ReadShort(d, 126, &k->emitCount);
        for (const PARTICLE_ROW& row : kParticleRows)
            for (int c = 0; c < 6; ++c) ReadFloat(d, row.ids[c], ChannelValue(k, row, c));
    }
    // The dialog is filled again from the key, which replaces entries that were not accepted with
    // the stored values.
    rec.refresh = 1;
    return 1;
}

// Ties a dialog resource name to its procedure and its tool window slot.
struct DIALOG_PLACE { const char* name; WinProc proc; int which; };
const DIALOG_PLACE kDialogs[] = {
    {"140", ImageListProc, EFFECT_DLG_IMAGES},  {"142", ModelListProc, EFFECT_DLG_MODELS},
    {"60", KeyFrameProc, EFFECT_DLG_KEYS},      {"59", KeyInfo2DProc, EFFECT_DLG_INFO2D},
    {"143", KeyInfo3DProc, EFFECT_DLG_INFO3D},  {"139", Particle2DProc, EFFECT_DLG_PARTICLE},
};

// Rebuilds the list box from the effect. Without an effect the box is still emptied, so no rows of
// an earlier one remain.
void ListFill(bool images) {
    WinHandle d = Window(images ? EFFECT_DLG_IMAGES : EFFECT_DLG_MODELS);
    EFFECT_DATA* e = EditEffect_Data();
    int id = images ? 1373 : 148;
    if (!d) return;
    Dlg_ItemSend(d, id, LB_RESETCONTENT, 0, 0);
    if (!e) return;
    const auto& list = images ? e->textures : e->models;
    for (size_t i = 0; i < list.size(); ++i) {
        char text[300];
        // The number shown counts from 0 and is the same index the keys store.
        std::snprintf(text, sizeof text, "%2d : %s", (int)i, list[i].file);
        Dlg_ItemSend(d, id, LB_ADDSTRING, 0, (WinLong)(intptr_t)text);
    }
    // Resetting the contents dropped the selection, so it is set again. LB_SETCURSEL sends no
    // LBN_SELCHANGE, so this does not lead back into ListProc.
    Dlg_ItemSend(d, id, LB_SETCURSEL, (WinParam)(images ? EditEffect.imageRow : EditEffect.modelRow), 0);
}

}  // namespace

// ---- public functions ----
void EditEffect_ImageListFill() { ListFill(true); }
void EditEffect_ModelListFill() { ListFill(false); }

void EditEffect_DialogsOpen() {
    int sw = 0, sh = 0;
    Edit_ScreenSizeGet(&sw, &sh);
    // Left, top, width and height by EFFECT_DLG_ value, not by the order of kDialogs. On a screen
    // 1280 wide the image list starts at x 1030.
    const int rects[6][4] = {{sw - 250, 32, 180, 281}, {sw - 200, 320, 180, 281}, {0, sh - 342, 1024, 323},
                             {0, 318, 155, 296},       {150, 345, 155, 361},      {sw - 450, 620, 440, 281}};
    for (const DIALOG_PLACE& p : kDialogs) {
        TOOL_WINDOW& rec = EditEffect_Window(p.which);
        // A dialog that is already open keeps its place and visibility, so calling this twice does
        // no harm to it.
        if (Window(p.which)) continue;
        const int* r = rects[p.which];
        rec.x = r[0];
        rec.y = r[1];
        WinHandle w = ToolWindow_Open(&rec, StudioRes_Dialog(p.name), p.proc, true);
        if (!w) continue;
        Win_WindowMove(w, r[0], r[1], r[2], r[3], true);
        // Only the key frame dialog shows from the start; the others follow the selected part.
        Win_WindowShow(w, p.which == EFFECT_DLG_KEYS);
    }
    // Forgets buttons held when the dialogs were last used; a release that never arrived would
    // otherwise leave a drag running.
    g_keyDrag = {};
    // -1 matches no frame; it stays until EditEffect_ScrollSync has a window and an instance to
    // record a frame from.
    EditEffect.lastFrame = -1;
    EditEffect_ScrollSync();
    EditEffect_ImageListFill();
    EditEffect_ModelListFill();
    // Opening the tool windows can take the focus, so it is handed back to the main window.
    if (Win_MainWindow()) Win_FocusSet(Win_MainWindow());
}

void EditEffect_DialogsClose() {
    for (int i = 0; i < kToolSlots; ++i) ToolWindow_Close(&EditEffect_Window(i));
}

void EditEffect_ScrollSync() {
    WinHandle d = Window(EFFECT_DLG_KEYS);
    EFFECT_DATA* e = EditEffect_Data();
    EFFECT_INSTANCE* inst = EditEffect_Instance();
    if (!d || !e || !inst) return;
    // The range ends at the last frame: a position past it would name a frame the tables do not have.
    Dlg_ItemSend(d, kScrollBar, SBM_SETRANGE, 0, e->frames > 0 ? e->frames - 1 : 0);
    // Sent after the range, because a scroll bar limits its position to the range it has at that
    // moment.
    Dlg_ItemSend(d, kScrollBar, SBM_SETPOS, (WinParam)inst->frame, 1);
    EditEffect.lastFrame = inst->frame;
}

void EditEffect_RefreshViews() {
    for (int which : {EFFECT_DLG_IMAGES, EFFECT_DLG_KEYS, EFFECT_DLG_INFO2D, EFFECT_DLG_INFO3D, EFFECT_DLG_PARTICLE})
        EditEffect_Window(which).refresh = 1;
    // The image list is refilled directly; its refresh flag only gets cleared in ListProc and does
    // not fill the box.
    EditEffect_ImageListFill();
    Studio_RedrawAll();
    EffectKeyRepaint = 1;
}

// Shows the dialogs that suit the selected part's kind and hides the rest. It has to be called
// after CurrentModelSlot changes; without a part the windows stay as they are.
void EditEffect_KeyDlgEnable() {
    EFFECT_PARTS* p = EditEffect_Part();
    if (!p) return;
    int kind = p->kind;
    // Relies on the order of the kinds: those up to EFFECT_KIND_OBJ2 count as flat, so a new 2D
    // kind has to be placed before it.
    bool flat = kind <= EFFECT_KIND_OBJ2;
    // In the order of the EFFECT_DLG_ values, since the loop uses its counter as the slot. The key
    // frame dialog shows for every kind.
    const bool show[6] = {flat, kind == EFFECT_KIND_MODEL || kind == EFFECT_KIND_PARTICLE3D, true, flat, !flat,
                          kind == EFFECT_KIND_PARTICLE};
    for (int i = 0; i < 6; ++i)
        if (WinHandle w = Window(i)) Win_WindowShow(w, show[i]);
}

void EditEffect_DlgRefresh() {
    for (int which : {EFFECT_DLG_INFO2D, EFFECT_DLG_INFO3D, EFFECT_DLG_PARTICLE}) {
        TOOL_WINDOW& rec = EditEffect_Window(which);
        WinHandle d = Window(which);
        // The flag is kept while the window or the key is absent, so the request is carried out on
        // a later call once both are there.
        if (!d || rec.refresh != 1 || !EditEffect_KeyInForce()) continue;
        rec.refresh = 0;
        KeyDialogWrite(which, d);
    }
}

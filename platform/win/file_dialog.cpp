// The file and folder dialogs: scripted answers, the drawn dialog (an ImGui modal over the main window
// run by the interface's modal loop) and the report of every answer. Leans on platform/win/gui and
// platform/text (paths written with '\' or in another letter case).
#include "platform/win/file_dialog.h"

#include <fnmatch.h>
#include <imgui.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/win/gui.h"

namespace fs = std::filesystem;

// ---- types ----
namespace {
// Gets a file or folder choice from a scripted answer or from a modal drawn with ImGui, and hands
// it to the caller's buffer in one shared format. Win_FileDialogRun takes a scripted answer first,
// cancels when there is none and no interface can be shown, and otherwise lets InterfaceRun call
// DialogFrame until it reports that it is done. The drawn dialog keeps its state in one DialogUi:
// clicks and keys change it, Accept checks the choice, and Finish stores the outcome. Both ways
// share the helpers that join, resolve and extend paths, and both public functions end in Deliver
// and Report.
struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};

struct Entry {
    std::string name;
    bool folder;
};

// Lives on InterfaceRun's stack for the whole modal run; DialogFrame gets its address each frame
// and also builds the popup's id from it.
struct DialogUi {
    const WinFileDialog* d = nullptr;
    std::string folder;
    char name[1024] = {};
    std::vector<FilterEntry> filters;
    int filter = 0;
    std::vector<Entry> entries;
    // Set when the folder or the filter changes, cleared by EntriesRead. Until then the entries
    // still belong to the old view.
    bool refresh = true;
    // Indices into entries, valid only until the next read. The set is ordered, so chosen files
    // come out in list order, not click order.
    std::set<int> picked;          // multiple selection
    int selected = -1;
    int frames = 0;
    bool opened = false, done = false, ok = false;
    // While true, the confirmation popup is open and pendingPath holds the path waiting for the
    // answer.
    bool askOverwrite = false;
    std::string pendingPath;
    std::string result;            // as Win_FileDialogRun hands it out (NULs inside for multiple files)
    std::string error;
};

// ---- internal helpers ----
const char* KindName(WinFileDialogKind k) {
    return k == WFD_OPEN ? "FileOpenDialog" : k == WFD_SAVE ? "FileSaveDialog" : "FolderSelectDialog";
}

std::string Slashes(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

bool IsFolder(const std::string& p) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one; a failing call counts as
    // no folder.
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string CurrentFolder() {
    char buf[4096];
    Text_FolderCurrentGet(buf, sizeof buf);
    return buf;
}

// A path as a dialog hands it out: '\' and '/' read alike, each name matched without regard to
// letter case where the exact one is missing, and "." and ".." taken out.
std::string Resolve(const std::string& path) {
    std::vector<char> resolved(path.size() + 4096);
    Text_PathResolve(Slashes(path).c_str(), resolved.data(), (int)resolved.size());
    // Works on the text alone, without following links: "/a/../b" becomes "/b". Trailing slashes
    // are then dropped so that NamePart finds the last name, but a lone "/" stays.
    std::string p = fs::path(resolved.data()).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// A name typed or scripted, joined to the folder the dialog shows (not resolved yet).
std::string JoinRaw(const std::string& folder, const std::string& name) {
    std::string n = Slashes(name);
    // An absolute name ignores the folder: "/a" with "b\c" gives "/a/b/c", while "/a" with "/x"
    // gives "/x".
    return (!n.empty() && n[0] == '/') ? n : (folder.empty() ? n : folder + "/" + n);
}

std::string Join(const std::string& folder, const std::string& name) { return Resolve(JoinRaw(folder, name)); }

std::string FolderPart(const std::string& path) {
    size_t cut = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d", so the result can be tested
    // with IsFolder in each case.
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string NamePart(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string WithDefaultExtension(const WinFileDialog* d, const std::string& path) {
    const char* ext = d->defaultExtension;
    if (!ext || !*ext || !std::strcmp(ext, "*")) return path;
    std::string base = NamePart(path);
    // Only the last name is looked at, so a dot in a folder name doesn't count. With "txt",
    // "/d.1/save" becomes "/d.1/save.txt", while "v1.2" already has a dot and stays.
    if (base.find('.') != std::string::npos) return path;
    return path + "." + ext;
}

std::vector<FilterEntry> FiltersParse(const char* filter) {
    std::vector<FilterEntry> out;
    if (filter) {
        // The filter is a run of NUL-ended pairs, description then patterns, closed by an empty
        // string: "Text\0*.txt;*.log\0\0" gives one entry with two patterns.
        for (const char* p = filter; *p;) {
            FilterEntry f;
            f.description = p;
            p += std::strlen(p) + 1;
            std::string patterns = p;
            // If the patterns are missing, p already stands on the closing NUL; stepping over it
            // would read past the end of the filter.
            if (*p) p += std::strlen(p) + 1;
            size_t start = 0;
            while (start <= patterns.size()) {
                size_t semi = patterns.find(';', start);
                std::string one = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
                while (!one.empty() && one.front() == ' ') one.erase(one.begin());
                if (!one.empty()) f.patterns.push_back(one);
                if (semi == std::string::npos) break;
                start = semi + 1;
            }
            out.push_back(f);
        }
    }
    // The list is never empty, so the filter index 0 can be used without a check.
    if (out.empty()) out.push_back({"*.*", {"*.*"}});
    return out;
}

bool Matches(const FilterEntry& f, const std::string& name) {
    for (const std::string& p : f.patterns) {
        // Needed because fnmatch takes "*.*" literally and would refuse a name without a dot, such
        // as "README".
        if (p == "*" || p == "*.*") return true;   // every file, with or without an extension
        if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    }
    return false;
}

std::string OverwriteQuestion(const std::string& path) {
    return NamePart(path) + " は既に存在します。\n上書きしますか?";
}

// The result of several chosen files: the folder, then each name, each ended by a NUL, then a NUL.
std::string MultiResult(const std::vector<std::string>& paths) {
    // The paths must not be empty and must share a folder, since it is taken from the first. Two
    // files give "/d\0a\0b\0\0"; a single one gives its full path, "/d/a\0\0", with no separate
    // folder.
    std::string r;
    if (paths.size() == 1) {
        r = paths[0];
        r.push_back('\0');
        r.push_back('\0');
        return r;
    }
    r = FolderPart(paths[0]);
    r.push_back('\0');
    for (const std::string& p : paths) {
        r += NamePart(p);
        r.push_back('\0');
    }
    r.push_back('\0');
    return r;
}

// Returns false for a cancel as well as for an answer that can't be used; the note is filled in
// only when a folder doesn't exist.
bool ScriptedAnswer(const WinFileDialog* d, const std::string& initial, const std::string& answer, std::string* result,
                    std::string* note) {
    if (!strcasecmp(answer.c_str(), "Cancel")) return false;
    // An empty answer or exactly "OK" accepts what the dialog would start with: the initial
    // folder, or the default name, without which it counts as a cancel.
    bool useDefault = answer.empty() || answer == "OK";
    if (d->kind == WFD_FOLDER) {
        std::string folder = useDefault ? initial : Join(initial, answer);
        if (!IsFolder(folder)) {
            *note = "no such folder";
            return false;
        }
        *result = folder;
        return true;
    }
    std::vector<std::string> names;
    if (useDefault) {
        if (!d->defaultName || !*d->defaultName) return false;
        names.emplace_back(d->defaultName);
    } else {
        size_t start = 0;
        // Names are separated by '|', and empty pieces are skipped: "a.txt||b.txt" gives two
        // names.
        while (start <= answer.size()) {
            size_t bar = answer.find('|', start);
            std::string one = answer.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (!one.empty()) names.push_back(one);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    std::vector<std::string> paths;
    for (const std::string& n : names) {
        // The extension is added before resolving, so the search that ignores letter case looks
        // for the final name.
        std::string path = Resolve(WithDefaultExtension(d, JoinRaw(initial, n)));
        // Only the folder has to exist; the file itself is not checked, not even for an open
        // dialog.
        if (!IsFolder(FolderPart(path))) {
            *note = "no such folder";
            return false;
        }
        paths.push_back(path);
    }
    if (paths.empty()) return false;
    if (d->kind == WFD_SAVE && d->overwritePrompt && IsFile(paths[0])) {
        int r = Win_MessageBox(d->owner, OverwriteQuestion(paths[0]).c_str(), d->title ? d->title : "", MB_YESNO | MB_ICONWARNING);
        if (r != IDYES) return false;
    }
    *result = d->multiSelect ? MultiResult(paths) : paths[0];
    return true;
}

// ---- the drawn dialog ----
void EntriesRead(DialogUi& ui) {
    ui.entries.clear();
    // Both selections are indices into the list just cleared and would point at other files after
    // the read.
    ui.picked.clear();
    ui.selected = -1;
    std::error_code ec;
    // The error-code forms don't throw: an unreadable folder shows as an empty list, and an error
    // midway ends it early.
    for (fs::directory_iterator it(ui.folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.empty() || n[0] == '.') continue;
        std::error_code tec;
        bool folder = it->is_directory(tec);
        if (ui.d->kind == WFD_FOLDER && !folder) continue;
        // The filter applies to files only, so folders stay reachable under any filter.
        if (!folder && !Matches(ui.filters[(size_t)ui.filter], n)) continue;
        ui.entries.push_back({n, folder});
    }
    // Folders come first, then names without regard to letter case.
    std::sort(ui.entries.begin(), ui.entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder) return a.folder;
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    ui.refresh = false;
}

void FolderEnter(DialogUi& ui, const std::string& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(folder, ec);
    // If the path can't be made canonical, it is shown as given. The list is not read here,
    // because a caller may still be looping over the old entries.
    ui.folder = ec ? folder : p.string();
    ui.refresh = true;
}

// Only records the outcome. The popup is closed at the end of DialogFrame, so this may be called
// from inside the list or the overwrite question.
void Finish(DialogUi& ui, bool ok, const std::string& result) {
    ui.ok = ok;
    ui.result = result;
    ui.done = true;
}

void Accept(DialogUi& ui) {
    std::string typed = ui.name;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    while (!typed.empty() && typed.front() == ' ') typed.erase(typed.begin());
    if (ui.d->kind == WFD_FOLDER) {
        // A typed name comes first, then the highlighted folder, and with neither the folder being
        // shown.
        std::string chosen = typed.empty() ? (ui.selected >= 0 ? Join(ui.folder, ui.entries[(size_t)ui.selected].name) : ui.folder)
                                           : Join(ui.folder, typed);
        if (IsFolder(chosen)) Finish(ui, true, chosen);
        else ui.error = "フォルダが見つかりません。";
        return;
    }
    // Several picked files outrank the name field, which holds only the last one clicked. A single
    // pick takes the ordinary way below.
    if (ui.d->multiSelect && ui.picked.size() > 1) {
        std::vector<std::string> paths;
        for (int i : ui.picked) paths.push_back(ui.folder + "/" + ui.entries[(size_t)i].name);
        Finish(ui, true, MultiResult(paths));
        return;
    }
    if (typed.empty()) return;
    // Tried as a folder before the default extension is added; otherwise typing "docs" would look
    // for "docs.txt" instead of entering the folder.
    std::string path = Join(ui.folder, typed);
    if (IsFolder(path)) {
        FolderEnter(ui, path);
        ui.name[0] = 0;
        return;
    }
    path = Resolve(WithDefaultExtension(ui.d, JoinRaw(ui.folder, typed)));
    if (!IsFolder(FolderPart(path))) {
        ui.error = "フォルダが見つかりません。";
        return;
    }
    if (ui.d->kind == WFD_SAVE && ui.d->overwritePrompt && IsFile(path)) {
        // The answer comes in a later frame, so the path is parked and DialogFrame finishes the
        // job.
        ui.askOverwrite = true;
        ui.pendingPath = path;
        return;
    }
    Finish(ui, true, ui.d->multiSelect ? MultiResult({path}) : path);
}

bool DialogFrame(void* p) {
    DialogUi& ui = *static_cast<DialogUi*>(p);
    if (ui.refresh) EntriesRead(ui);
    char id[320];
    // ImGui takes the id only from "###" on, so the title doesn't affect it, and the address sets
    // it apart from any other dialog's.
    std::snprintf(id, sizeof id, "%s###zqfiledialog%p", ui.d->title ? ui.d->title : "", p);
    if (!ui.opened) {
        ImGui::OpenPopup(id);
        ui.opened = true;
    }
    ++ui.frames;
    ImGuiIO& io = ImGui::GetIO();
    // At most 640 x 440, with 20 pixels spared on a small display: a width of 500 gives 480. It
    // applies only as the window appears, so later resizing holds.
    ImGui::SetNextWindowSize(ImVec2(std::min(640.0f, io.DisplaySize.x - 20), std::min(440.0f, io.DisplaySize.y - 20)),
                             ImGuiCond_Appearing);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_NoSavedSettings)) return ui.done;

    ImGui::TextUnformatted("場所:");
    ImGui::SameLine();
    ImGui::TextUnformatted(ui.folder.c_str());
    ImGui::SameLine();
    if (ImGui::Button("上へ")) FolderEnter(ui, FolderPart(ui.folder));
    // The button above may have changed the folder; reading again now keeps the old entries from
    // being drawn under the new path.
    if (ui.refresh) EntriesRead(ui);

    // A negative child height leaves that much room beneath the list: two rows for a folder
    // dialog, four where the name and type fields are drawn too.
    float below = ImGui::GetFrameHeightWithSpacing() * (ui.d->kind == WFD_FOLDER ? 2.0f : 4.0f);
    if (ImGui::BeginChild("##entries", ImVec2(0, -below), true)) {
        for (int i = 0; i < (int)ui.entries.size(); ++i) {
            const Entry& e = ui.entries[(size_t)i];
            bool isSelected = ui.picked.count(i) || i == ui.selected;
            ImVec2 at = ImGui::GetCursorPos();
            ImGui::PushID(i);
            // The row has a fixed hidden label made unique by its index, and the name is drawn
            // over it as text. A file name containing "##" is thus shown whole and doesn't alter
            // the id.
            bool clicked = ImGui::Selectable("##entry", isSelected,
                                             ImGuiSelectableFlags_AllowDoubleClick | ImGuiSelectableFlags_AllowItemOverlap);
            ImGui::PopID();
            ImGui::SetCursorPos(at);
            ImGui::Text(e.folder ? "[%s]" : "%s", e.name.c_str());
            if (!clicked) continue;
            bool twice = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            if (e.folder) {
                ui.selected = i;
                if (twice) {
                    FolderEnter(ui, ui.folder + "/" + e.name);
                    ui.name[0] = 0;
                    // ui.folder has already changed, so the remaining rows, still of the old
                    // folder, must not be handled.
                    break;
                }
                continue;
            }
            if (ui.d->multiSelect && io.KeyCtrl) {
                // A click with Ctrl toggles: insert reports false when the index was already
                // there, and it is then removed.
                if (!ui.picked.insert(i).second) ui.picked.erase(i);
            } else {
                ui.picked = {i};
            }
            ui.selected = i;
            std::snprintf(ui.name, sizeof ui.name, "%s", e.name.c_str());
            if (twice) Accept(ui);
        }
    }
    ImGui::EndChild();

    bool accept = false;
    if (ui.d->kind != WFD_FOLDER) {
        // Only in the first two frames, so that the focus can move elsewhere afterwards.
        if (ui.frames <= 2) ImGui::SetKeyboardFocusHere();
        if (ImGui::InputText("ファイル名", ui.name, sizeof ui.name, ImGuiInputTextFlags_EnterReturnsTrue)) accept = true;
        std::vector<const char*> labels;
        for (const FilterEntry& f : ui.filters) labels.push_back(f.description.c_str());
        if (ImGui::Combo("ファイルの種類", &ui.filter, labels.data(), (int)labels.size())) ui.refresh = true;
    }
    if (!ui.error.empty()) ImGui::TextUnformatted(ui.error.c_str());
    const char* okLabel = ui.d->kind == WFD_OPEN ? "開く" : ui.d->kind == WFD_SAVE ? "保存" : "OK";
    if (ImGui::Button(okLabel, ImVec2(96, 0))) accept = true;
    ImGui::SameLine();
    bool cancel = ImGui::Button("キャンセル", ImVec2(96, 0));
    // While the overwrite question is open, Enter and Escape belong to it; without this test
    // Escape would cancel the whole dialog too.
    if (!ui.askOverwrite && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        if (ImGui::IsKeyPressed(VK_ESCAPE, false)) cancel = true;
        // A folder dialog has no name field to report Enter, so the key is read directly.
        if (ui.d->kind == WFD_FOLDER && ImGui::IsKeyPressed(VK_RETURN, false)) accept = true;
    }
    if (cancel) Finish(ui, false, "");
    else if (accept) Accept(ui);

    // Opened here and not in Accept, which can run inside the list's child window, where ImGui
    // would form a different popup id and the one begun below would stay closed.
    if (ui.askOverwrite) ImGui::OpenPopup("上書きの確認");
    if (ImGui::BeginPopupModal("上書きの確認", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::TextUnformatted(OverwriteQuestion(ui.pendingPath).c_str());
        bool yes = ImGui::Button("はい", ImVec2(96, 0));
        ImGui::SameLine();
        bool no = ImGui::Button("いいえ", ImVec2(96, 0));
        if (ImGui::IsKeyPressed(VK_RETURN, false)) yes = true;
        if (ImGui::IsKeyPressed(VK_ESCAPE, false)) no = true;
        // "No" only closes the question; the file dialog stays open with the typed name unchanged.
        if (yes || no) {
            ui.askOverwrite = false;
            ImGui::CloseCurrentPopup();
            if (yes) Finish(ui, true, ui.d->multiSelect ? MultiResult({ui.pendingPath}) : ui.pendingPath);
        }
        ImGui::EndPopup();
    }
    // Must stand after the inner popup has ended, so that it closes the file dialog itself and not
    // the question.
    if (ui.done) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return ui.done;
}

std::string InitialFolder(const WinFileDialog* d) {
    std::string f = d->initialFolder && *d->initialFolder ? Join("", d->initialFolder) : CurrentFolder();
    // A missing initial folder falls back to the current one instead of failing the dialog.
    if (f.empty() || !IsFolder(f)) f = CurrentFolder();
    return f;
}

bool InterfaceRun(const WinFileDialog* d, std::string* result) {
    DialogUi ui;
    ui.d = d;
    ui.filters = FiltersParse(d->filter);
    // The caller counts filters from 1: index 2 selects entry 1, and 0 or a number past the end
    // selects the first.
    ui.filter = d->filterIndex >= 1 && d->filterIndex <= (int)ui.filters.size() ? d->filterIndex - 1 : 0;
    FolderEnter(ui, InitialFolder(d));
    if (d->defaultName) std::snprintf(ui.name, sizeof ui.name, "%s", d->defaultName);
    if (!Gui_ModalRun(DialogFrame, &ui)) return false;
    *result = ui.result;
    return ui.ok;
}

// Hands a result to the caller's buffer whole or not at all.
bool Deliver(const std::string& result, char* out, int outSize) {
    // One byte more for the closing NUL: "/d/a" needs 5. The copy below goes by length, because a
    // multiple result has NULs inside.
    if ((int)result.size() + 1 > outSize) return false;
    std::memcpy(out, result.data(), result.size());
    out[result.size()] = 0;
    return true;
}

void Report(const WinFileDialog* d, bool ok, const std::string& result, const char* how, const std::string& note) {
    // NULs would cut the line short, so they become '|' and the trailing ones are dropped:
    // "/d\0a\0b\0\0" is reported as "/d|a|b".
    std::string shown = result;
    for (char& c : shown)
        if (!c) c = '|';
    while (!shown.empty() && shown.back() == '|') shown.pop_back();
    std::string line = std::string(KindName(d->kind)) + " [" + (d->title ? d->title : "") + "] -> " +
                       (ok ? shown : std::string("Cancel")) + " (" + how + (note.empty() ? "" : ", " + note) + ")";
    Win_ReportLine(line.c_str());
}
}  // namespace

// ---- public functions ----
bool Win_FileDialogRun(const WinFileDialog* d, char* out, int outSize) {
    // Two bytes are the least, since a cancel leaves two NULs, an empty result for readers of
    // either format.
    if (!d || !out || outSize < 2) return false;
    out[0] = out[1] = 0;
    std::string initial = InitialFolder(d);
    std::string result, note;
    const char* how = "scripted";
    bool ok = false;
    char answer[4096];
    // A scripted answer wins even where the interface could be shown.
    if (Win_ScriptAnswerPop(answer, sizeof answer)) {
        ok = ScriptedAnswer(d, initial, answer, &result, &note);
    } else if (Win_Headless() || !Gui_Available()) {
        how = "default";
    } else {
        how = "user";
        ok = InterfaceRun(d, &result);
    }
    // A result that doesn't fit turns into a cancel, with the reason in the report; the caller
    // never gets a shortened path.
    if (ok && !Deliver(result, out, outSize)) {
        ok = false;
        note = "the path is too long";
    }
    if (!ok) out[0] = out[1] = 0;
    Report(d, ok, result, how, note);
    return ok;
}

// Goes straight to the drawn dialog, without taking a scripted answer or testing for headless
// mode.
bool Win_FileDialogInterfaceRun(const WinFileDialog* d, char* out, int outSize) {
    if (!d || !out || outSize < 2) return false;
    out[0] = out[1] = 0;
    std::string result;
    bool ok = InterfaceRun(d, &result) && Deliver(result, out, outSize);
    if (!ok) out[0] = out[1] = 0;
    Report(d, ok, result, "user", "");
    return ok;
}

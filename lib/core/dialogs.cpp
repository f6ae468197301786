// The file dialogs' folder rules over the platform's common dialog: where each starts, which folder
// becomes current, what is remembered, and the bare names handed back.
#include "lib/core/dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/core/paths.h"
#include "platform/text/text.h"
#include "platform/win/file_dialog.h"

// ---- internal helpers ----
namespace {
constexpr int kNameSize = 256;
constexpr int kMultiSize = 3200;

// The one-entry filter the extension makes: "zqp Files (*.zqp)" with "*.zqp".
std::string ExtensionFilter(const char* extension) {
    std::string ext = extension ? extension : "";
    std::string f = ext + " Files (*." + ext + ")";
    f.push_back('\0');
    f += "*." + ext;
    f.push_back('\0');
    f.push_back('\0');
    return f;
}

void Copy(char* buffer, int size, const char* text, const char* what) {
    if (!Text_CopyUtf8(buffer, size, text))
        ZQ.LogPrint("%s: the name is longer than %d bytes and was cut: %s", what, size - 1, buffer);
}

// Splits a chosen path into its folder, made current, and its bare name.
bool ChosenSplit(const char* path, std::string* name, const char* what) {
    std::string p = path;
    size_t cut = p.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : p.substr(0, cut));
    *name = cut == std::string::npos ? p : p.substr(cut + 1);
    if (!FolderChange(folder.c_str())) {
        ZQ.LogPrint("%s: cannot make \"%s\" the current folder", what, folder.c_str());
        return false;
    }
    return true;
}

void DialogFolderFromCurrent() {
    char current[4096];
    Text_FolderCurrentGet(current, sizeof current);
    Copy(LibData.DialogFolder, sizeof LibData.DialogFolder, current, "DialogFolder");
}

// The open dialogs: they start in the remembered folder (the data folder the first time, which is
// then remembered), and a chosen file's folder becomes current and remembered.
const char* OpenRun(char* result, WinHandle owner, const std::string& filter, const char* extension, const char* title,
                    const char* defaultName) {
    result[0] = 0;
    if (!LibData.DialogFolder[0]) Copy(LibData.DialogFolder, sizeof LibData.DialogFolder, ZQ.DataFolder, "DialogFolder");
    WinFileDialog d{WFD_OPEN, owner, title, filter.c_str(), 1, extension, LibData.DialogFolder, defaultName, false, false};
    char path[4096];
    if (!Win_FileDialogRun(&d, path, sizeof path)) return result;
    std::string name;
    if (!ChosenSplit(path, &name, "FileOpenDialog")) return result;
    DialogFolderFromCurrent();
    Copy(result, kNameSize, name.c_str(), "FileOpenDialog");
    return result;
}
}  // namespace

// ---- public functions ----
const char* Library::FileOpenDialog(WinHandle owner, const char* extension, const char* title, const char* defaultName) {
    static char result[kNameSize];
    return OpenRun(result, owner, ExtensionFilter(extension), extension, title, defaultName);
}

const char* Library::FileOpenDialogFilter(WinHandle owner, const char* filter, const char* title, const char* defaultName) {
    static char result[kNameSize];
    // The caller's list of description and pattern pairs, ended by an empty text.
    std::string f;
    if (filter) {
        const char* p = filter;
        while (*p) {
            f.append(p, std::strlen(p) + 1);
            p += std::strlen(p) + 1;
        }
    }
    f.push_back('\0');
    return OpenRun(result, owner, f, nullptr, title, defaultName);
}

const char* Library::FileOpenDialogMulti(WinHandle owner, const char* extension, const char* title, const char* defaultName) {
    static char result[kMultiSize];
    std::memset(result, 0, 2);
    if (!LibData.DialogFolder[0]) Copy(LibData.DialogFolder, sizeof LibData.DialogFolder, ZQ.DataFolder, "DialogFolder");
    std::string filter = ExtensionFilter(extension);
    WinFileDialog d{WFD_OPEN, owner, title, filter.c_str(), 1, extension, LibData.DialogFolder, defaultName, true, false};
    // The folder and the names as the dialog gives them; a list that does not fit comes back empty.
    if (!Win_FileDialogRun(&d, result, kMultiSize)) {
        std::memset(result, 0, 2);
        return result;
    }
    std::string folder = result;
    if (result[folder.size() + 1] == 0) {
        // One file: its full path; its folder becomes current.
        size_t cut = folder.find_last_of('/');
        folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : folder.substr(0, cut));
    }
    if (!FolderChange(folder.c_str())) ZQ.LogPrint("FileOpenDialogMulti: cannot make \"%s\" the current folder", folder.c_str());
    return result;
}

const char* Library::FileSaveDialog(WinHandle owner, const char* extension, const char* title, const char* defaultName) {
    static char result[kNameSize];
    result[0] = 0;
    // The remembered folder without the data-folder default (empty: the current folder); not updated.
    std::string filter = ExtensionFilter(extension);
    WinFileDialog d{WFD_SAVE, owner, title, filter.c_str(), 1, extension, LibData.DialogFolder, defaultName, false, true};
    char path[4096];
    if (!Win_FileDialogRun(&d, path, sizeof path)) return result;
    std::string name;
    if (!ChosenSplit(path, &name, "FileSaveDialog")) return result;
    Copy(result, kNameSize, name.c_str(), "FileSaveDialog");
    return result;
}

bool Library::FolderSelectDialog(char* path) {
    if (!path) return false;
    std::memset(path, 0, kNameSize);
    char current[4096];
    Text_FolderCurrentGet(current, sizeof current);
    WinFileDialog d{WFD_FOLDER, nullptr, kFolderSelectTitle, nullptr, 1, nullptr, current, nullptr, false, false};
    char chosen[4096];
    if (!Win_FileDialogRun(&d, chosen, sizeof chosen)) return false;
    Copy(path, kNameSize, chosen, "FolderSelectDialog");
    return true;
}

void Library::FileDialogFolderSet(const char* folder) {
    Copy(LibData.DialogFolder, sizeof LibData.DialogFolder, folder ? folder : "", "FileDialogFolderSet");
}

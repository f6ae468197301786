// The library's layers: lib/layers.txt lists the folders of lib/ lowest first; a file may include headers
// of its own folder and of the folders below it, never of a folder above, never of the studio or the game,
// and the folders never include each other in a circle. There are no exceptions: a lower layer that must
// call up takes a function start-up installs.
// Leans on the source tree (ZQ_SOURCE, set by the tests' entry point) and std::filesystem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct LayerTable {
    std::vector<std::string> order;   // lowest first
    std::string error;
};

struct IncludeEdge {
    std::string file, header, fromFolder, toFolder;   // toFolder: the lib/ folder included, empty outside lib/
};

// One folder name a line; '#' starts a comment line.
LayerTable LayerTable_Read(const fs::path& path) {
    LayerTable t;
    std::ifstream in(path);
    if (!in) {
        t.error = "cannot read " + path.string();
        return t;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string folder, more;
        if (!(words >> folder) || folder[0] == '#') continue;
        if (words >> more) {
            t.error = "a line names more than one folder: " + line;
            return t;
        }
        if (std::find(t.order.begin(), t.order.end(), folder) != t.order.end()) {
            t.error = "folder listed twice: " + folder;
            return t;
        }
        t.order.push_back(folder);
    }
    return t;
}

// The header an include line names as a path from the source root ("" for none): project paths as
// written, other quoted names taken from the including file's folder (so "../render/x.h" is seen too).
std::string IncludedPath(const std::string& line, const std::string& file) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    size_t open = line.find_first_of("\"<", at + 7);
    if (open == std::string::npos) return "";
    size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos) return "";
    std::string header = line.substr(open + 1, close - open - 1);
    for (const char* top : {"lib/", "studio/", "game/"})
        if (header.rfind(top, 0) == 0) return header;
    if (line[open] != '"') return "";
    std::string resolved = (fs::path(file).parent_path() / header).lexically_normal().generic_string();
    for (const char* top : {"lib/", "studio/", "game/"})
        if (resolved.rfind(top, 0) == 0) return resolved;
    return "";
}

std::string LibFolder(const std::string& path) {
    if (path.rfind("lib/", 0) != 0) return "";
    size_t slash = path.find('/', 4);
    return slash == std::string::npos ? "" : path.substr(4, slash - 4);
}

// The project includes of every source file of lib/, as paths from the source root.
std::vector<IncludeEdge> Includes_Scan(const fs::path& root) {
    std::vector<IncludeEdge> edges;
    for (const auto& entry : fs::recursive_directory_iterator(root / "lib")) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::string file = fs::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::string header = IncludedPath(line, file);
            if (!header.empty()) edges.push_back({file, header, LibFolder(file), LibFolder(header)});
        }
    }
    return edges;
}

// Folders in a cycle of the folder graph made by `edges` (empty when there is none).
std::vector<std::string> FolderCycle_Find(const std::vector<IncludeEdge>& edges) {
    std::map<std::string, std::set<std::string>> next;
    for (const auto& e : edges)
        if (!e.toFolder.empty() && e.toFolder != e.fromFolder) next[e.fromFolder].insert(e.toFolder);
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path, cycle;
    auto visit = [&](auto&& self, const std::string& f) -> bool {
        state[f] = 1;
        path.push_back(f);
        for (const auto& n : next[f]) {
            if (state[n] == 1) {
                cycle.assign(std::find(path.begin(), path.end(), n), path.end());
                return true;
            }
            if (state[n] == 0 && self(self, n)) return true;
        }
        path.pop_back();
        state[f] = 2;
        return false;
    };
    for (const auto& [f, _] : next)
        if (state[f] == 0 && visit(visit, f)) break;
    return cycle;
}

// Every breach of lib/layers.txt in the tree at `root`, one line each (none: the layers hold).
std::vector<std::string> Layers_Check(const fs::path& root) {
    std::vector<std::string> problems;
    LayerTable table = LayerTable_Read(root / "lib" / "layers.txt");
    if (!table.error.empty()) return {table.error};
    auto rank = [&](const std::string& folder) {
        return int(std::find(table.order.begin(), table.order.end(), folder) - table.order.begin());
    };
    const int unknown = int(table.order.size());
    for (const auto& entry : fs::directory_iterator(root / "lib"))
        if (entry.is_directory() && rank(entry.path().filename().string()) == unknown)
            problems.push_back("lib/" + entry.path().filename().string() + " is not in lib/layers.txt");

    std::vector<IncludeEdge> edges = Includes_Scan(root);
    for (const auto& e : edges) {
        if (e.header.rfind("studio/", 0) == 0) problems.push_back(e.file + " includes the studio's " + e.header);
        if (e.header.rfind("game/", 0) == 0) problems.push_back(e.file + " includes the game's " + e.header);
        if (e.toFolder.empty() || e.fromFolder.empty()) continue;
        if (rank(e.toFolder) == unknown)
            problems.push_back(e.file + " includes " + e.header + " of a folder the table lacks");
        else if (rank(e.toFolder) > rank(e.fromFolder))
            problems.push_back(e.file + " includes " + e.header + ", a layer above its own");
    }
    std::vector<std::string> cycle = FolderCycle_Find(edges);
    if (!cycle.empty()) {
        std::string names;
        for (const auto& f : cycle) names += " " + f;
        problems.push_back("folders include each other:" + names);
    }
    return problems;
}

fs::path SourceRoot() {
    const char* root = std::getenv("ZQ_SOURCE");
    return root ? fs::path(root) : fs::path(".");
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST(Layers, EveryIncludeOfTheLibraryGoesDown) {
    fs::path root = SourceRoot();
    ASSERT_FALSE(Includes_Scan(root).empty());
    std::vector<std::string> problems = Layers_Check(root);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(Layers, TheCheckFindsEveryKindOfBreach) {
    fs::path dir = fs::temp_directory_path() / ("zq_layers_check_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (const char* folder : {"low", "high", "stray"}) fs::create_directories(dir / "lib" / folder);
    auto write = [&](const char* path, const char* text) { std::ofstream(dir / path) << text; };
    write("lib/layers.txt", "# order\nlow\n\nhigh\n");
    // One upward include in each spelling a file may use, and the downward one that closes the circle.
    write("lib/low/a.cpp", "#include \"lib/high/b.h\"\n#include <vector>\n");
    write("lib/low/c.cpp", "  #  include \"../high/b.h\"\n#include <lib/high/d.h>\n#include \"a.h\"\n");
    write("lib/low/e.h", "#include \"studio/shell/x.h\"\n#include \"game/y.h\"\n#include \"platform/gfx/gfx.h\"\n");
    write("lib/high/b.h", "#include \"lib/low/a.h\"\n#include \"lib/stray/s.h\"\n");
    write("lib/stray/s.h", "// nothing\n");

    std::vector<std::string> problems = Layers_Check(dir);
    std::sort(problems.begin(), problems.end());
    std::vector<std::string> expected = {
        "folders include each other: high low",
        "lib/high/b.h includes lib/stray/s.h of a folder the table lacks",
        "lib/low/a.cpp includes lib/high/b.h, a layer above its own",
        "lib/low/c.cpp includes lib/high/b.h, a layer above its own",
        "lib/low/c.cpp includes lib/high/d.h, a layer above its own",
        "lib/low/e.h includes the game's game/y.h",
        "lib/low/e.h includes the studio's studio/shell/x.h",
        "lib/stray is not in lib/layers.txt",
    };
    EXPECT_EQ(problems, expected) << Joined(problems);

    // Once the upward includes are gone and the stray folder has its place, nothing is left to report.
    write("lib/layers.txt", "low\nhigh\nstray\n");
    write("lib/low/a.cpp", "#include <vector>\n");
    write("lib/low/c.cpp", "#include \"a.h\"\n");
    write("lib/low/e.h", "#include \"platform/gfx/gfx.h\"\n");
    write("lib/high/b.h", "#include \"lib/low/a.h\"\n");
    EXPECT_EQ(Joined(Layers_Check(dir)), "");

    // The table has no exceptions to offer, and a folder takes one place.
    for (const char* table : {"low\nhigh\nknown lib/low/a.cpp lib/high/b.h\n", "low\nlow\nhigh\n"}) {
        write("lib/layers.txt", table);
        ASSERT_EQ(Layers_Check(dir).size(), 1u) << table;
        EXPECT_NE(LayerTable_Read(dir / "lib" / "layers.txt").error, "") << table;
    }
    fs::remove_all(dir);
}

// The library's layers: lib/layers.txt lists the folders of lib/ lowest first; a file may include headers
// of its own folder and of the folders below it, never of a folder above, never of the studio or the game.
// The table's "known" lines name the upward includes still left; they may only shrink.
// Leans on the source tree (ZQ_SOURCE, set by the tests' entry point) and std::filesystem.
#include <gtest/gtest.h>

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
    std::vector<std::string> order;                          // lowest first
    std::set<std::pair<std::string, std::string>> known;     // (file, included header) still going up
    std::string error;
};

struct IncludeEdge {
    std::string file, header, fromFolder, toFolder;
};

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
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (first == "known") {
            std::string file, header;
            if (!(words >> file >> header)) {
                t.error = "known line without a file and a header: " + line;
                return t;
            }
            t.known.insert({file, header});
        } else {
            if (std::find(t.order.begin(), t.order.end(), first) != t.order.end()) {
                t.error = "folder listed twice: " + first;
                return t;
            }
            t.order.push_back(first);
        }
    }
    return t;
}

// The quoted includes of every source file of lib/, as paths from the source root.
std::vector<IncludeEdge> Includes_Scan(const fs::path& root) {
    std::vector<IncludeEdge> edges;
    for (const auto& entry : fs::recursive_directory_iterator(root / "lib")) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::string file = fs::relative(entry.path(), root).generic_string();
        std::string folder = file.substr(4, file.find('/', 4) - 4);
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
            size_t open = line.find('"', at);
            size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos) continue;
            std::string header = line.substr(open + 1, close - open - 1);
            std::string to;
            if (header.rfind("lib/", 0) == 0) to = header.substr(4, header.find('/', 4) - 4);
            edges.push_back({file, header, folder, to});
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

fs::path SourceRoot() {
    const char* root = std::getenv("ZQ_SOURCE");
    return root ? fs::path(root) : fs::path(".");
}

}  // namespace

TEST(Layers, EveryIncludeGoesDownAndTheKnownExceptionsOnlyShrink) {
    fs::path root = SourceRoot();
    LayerTable table = LayerTable_Read(root / "lib" / "layers.txt");
    ASSERT_EQ(table.error, "");
    ASSERT_FALSE(table.order.empty());
    auto rank = [&](const std::string& folder) {
        return int(std::find(table.order.begin(), table.order.end(), folder) - table.order.begin());
    };

    for (const auto& entry : fs::directory_iterator(root / "lib"))
        if (entry.is_directory())
            EXPECT_LT(rank(entry.path().filename().string()), int(table.order.size()))
                << "lib/" << entry.path().filename().string() << " is not in lib/layers.txt";

    std::vector<IncludeEdge> edges = Includes_Scan(root);
    ASSERT_FALSE(edges.empty());
    std::set<std::pair<std::string, std::string>> seenKnown;
    std::vector<IncludeEdge> allowed;
    for (const auto& e : edges) {
        EXPECT_NE(e.header.rfind("studio/", 0), 0u) << e.file << " includes the studio's " << e.header;
        EXPECT_NE(e.header.rfind("game/", 0), 0u) << e.file << " includes the game's " << e.header;
        if (e.toFolder.empty()) continue;
        EXPECT_LT(rank(e.toFolder), int(table.order.size())) << e.file << " includes " << e.header
                                                             << " of a folder the table lacks";
        if (rank(e.toFolder) > rank(e.fromFolder)) {
            if (table.known.count({e.file, e.header})) {
                seenKnown.insert({e.file, e.header});
                continue;
            }
            ADD_FAILURE() << e.file << " includes " << e.header << ", a layer above its own";
        }
        allowed.push_back(e);
    }
    // A known exception that is gone leaves the table, so it cannot come back unnoticed.
    for (const auto& k : table.known)
        EXPECT_TRUE(seenKnown.count(k)) << "known " << k.first << " " << k.second << " no longer happens";

    std::vector<std::string> cycle = FolderCycle_Find(allowed);
    std::string names;
    for (const auto& f : cycle) names += f + " ";
    EXPECT_TRUE(cycle.empty()) << "folders include each other: " << names;
}

TEST(Layers, TheCheckFindsAnUpwardIncludeAndACycle) {
    fs::path dir = fs::temp_directory_path() / "zq_layers_check";
    fs::remove_all(dir);
    fs::create_directories(dir / "lib" / "low");
    fs::create_directories(dir / "lib" / "high");
    std::ofstream(dir / "lib" / "low" / "a.cpp") << "#include \"lib/high/b.h\"\n#include <vector>\n";
    std::ofstream(dir / "lib" / "high" / "b.h") << "  #include \"lib/low/a.h\"\n";
    std::ofstream(dir / "lib" / "layers.txt") << "# order\nlow\nhigh\nknown lib/low/a.cpp lib/high/b.h\n";

    LayerTable table = LayerTable_Read(dir / "lib" / "layers.txt");
    ASSERT_EQ(table.error, "");
    EXPECT_EQ(table.order, (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(table.known.size(), 1u);

    std::vector<IncludeEdge> edges = Includes_Scan(dir);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_FALSE(FolderCycle_Find(edges).empty());
    std::vector<IncludeEdge> down;
    for (const auto& e : edges)
        if (e.fromFolder == "high") down.push_back(e);
    EXPECT_TRUE(FolderCycle_Find(down).empty());

    std::ofstream(dir / "lib" / "layers.txt") << "low\nlow\n";
    EXPECT_NE(LayerTable_Read(dir / "lib" / "layers.txt").error, "");
    fs::remove_all(dir);
}

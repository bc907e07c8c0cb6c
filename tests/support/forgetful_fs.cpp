// A FUSE file system that forgets, as a pulled medium or a power cut does, whatever was not
// brought to the disk.
//
//     forgetful_fs [--crash-after=N] [--names-every=K] [--count-file=PATH] BACKING MOUNTPOINT
//                  [FUSE OPTIONS]
//
// BACKING holds the durable state: the tree as it would be found after a crash. The mount shows
// the current state, held in memory: writes, creates, renames, removals and new folders take
// effect there only. fsync or fdatasync of a file makes its data durable (under the names that
// are durable already); fsync of a folder makes its entries durable as they stand now (the
// names created, renamed and removed in it, in one step). Each such step is written through to
// BACKING at once. syncfs and sync are not passed on to a FUSE server by the kernel, so they
// make nothing durable here.
//
// With --names-every=K the server also writes back every folder's entries on its own after each
// K-th changing operation, without the data, as the kernel writes metadata back in its own time:
// a FAT medium keeps no order between a file's name and its bytes.
//
// With --crash-after=N the server ends the process right after the N-th changing operation
// (write, truncate, create, mkdir, unlink, rmdir, rename, fsync of a file or a folder), before
// it answers: what is not in BACKING by then is lost, and the program on the mount sees the
// medium gone. An unmount leaves BACKING as it is, as a medium pulled once the program is done:
// what a program did not sync is lost then too. The count file is given the number of
// changing operations at the unmount.
#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Node {
    bool folder = false;
    std::string data;    // as the mount shows it
    std::string synced;  // as the last fsync left it
};
using NodeRef = std::shared_ptr<Node>;

struct State {
    fs::path backing;
    std::string countFile;
    std::uint64_t crashAfter = 0;  // 0: never
    std::uint64_t namesEvery = 0;  // 0: never
    std::uint64_t operations = 0;
    // Paths from "/" ("/" itself included) to their nodes: what the mount shows, and what a
    // crash would leave.
    std::map<std::string, NodeRef> current;
    std::map<std::string, NodeRef> durable;
    std::map<std::uint64_t, NodeRef> open;
    std::uint64_t nextHandle = 1;
};

State g_state;

std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

fs::path BackingOf(const std::string& path) {
    return g_state.backing / path.substr(1);
}

void SyncFolder(const std::string& folder);

// After each changing operation: the names may go to the medium now, and the medium may go.
void Counted() {
    ++g_state.operations;
    if (g_state.namesEvery != 0 && g_state.operations % g_state.namesEvery == 0) {
        for (const auto& [path, node] : g_state.current) {
            if (node->folder) SyncFolder(path);
        }
    }
    if (g_state.operations == g_state.crashAfter) ::_exit(0);
}

// A durable name in a folder not durable itself reaches BACKING with its folder.
void WriteBacking(const std::string& path, const Node& node) {
    const fs::path where = BackingOf(path);
    if (!node.folder) {
        std::ofstream(where, std::ios::binary | std::ios::trunc) << node.synced;
        return;
    }
    std::error_code ignored;
    fs::create_directory(where, ignored);
    const std::string prefix = path == "/" ? "/" : path + "/";
    for (auto it = g_state.durable.upper_bound(path);
         it != g_state.durable.end() && it->first.starts_with(prefix); ++it) {
        if (ParentOf(it->first) == path) WriteBacking(it->first, *it->second);
    }
}

// Makes durable the entries of folder as the mount shows them.
void SyncFolder(const std::string& folder) {
    const auto inFolder = [&folder](const std::string& path) {
        return path != "/" && ParentOf(path) == folder;
    };
    for (auto it = g_state.durable.begin(); it != g_state.durable.end();) {
        const auto now = g_state.current.find(it->first);
        if (inFolder(it->first) && (now == g_state.current.end() || now->second != it->second)) {
            std::error_code ignored;
            fs::remove_all(BackingOf(it->first), ignored);
            it = g_state.durable.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [path, node] : g_state.current) {
        if (inFolder(path) && g_state.durable.emplace(path, node).second) WriteBacking(path, *node);
    }
}

void SyncData(const NodeRef& node) {
    node->synced = node->data;
    for (const auto& [path, durable] : g_state.durable) {
        if (durable == node) WriteBacking(path, *node);
    }
}

NodeRef Find(const char* path) {
    const auto it = g_state.current.find(path);
    return it == g_state.current.end() ? nullptr : it->second;
}

// The node of an open file, unlinked or not, else the one path names.
NodeRef NodeOf(const char* path, const fuse_file_info* fi) {
    if (fi != nullptr && fi->fh != 0) {
        const auto it = g_state.open.find(fi->fh);
        if (it != g_state.open.end()) return it->second;
    }
    return path != nullptr ? Find(path) : nullptr;
}

void Load(const fs::path& folder, const std::string& path) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name =
            (path == "/" ? "/" : path + "/") + entry.path().filename().string();
        auto node = std::make_shared<Node>();
        if (entry.is_directory()) {
            node->folder = true;
            Load(entry.path(), name);
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            node->data.assign(std::istreambuf_iterator<char>(in), {});
            node->synced = node->data;
        }
        g_state.current[name] = node;
        g_state.durable[name] = node;
    }
}

void* Init(fuse_conn_info*, fuse_config* config) {
    // Unlinked at once, not hidden under a name of libfuse's while open.
    config->hard_remove = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return nullptr;
}

void Destroy(void*) {
    if (!g_state.countFile.empty()) std::ofstream(g_state.countFile) << g_state.operations;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    const NodeRef node = NodeOf(path, fi);
    if (!node) return -ENOENT;
    *st = {};
    st->st_mode = node->folder ? S_IFDIR | 0755 : S_IFREG | 0644;
    st->st_nlink = node->folder ? 2 : 1;
    st->st_uid = ::getuid();
    st->st_gid = ::getgid();
    st->st_size = static_cast<off_t>(node->data.size());
    st->st_blocks = (st->st_size + 511) / 512;
    st->st_ino = reinterpret_cast<std::uintptr_t>(node.get()) & 0x7fffffffffffULL;
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    const NodeRef folder = Find(path);
    if (!folder || !folder->folder) return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const auto& [name, node] : g_state.current) {
        if (name != "/" && ParentOf(name) == path) {
            fill(buffer, name.substr(name.rfind('/') + 1).c_str(), nullptr, 0,
                 fuse_fill_dir_flags{});
        }
    }
    return 0;
}

int Opened(const NodeRef& node, fuse_file_info* fi) {
    fi->fh = g_state.nextHandle++;
    g_state.open[fi->fh] = node;
    return 0;
}

int Create(const char* path, mode_t, fuse_file_info* fi) {
    const NodeRef parent = Find(ParentOf(path).c_str());
    if (!parent || !parent->folder) return -ENOENT;
    if (Find(path)) return -EEXIST;
    auto node = std::make_shared<Node>();
    g_state.current[path] = node;
    Counted();
    return Opened(node, fi);
}

int Open(const char* path, fuse_file_info* fi) {
    const NodeRef node = Find(path);
    if (!node) return -ENOENT;
    if (node->folder) return -EISDIR;
    return Opened(node, fi);
}

int Release(const char*, fuse_file_info* fi) {
    g_state.open.erase(fi->fh);
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const NodeRef node = NodeOf(path, fi);
    if (!node) return -ENOENT;
    const auto at = static_cast<std::size_t>(offset);
    if (at >= node->data.size()) return 0;
    const std::size_t got = std::min(size, node->data.size() - at);
    std::memcpy(buffer, node->data.data() + at, got);
    return static_cast<int>(got);
}

int Write(const char* path, const char* data, size_t size, off_t offset, fuse_file_info* fi) {
    const NodeRef node = NodeOf(path, fi);
    if (!node) return -ENOENT;
    const auto at = static_cast<std::size_t>(offset);
    if (node->data.size() < at + size) node->data.resize(at + size);
    std::memcpy(node->data.data() + at, data, size);
    Counted();
    return static_cast<int>(size);
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    const NodeRef node = NodeOf(path, fi);
    if (!node) return -ENOENT;
    node->data.resize(static_cast<std::size_t>(size));
    Counted();
    return 0;
}

int Fsync(const char* path, int, fuse_file_info* fi) {
    const NodeRef node = NodeOf(path, fi);
    if (!node) return -ENOENT;
    SyncData(node);
    Counted();
    return 0;
}

int FsyncDir(const char* path, int, fuse_file_info*) {
    SyncFolder(path);
    Counted();
    return 0;
}

int MkDir(const char* path, mode_t) {
    if (Find(path)) return -EEXIST;
    const NodeRef parent = Find(ParentOf(path).c_str());
    if (!parent || !parent->folder) return -ENOENT;
    auto node = std::make_shared<Node>();
    node->folder = true;
    g_state.current[path] = node;
    Counted();
    return 0;
}

int Unlink(const char* path) {
    const NodeRef node = Find(path);
    if (!node) return -ENOENT;
    if (node->folder) return -EISDIR;
    g_state.current.erase(path);
    Counted();
    return 0;
}

int RmDir(const char* path) {
    const NodeRef node = Find(path);
    if (!node) return -ENOENT;
    if (!node->folder) return -ENOTDIR;
    const std::string prefix = std::string(path) + "/";
    const auto next = g_state.current.upper_bound(path);
    if (next != g_state.current.end() && next->first.starts_with(prefix)) return -ENOTEMPTY;
    g_state.current.erase(path);
    Counted();
    return 0;
}

int Rename(const char* from, const char* to, unsigned flags) {
    const NodeRef node = Find(from);
    if (!node) return -ENOENT;
    if (node->folder || (flags & ~RENAME_NOREPLACE) != 0) return -EINVAL;
    const NodeRef there = Find(to);
    if (there && (flags & RENAME_NOREPLACE) != 0) return -EEXIST;
    if (there && there->folder) return -EISDIR;
    g_state.current.erase(from);
    g_state.current[to] = node;
    Counted();
    return 0;
}

int StatFs(const char*, struct statvfs* st) {
    *st = {};
    st->f_bsize = st->f_frsize = 4096;
    st->f_blocks = st->f_bfree = st->f_bavail = std::uint64_t{1} << 20;
    st->f_files = st->f_ffree = std::uint64_t{1} << 20;
    st->f_namemax = 255;
    return 0;
}

int Utimens(const char*, const timespec*, fuse_file_info*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = {argv[0]};
    bool backingSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--crash-after=")) {
            g_state.crashAfter = std::strtoull(arg.c_str() + 14, nullptr, 10);
        } else if (arg.starts_with("--names-every=")) {
            g_state.namesEvery = std::strtoull(arg.c_str() + 14, nullptr, 10);
        } else if (arg.starts_with("--count-file=")) {
            g_state.countFile = arg.substr(13);
        } else if (!backingSeen && !arg.starts_with("-")) {
            g_state.backing = fs::absolute(arg);
            backingSeen = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!backingSeen || !fs::is_directory(g_state.backing)) {
        std::fprintf(stderr,
                     "usage: forgetful_fs [--crash-after=N] [--names-every=K] [--count-file=PATH] "
                     "BACKING MOUNTPOINT [FUSE OPTIONS]\n");
        return 2;
    }
    auto root = std::make_shared<Node>();
    root->folder = true;
    g_state.current["/"] = root;
    g_state.durable["/"] = root;
    Load(g_state.backing, "/");

    fuse_operations operations{};
    operations.init = Init;
    operations.destroy = Destroy;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.create = Create;
    operations.open = Open;
    operations.release = Release;
    operations.read = Read;
    operations.write = Write;
    operations.truncate = Truncate;
    operations.fsync = Fsync;
    operations.fsyncdir = FsyncDir;
    operations.mkdir = MkDir;
    operations.unlink = Unlink;
    operations.rmdir = RmDir;
    operations.rename = Rename;
    operations.statfs = StatFs;
    operations.chmod = [](const char*, mode_t, fuse_file_info*) { return 0; };
    operations.utimens = Utimens;
    return fuse_main(static_cast<int>(args.size()), args.data(), &operations, nullptr);
}

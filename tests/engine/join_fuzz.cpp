// libFuzzer target: a fuzzed log file joined in a folder of its own. The input is one count
// byte n, n piece bytes, then the log file. The log's pieces are made in the folder by the
// last component of each name: the i-th distinct name from piece byte i (0: not made, 1: made
// empty, else made with that many bytes), or of 8 bytes when the bytes run out; its bytes are
// the digits of i and '|', so no two pieces and no file outside the folder look alike.
// Whatever the log says, the join may read only the folder's files and may write only its
// target there: the target holds the first pieces joined in order, every piece when the run
// completed; every other file inside and outside the folder stays as it was, and none appears.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/jobs/append_file.h"
#include "platform/file.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "tests/engine/fuzz_support.h"
#include "tests/support/temp_dir.h"

using fuzz_support::Fail;
using fuzz_support::ListFiles;
using fuzz_support::ReadFile;

namespace {

constexpr char kFolder[] = "join";
constexpr char kLog[] = "j.kpl";
constexpr char kSentinel[] = "sentinel";
// Bytes no piece is made of: seen in a target that is not what the pieces make, they were
// read from outside the folder.
constexpr char kSentinelBytes[] = "\x7f<outside the join folder>\x7f";

// False when the name cannot be made (too long, say).
bool MakeFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool whole = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    if (!whole) Fail("cannot write " + path);
    return true;
}

// A base folder holding the sentinel and the join folder, made once per process.
struct Place {
    test_support::TempDir base{fuzz_support::FastTempRoot()};
    std::string folder = base / kFolder;
    std::string log = folder + "/" + kLog;

    Place() {
        if (::mkdir(folder.c_str(), 0700) != 0 ||
            !MakeFile(base / kSentinel, std::string(kSentinelBytes, sizeof kSentinelBytes - 1))) {
            Fail("cannot set up " + base.Path());
        }
        // Questions: Yes to overwriting (so a target that is the log or a piece would be
        // written), Cancel to every retry (a run always ends), OK to the rest.
        platform::SetPromptHandler([](platform::StringId, platform::PromptStyle style,
                                      std::string_view, const platform::PromptSubject&) {
            switch (style.buttons) {
                case MB_YESNO:
                    return IDYES;
                case MB_OK:
                    return IDOK;
                default:
                    return IDCANCEL;
            }
        });
    }

    void Empty() const {
        for (const auto& [name, bytes] : ListFiles(folder)) {
            if (::unlink((folder + "/" + name).c_str()) != 0) Fail("cannot remove " + name);
        }
    }
};

// The last component of a piece entry, the only name a log's piece may have in its folder.
std::string LastComponent(const std::string& entry) {
    const std::size_t slash = entry.rfind('/');
    return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

bool CanName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos;
}

std::string PieceBytes(std::size_t i, std::optional<std::uint8_t> length) {
    const std::string unit = std::to_string(i) + "|";
    std::string bytes;
    const std::size_t size = !length ? 8 : *length == 1 ? 0 : *length;
    while (bytes.size() < size) bytes += unit;
    bytes.resize(size);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Place place;
    if (size == 0) return 0;
    const std::size_t counts = data[0] < size ? data[0] : size - 1;
    const std::uint8_t* lengths = data + 1;
    const std::string logBytes(reinterpret_cast<const char*>(data + 1 + counts), size - 1 - counts);

    place.Empty();
    if (!MakeFile(place.log, logBytes)) Fail("cannot write the log");
    CAppendFile job;
    {
        platform::File file;
        if (file.OpenForRead(place.log) != platform::Error::kNone) Fail("cannot open the log");
        try {
            CArchive ar(file, CArchive::load, place.log);
            job.Serialize(ar);
        } catch (const CArchiveException&) {
            return 0;
        }
    }

    // The folder as the log's pieces make it: name -> bytes; a name not made is absent.
    std::map<std::string, std::string> made = {{kLog, logBytes}};
    std::vector<std::string> order;
    std::size_t distinct = 0;
    for (const std::string& entry : job.GetPieceList()) {
        const std::string name = LastComponent(entry);
        order.push_back(name);
        if (!CanName(name) || made.count(name)) continue;
        const std::size_t i = distinct++;
        const std::optional<std::uint8_t> length =
            i < counts ? std::optional<std::uint8_t>(lengths[i]) : std::nullopt;
        if (length == 0) continue;
        const std::string bytes = PieceBytes(i, length);
        if (MakeFile(place.folder + "/" + name, bytes)) made[name] = bytes;
    }
    const std::map<std::string, std::string> before = ListFiles(place.folder);

    job.Append();

    // Outside: only what was there, unchanged.
    const std::map<std::string, std::string> outside = ListFiles(place.base.Path(), {kFolder});
    const std::map<std::string, std::string> untouched = {
        {kFolder, {}}, {kSentinel, std::string(kSentinelBytes, sizeof kSentinelBytes - 1)}};
    if (outside != untouched) Fail("wrote outside the join folder");
    // Inside: every file as it was, and at most the target added.
    const std::map<std::string, std::string> after = ListFiles(place.folder);
    // A target name holding a NUL names the file up to it, which is still in the folder.
    const std::string targetName = job.GetName().substr(0, job.GetName().find('\0'));
    std::optional<std::string> target;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end()) {
            if (target || name != targetName) Fail("made a file that is not the target: " + name);
            target = bytes;
        } else if (was->second != bytes) {
            Fail("changed " + name);
        }
    }
    for (const auto& [name, bytes] : before) {
        if (!after.count(name)) Fail("removed " + name);
    }
    if (!target) {
        if (job.GetRunEnd() == RunEnd::kCompleted && before.count(targetName) == 0) {
            Fail("completed without a target");
        }
        return 0;
    }

    // The target: the first k pieces in order, all of them when the run completed.
    const auto readElsewhere = [&target] {
        Fail(target->find(kSentinelBytes) != std::string::npos
                 ? "read the file outside the folder"
                 : "read a file that is no piece in the folder");
    };
    std::string joined;
    std::size_t k = 0;
    while (joined != *target) {
        if (k == order.size() || !made.count(order[k])) readElsewhere();
        joined += made.at(order[k++]);
        if (joined.size() > target->size()) readElsewhere();
    }
    if (job.GetRunEnd() == RunEnd::kCompleted) {
        while (k < order.size() && made.count(order[k]) && made.at(order[k]).empty()) ++k;
        if (k != order.size()) Fail("completed without every piece");
    }
    return 0;
}

#pragma once

#include <string>

namespace test_support {

// A fresh folder under root, or under $TMPDIR (or /tmp) when root is empty, removed with
// everything in it at destruction.
class TempDir {
public:
    explicit TempDir(const std::string& root = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing '/'.
    const std::string& Path() const { return m_path; }
    // Path() + "/" + name.
    std::string operator/(const std::string& name) const;

private:
    std::string m_path;
};

}  // namespace test_support

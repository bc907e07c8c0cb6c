/*
 * Makes a uniquely named folder and deletes its whole tree at the end.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace test_support {

TempDir::TempDir(const std::string& root) {
    std::string pattern = root;
    if (pattern.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        pattern = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    pattern += "/kestrup-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::operator/(const std::string& name) const {
    return m_path + "/" + name;
}

}  // namespace test_support

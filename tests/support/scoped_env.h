#pragma once

#include <QByteArray>
#include <optional>
#include <string>

namespace test_support {

// Sets an environment variable for its life and puts the old value back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

}  // namespace test_support

/*
 * Swaps an environment variable; one that was unset before is unset again, not left empty. The
 * name pointer is kept, so it must outlive the object.
 */
#include "tests/support/scoped_env.h"

#include <QtGlobal>

namespace test_support {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (qEnvironmentVariableIsSet(name)) m_old = qgetenv(name);
    qputenv(name, QByteArray::fromStdString(value));
}

ScopedEnv::~ScopedEnv() {
    if (m_old) {
        qputenv(m_name, *m_old);
    } else {
        qunsetenv(m_name);
    }
}

}  // namespace test_support

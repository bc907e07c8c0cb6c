/*
 * Puts the named locale in LC_ALL only while QApplication is constructed, then gives the variable
 * its old state back, unset included.
 */
#include "framework/qt_locale.h"

#include <QLocale>
#include <clocale>

namespace framework {

std::unique_ptr<QApplication> CreateApplicationInLocale(int& argc, char* argv[],
                                                        const char* locale) {
    constexpr const char* kName = "LC_ALL";
    const bool bWasSet = qEnvironmentVariableIsSet(kName);
    const QByteArray old = qgetenv(kName);
    qputenv(kName, locale);
    auto application = std::make_unique<QApplication>(argc, argv);
    if (bWasSet) {
        qputenv(kName, old);
    } else {
        qunsetenv(kName);
    }
    // QApplication sets the C library's locale from the environment on Unix, so it is read again
    // once LC_ALL is restored.
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    return application;
}

}  // namespace framework

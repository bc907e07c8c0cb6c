#pragma once

#include <QApplication>
#include <memory>

namespace framework {

// The QApplication, made so that Qt's own parts (the file and folder choosers' sizes, dates
// and file types) speak the locale named ("ja_JP.UTF-8") whatever the user's: Qt reads sizes
// and dates from the locale the environment names when it is made, and file types from the
// default locale. The environment and the C library keep the user's locale, for the programs
// started and their messages.
std::unique_ptr<QApplication> CreateApplicationInLocale(int& argc, char* argv[],
                                                        const char* locale);

}  // namespace framework

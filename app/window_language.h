#pragma once

#include <functional>
#include <string>
#include <string_view>

// The language the window speaks. The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is
// set decides; LANGUAGE is a list ("en_GB:ja"), whose first language the window has wins.
// Japanese, the tables' own, for a Japanese name, for C and POSIX (no choice of a language)
// and for a language the window has no translation for.
struct WindowLanguage {
    std::string code;    // the translation's language ("en"); empty for Japanese
    std::string locale;  // the locale Qt's own dialogs speak: "ja_JP.UTF-8", "en_GB.UTF-8"

    static WindowLanguage Choose(const char* language, const char* all, const char* messages,
                                 const char* lang,
                                 const std::function<bool(std::string_view code)>& translated);
    // From the environment, with the translations built into the program.
    static WindowLanguage Current();
    // The built-in translation of a language, a Qt resource path.
    static std::string TranslationPath(std::string_view code);
};

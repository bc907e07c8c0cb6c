/*
 * Decides between English and Japanese from locale settings. LanguageOf works on its arguments
 * alone, and CurrentLanguage feeds it the environment and keeps the answer.
 */
#include "cli/language.h"

#include <cstdlib>
#include <string_view>

namespace {

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// "ja", "ja_JP.UTF-8", "ja_JP@..." are Japanese; "jam" is not.
bool IsJapanese(std::string_view name) {
    // The size test has to come first: a two-letter name has no name[2] to read.
    return name.starts_with("ja") && (name.size() == 2 || name[2] == '_' || name[2] == '.' ||
                                      name[2] == '@' || name[2] == ':');
}

}  // namespace

Language LanguageOf(const char* language, const char* all, const char* messages, const char* lang) {
    const char* locale = IsSet(all) ? all : IsSet(messages) ? messages : IsSet(lang) ? lang : "C";
    const std::string_view name(locale);
    // This comes before LANGUAGE is looked at, so LANG=C.UTF-8 with LANGUAGE=ja still gives
    // English.
    if (name == "C" || name.starts_with("C.") || name == "POSIX") return Language::kEnglish;
    // The first language of the list that is named decides.
    if (IsSet(language)) {
        const std::string_view list(language);
        // Without a colon, find gives npos and substr takes the whole list. A list such as ":ja"
        // has an empty first entry, and the locale decides instead.
        const std::string_view first = list.substr(0, list.find(':'));
        if (!first.empty()) return IsJapanese(first) ? Language::kJapanese : Language::kEnglish;
    }
    return IsJapanese(name) ? Language::kJapanese : Language::kEnglish;
}

Language CurrentLanguage() {
    static const Language language = LanguageOf(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return language;
}

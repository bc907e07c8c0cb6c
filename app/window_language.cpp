/*
 * Picks the window's language from four environment values and names the Qt resource of its
 * translation. Current reads the environment and hands Choose a test for a built-in .qm file;
 * Choose passes one name after another to Named, which reduces it to a code and asks that test.
 * Nothing is kept between calls, so Choose gives the same answer for the same values and test.
 */
#include "app/window_language.h"

#include <QFile>
#include <cstdlib>
#include <optional>

namespace {

constexpr const char* kJapaneseLocale = "ja_JP.UTF-8";

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// "en_GB.UTF-8", "en@euro" and "en" name the language "en".
std::string_view CodeOf(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
}

// The choice one name makes, or none when the window has nothing in its language.
std::optional<WindowLanguage> Named(std::string_view name,
                                    const std::function<bool(std::string_view)>& translated) {
    const std::string_view code = CodeOf(name);
    // Tested before the translation is asked for, as the Japanese choice carries an empty code.
    if (code == "C" || code == "POSIX" || code == "ja") return WindowLanguage{{}, kJapaneseLocale};
    if (code.empty() || !translated(code)) return std::nullopt;
    // "en_GB.UTF-8" gives the code "en" but keeps the whole name as the locale.
    return WindowLanguage{std::string(code), std::string(name)};
}

}  // namespace

WindowLanguage WindowLanguage::Choose(
    const char* language, const char* all, const char* messages, const char* lang,
    const std::function<bool(std::string_view code)>& translated) {
    const WindowLanguage japanese{{}, kJapaneseLocale};
    if (IsSet(language)) {
        std::string_view list(language);
        while (!list.empty()) {
            // Without a colon, npos makes substr take the whole rest, and the list is then emptied
            // to end the loop. An empty entry, as in "fr::en", is passed over.
            const std::size_t colon = list.find(':');
            if (auto named = Named(list.substr(0, colon), translated)) return *named;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
        return japanese;
    }
    for (const char* name : {all, messages, lang}) {
        // The first name set decides even when it has no translation: LC_ALL "fr" without one
        // gives Japanese, whatever LANG says.
        if (IsSet(name)) return Named(name, translated).value_or(japanese);
    }
    return japanese;
}

WindowLanguage WindowLanguage::Current() {
    return Choose(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                  std::getenv("LANG"), [](std::string_view code) {
                      return QFile::exists(QString::fromStdString(TranslationPath(code)));
                  });
}

std::string WindowLanguage::TranslationPath(std::string_view code) {
    return ":/translations/kestrup_" + std::string(code) + ".qm";
}

#pragma once

// The language of the command line's own texts, chosen from the locale as programs that use
// gettext choose theirs.
enum class Language { kEnglish, kJapanese };

// From the values of LANGUAGE, LC_ALL, LC_MESSAGES and LANG (null when unset): the first of
// LC_ALL, LC_MESSAGES, LANG that is set and not empty is the locale; LANGUAGE, a list such as
// "ja:en", goes before it unless the locale is C or POSIX. Japanese for "ja", English for
// anything else.
Language LanguageOf(const char* language, const char* all, const char* messages, const char* lang);

// This process's, read from its environment once.
Language CurrentLanguage();

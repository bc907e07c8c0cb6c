#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The tables hold the program's texts in Japanese, its own language; another language is a
// translation put over them at start-up, each text found by its Japanese form.
namespace res {

// The text to show for a source text of a context, or the source text when it has none.
using Translation = std::function<std::string(std::string_view context, std::string_view source)>;

// A context for each kind of table, and one for the help book's pages.
inline constexpr std::string_view kStringContext = "StringTable";
inline constexpr std::string_view kMenuContext = "Menu";
inline constexpr std::string_view kDialogContext = "Dialog";
inline constexpr std::string_view kHelpContext = "Help";

struct SourceText {
    std::string_view context;
    unsigned id = 0;  // the string's, the menu's or the dialog template's id
    std::string_view text;
};

// A text all of ASCII ("OK", "UTF-8(&U)", "%1 / %2") reads the same in every language.
bool NeedsTranslation(std::string_view text);

// Every text of the string table, the menus and the dialog templates that needs a translation,
// as the tables hold it. The document string IDR_MAINFRAME is not one: it names the files
// written for the desktop, which must not change with the language of a start.
std::vector<SourceText> TableTexts();

// From here on LoadString, FindMenu and FindDialogTemplate give the translated texts, and
// TranslateHelpPage translates. Once, at start-up, before any other thread reads a table.
void InstallTranslation(Translation translation);

// The contents of a help page's title, headings, paragraphs, list items and table cells that
// need a translation, markup included ("<b>ﾌｧｲﾙの追加</b> で…").
std::vector<std::string_view> HelpPageTexts(std::string_view html);

// The page with each of those texts translated; the page itself without a translation.
std::string TranslateHelpPage(std::string_view html);

}  // namespace res

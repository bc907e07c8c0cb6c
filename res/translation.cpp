/*
 * Collects the texts that need translating and puts a translation over the string, menu and dialog
 * tables. InstallTranslation passes the function to the tables straight away and keeps it for help
 * pages, which are translated one by one in TranslateHelpPage. HelpPageTexts and TranslateHelpPage
 * cut a page with the same HelpSpans, so the texts collected from a page are exactly those looked
 * up for it.
 */
#include "res/translation.h"

#include <algorithm>
#include <array>

#include "res/dialog_template.h"
#include "res/menu_table.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace res {
namespace {

// Empty until InstallTranslation fills it, which TranslateHelpPage takes as no translation.
Translation& Installed() {
    static Translation translation;
    return translation;
}

// The help book's elements whose contents are one text each; none holds another of them.
constexpr std::array<std::string_view, 7> kTextElements = {"title", "h1", "h2", "p",
                                                           "li",    "th", "td"};

struct Span {
    std::size_t begin;
    std::size_t end;
};

// A span is the half-open byte range between an opening tag and its closing tag: "<p>é</p>" gives
// {3, 5}, as é takes two bytes.
std::vector<Span> HelpSpans(std::string_view html) {
    std::vector<Span> spans;
    std::size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string_view::npos) {
        // The name ends at a space or '>', so attributes are left out. A closing tag reads as
        // "/p", matches no element and is passed over.
        const std::size_t nameEnd = html.find_first_of(" >", pos + 1);
        const std::size_t tagEnd = html.find('>', pos);
        if (nameEnd == std::string_view::npos || tagEnd == std::string_view::npos) break;
        const std::string_view name = html.substr(pos + 1, nameEnd - pos - 1);
        pos = tagEnd + 1;
        if (std::find(kTextElements.begin(), kTextElements.end(), name) == kTextElements.end()) {
            continue;
        }
        const std::size_t close = html.find("</" + std::string(name) + ">", pos);
        if (close == std::string_view::npos) break;
        if (NeedsTranslation(html.substr(pos, close - pos))) spans.push_back({pos, close});
        pos = close;
    }
    return spans;
}

}  // namespace

bool NeedsTranslation(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::vector<SourceText> TableTexts() {
    std::vector<SourceText> texts;
    ForEachString([&](unsigned id, std::string_view text) {
        if (id != IDR_MAINFRAME && NeedsTranslation(text)) {
            texts.push_back({kStringContext, id, text});
        }
    });
    ForEachMenuLabel([&](unsigned id, std::string_view label) {
        if (NeedsTranslation(label)) texts.push_back({kMenuContext, id, label});
    });
    ForEachDialogText([&](unsigned id, std::string_view text) {
        if (NeedsTranslation(text)) texts.push_back({kDialogContext, id, text});
    });
    return texts;
}

void InstallTranslation(Translation translation) {
    const auto in = [&](std::string_view context) {
        // The context is copied, since the outer parameter is gone by the time the inner lambda
        // runs.
        return [&, context](std::string_view text) {
            return NeedsTranslation(text) ? translation(context, text) : std::string(text);
        };
    };
    TranslateStrings([&](unsigned id, std::string_view text) {
        return id == IDR_MAINFRAME ? std::string(text) : in(kStringContext)(text);
    });
    TranslateMenus(in(kMenuContext));
    TranslateDialogTemplates(in(kDialogContext));
    // Moved last: the lambdas above call translation by reference, and a function already moved
    // from could not serve them.
    Installed() = std::move(translation);
}

std::vector<std::string_view> HelpPageTexts(std::string_view html) {
    std::vector<std::string_view> texts;
    for (const Span& span : HelpSpans(html)) {
        texts.push_back(html.substr(span.begin, span.end - span.begin));
    }
    return texts;
}

std::string TranslateHelpPage(std::string_view html) {
    const Translation& translation = Installed();
    if (!translation) return std::string(html);
    std::string page;
    std::size_t done = 0;
    for (const Span& span : HelpSpans(html)) {
        // Copies what lies between the spans, tags included, so the rest of the page stays byte
        // for byte.
        page += html.substr(done, span.begin - done);
        page += translation(kHelpContext, html.substr(span.begin, span.end - span.begin));
        done = span.end;
    }
    page += html.substr(done);
    return page;
}

}  // namespace res

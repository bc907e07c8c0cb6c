/*
 * Checks that each built translation covers the texts of the resource tables and the help pages,
 * and that the translated tables still work. EveryText gathers the sources, FaultOf compares a
 * source with its translation, and the first test reports the faults of a language together. The
 * second test installs the English translation and reads it back through the usual lookups.
 */
#include "res/translation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTranslator>
#include <string>
#include <vector>

#include "res/dialog_template.h"
#include "res/menu_table.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

// A text to be translated. The context and the source together are the key for the lookup; where
// is used only to say in a failure where the text comes from.
struct Text {
    std::string context;
    unsigned id;  // 0 for the help book
    std::string where;
    std::string source;
};

std::vector<Text> EveryText() {
    std::vector<Text> texts;
    for (const res::SourceText& text : res::TableTexts()) {
        texts.push_back({std::string(text.context), text.id, "id " + std::to_string(text.id),
                         std::string(text.text)});
    }
    const QDir help(KESTRUP_HELP_DIR);
    // Sorting by name keeps the order of the report the same from run to run.
    for (const QString& page : help.entryList({"*.html"}, QDir::Files, QDir::Name)) {
        QFile file(help.filePath(page));
        // The function returns a value, so ASSERT cannot be used. A page that does not open is
        // reported and the loop goes on.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const std::string html = file.readAll().toStdString();
        for (std::string_view text : res::HelpPageTexts(html)) {
            texts.push_back({std::string(res::kHelpContext), 0, "app/help/" + page.toStdString(),
                             std::string(text)});
        }
    }
    return texts;
}

QStringList Matches(const QString& text, const QString& pattern) {
    QStringList found;
    for (const QRegularExpressionMatch& match : QRegularExpression(pattern).globalMatch(text)) {
        found << match.captured();
    }
    // Sorted, so a translation may change the order of arguments or tags but not their number: "%2
    // of %1" matches a source with %1 before %2, while a dropped or doubled %1 does not.
    found.sort();
    return found;
}

// What a translation must keep of its source: the arguments, the lines (a command's prompt and
// tool tip), the accelerator label's tab, one mnemonic, and the help book's links and markup.
std::string FaultOf(const QString& source, const QString& translation) {
    // QTranslator gives an empty string when it has no entry, so this must come first; otherwise
    // the pattern checks could pass a missing text that has no marks to keep.
    if (translation.isEmpty()) return "no translation";
    static const QRegularExpression japanese(
        "[\\x{3000}-\\x{30FF}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]");
    if (translation.contains(japanese))
        return "Japanese left in \"" + translation.toStdString() + "\"";
    // Marks are compared by their text and not their place, so "ﾌｧｲﾙ(&F)" and "&File" agree with
    // one & each. A tag matches as a whole, so a changed link address inside it is a fault.
    for (const char* pattern : {"%[0-9]", "\\n", "\\t", "&(?!&)", "<[^>]*>"}) {
        if (Matches(source, pattern) != Matches(translation, pattern)) {
            return "\"" + translation.toStdString() + "\" does not keep " + pattern +
                   " as the source has it";
        }
    }
    return {};
}

// Makes the text fit for XML: "分割(&C)" becomes "分割(&amp;C)", so that the suggested entry can be
// pasted into the translation source.
QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

TEST(Translation, EveryTextHasOneInEachLanguage) {
    const QDir built(KESTRUP_QM_DIR);
    const QStringList languages = built.entryList({"kestrup_*.qm"}, QDir::Files);
    // Without this check an empty folder would leave the loop below nothing to do, and the test
    // would pass. The minimum number of texts guards the other loop in the same way.
    ASSERT_TRUE(languages.contains("kestrup_en.qm")) << KESTRUP_QM_DIR;
    const std::vector<Text> texts = EveryText();
    ASSERT_GT(texts.size(), 100u);
    for (const QString& qm : languages) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(built.filePath(qm)));
        // chopped(3) removes ".qm", so "kestrup_en.qm" is reported as
        // "translations/kestrup_en.ts", the file to edit.
        const std::string ts = "translations/" + qm.chopped(3).toStdString() + ".ts";
        std::string faults;
        std::string missing;
        for (const Text& text : texts) {
            const QString source = QString::fromStdString(text.source);
            const QString translation =
                translator.translate(text.context.c_str(), text.source.c_str());
            const std::string fault = FaultOf(source, translation);
            if (fault.empty()) continue;
            faults += "  " + text.context + " " + text.where + " \"" + text.source +
                      "\": " + fault + "\n";
            // Only texts without any translation get a ready entry; a faulty one already exists
            // and has to be corrected where it is.
            if (translation.isEmpty()) {
                missing += "<context><name>" + text.context + "</name><message><source>" +
                           Escaped(text.source).toStdString() +
                           "</source><translation>…</translation></message></context>\n";
            }
        }
        EXPECT_TRUE(faults.empty())
            << ts << ":\n"
            << faults << (missing.empty() ? "" : "to add to it:\n" + missing);
    }
}

// The tables shown through the translation, their views alive after it is made.
TEST(Translation, InstalledOverEveryTable) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString(KESTRUP_QM_DIR) + "/kestrup_en.qm"));
    // Copied into a string before the translation is installed, so the later comparison is with
    // the earlier text and not with a view of the table.
    const std::string document(res::ResourceString(IDR_MAINFRAME));
    // The callback holds translator by reference, so translator must live as long as the callback
    // can be called. Where there is no translation it returns the source, so a lookup does not
    // turn empty.
    res::InstallTranslation([&](std::string_view context, std::string_view source) {
        const QString text =
            translator.translate(std::string(context).c_str(), std::string(source).c_str());
        return text.isEmpty() ? std::string(source) : text.toStdString();
    });
    // The tool tip is split from the translated text, which works only if the translation has kept
    // the newline that FaultOf asks for.
    EXPECT_EQ(res::ToolTipOf(ID_CUT), "Cut");
    EXPECT_EQ(res::FormatString(IDS_CUTTING_TEXT, "movie.avi"), "Cutting \"movie.avi\"...");
    // The document string and the registry key must read the same as before, since they are more
    // than display text.
    EXPECT_EQ(res::ResourceString(IDR_MAINFRAME), document);
    EXPECT_EQ(res::LoadString(IDS_REGISTRY_KEY), "Orlenby");
    EXPECT_EQ(res::FindMenu(IDR_MENU_CUT)->items.front().label, "&File");
    EXPECT_EQ(res::FindDialogTemplate(IDD_ADVANCEDPROPPAGE)->caption, "Advanced");
    EXPECT_EQ(res::FindDialogTemplate(IDD_PROGRESS)->controls.front().text, "Cancel");
    // Only the words between the tags change; the link and its address stay.
    EXPECT_EQ(res::TranslateHelpPage("<p><a href=\"index.html\">目次へ</a></p>"),
              "<p><a href=\"index.html\">Contents</a></p>");
}

}  // namespace

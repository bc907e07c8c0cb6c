// The window under an English locale: its texts from translations/kestrup_en.ts, Qt's own
// translation beside them. A process of its own, since the translation stays over the tables.
#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>
#include <string_view>

#include "app/kestrup_app.h"
#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "app/window_language.h"
#include "controls/file_list_ctrl.h"
#include "framework/help_window.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "tests/gui/app_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

// The ranges take in kana and CJK punctuation (3000-30FF), ideographs (3400-9FFF) and the full and
// half width forms (FF00-FFEF). The last is needed because labels here use half width katakana:
// the first letter of ﾌｧｲﾙ is U+FF8C, outside the other two.
const QRegularExpression kJapanese("[\\x{3000}-\\x{30FF}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]");

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        if (!action->isSeparator()) texts << action->text();
    }
    return texts;
}

class EnglishWindowTest : public AppTest {
protected:
    // Set as a member so that the variable is in place before SetUp runs. AppTest's own
    // constructor runs earlier still and does not see it.
    test_support::ScopedEnv m_language{"LANGUAGE", "en_GB:ja"};
};

TEST_F(EnglishWindowTest, MenusBarsAndPagesSpeakEnglish) {
    EXPECT_EQ(Texts(Frame().menuBar()->actions()),
              QStringList({"&File", "&View", "&Tools", "&Help"}));
    // Separators are left out by Texts, so front and back are the first and last real commands of
    // the menu.
    const QStringList cutFile = Texts(Frame().menuBar()->actions().front()->menu()->actions());
    EXPECT_EQ(cutFile.front(), "&Cut\tCtrl+C");
    EXPECT_EQ(cutFile.back(), "E&xit");
    EXPECT_EQ(Action(ID_CUT)->toolTip(), "Cut");
    EXPECT_EQ(Action(ID_CUT)->statusTip(), "Cut the files into pieces");
    const QTabBar* tabs = View().m_wndSheet.tabBar();
    EXPECT_EQ(tabs->tabText(0), "Cut");
    EXPECT_EQ(tabs->tabText(1), "Join");
    const QTreeWidget& list = List();
    EXPECT_EQ(list.headerItem()->text(0), "Name");
    EXPECT_EQ(list.headerItem()->text(1), "Size");
    // The search is recursive, so actions that no line above names are checked as well. An action
    // with no tool tip of its own returns one made from its text.
    for (const QAction* action : Frame().findChildren<QAction*>()) {
        EXPECT_FALSE(action->text().contains(kJapanese)) << action->text().toStdString();
        EXPECT_FALSE(action->toolTip().contains(kJapanese)) << action->toolTip().toStdString();
    }
}

TEST_F(EnglishWindowTest, QuestionsAnswerInEnglish) {
    const struct {
        platform::PromptStyle style;
        QStringList buttons;
    } cases[] = {
        {MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}},
        {MB_ABORTRETRYIGNORE, {"&Abort", "&Retry", "&Ignore"}},
        {MB_REPAIRJOIN, {"&Rebuild", "&Join Anyway"}},
    };
    for (const auto& c : cases) {
        CMessageBox box("?", c.style, nullptr);
        QStringList buttons;
        for (const QAbstractButton* button : box.buttons()) buttons << button->text();
        // Both lists are sorted because only the set of labels matters here, not the order in
        // which the box holds its buttons.
        buttons.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
}

TEST_F(EnglishWindowTest, HelpBookInEnglish) {
    for (const char* page : {"index", "cut", "join", "options", "window"}) {
        CHelpWindow help(nullptr);
        help.setSource(QUrl(QString("qrc:/help/%1.html").arg(page)));
        const QString text = help.toPlainText();
        // A page that failed to load would have no text and so pass the check for Japanese below;
        // this line catches it.
        EXPECT_FALSE(text.isEmpty()) << page;
        EXPECT_FALSE(text.contains(kJapanese)) << page << ": " << text.toStdString();
    }
    CHelpWindow help(nullptr);
    help.setSource(QUrl("qrc:/help/index.html"));
    EXPECT_TRUE(help.toPlainText().startsWith("Kestrup Help")) << help.toPlainText().toStdString();
}

TEST(WindowLanguage, FirstVariableSetChooses) {
    // Plays the part of the lookup for existing translations: only "en" has one, so the cases
    // depend on no translation file and no environment.
    const auto english = [](std::string_view code) { return code == "en"; };
    // nullptr stands for an unset variable; an empty code with ja_JP.UTF-8 is the Japanese
    // fallback. An empty string counts as unset: with all "" and messages "en_AU.UTF-8", messages
    // wins over lang. "C" counts as set, so it hides an English lang and gives Japanese. In the
    // list "fr:en_GB:ja", fr has no translation and en_GB is taken, though lang is "C"; "fr:de"
    // runs out and falls back to Japanese without trying lang.
    const struct {
        const char *language, *all, *messages, *lang;
        std::string code, locale;
    } cases[] = {
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "en", "en_US.UTF-8"},
        {nullptr, nullptr, nullptr, "en_GB", "en", "en_GB"},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", "", "ja_JP.UTF-8"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "", "ja_JP.UTF-8"},
        {nullptr, nullptr, nullptr, "POSIX", "", "ja_JP.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, "", "ja_JP.UTF-8"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "", "ja_JP.UTF-8"},
        {nullptr, "C", nullptr, "en_US.UTF-8", "", "ja_JP.UTF-8"},
        {nullptr, "", "en_AU.UTF-8", "ja_JP.UTF-8", "en", "en_AU.UTF-8"},
        {"ja", nullptr, nullptr, "en_US.UTF-8", "", "ja_JP.UTF-8"},
        {"fr:en_GB:ja", nullptr, nullptr, "C", "en", "en_GB"},
        {"fr:de", nullptr, nullptr, "en_US.UTF-8", "", "ja_JP.UTF-8"},
        {"", nullptr, nullptr, "en_US.UTF-8", "en", "en_US.UTF-8"},
        {nullptr, nullptr, nullptr, "english", "", "ja_JP.UTF-8"},
    };
    for (const auto& c : cases) {
        const WindowLanguage chosen =
            WindowLanguage::Choose(c.language, c.all, c.messages, c.lang, english);
        EXPECT_EQ(chosen.code, c.code) << (c.lang ? c.lang : "-");
        EXPECT_EQ(chosen.locale, c.locale) << (c.lang ? c.lang : "-");
    }
}

}  // namespace

/*
 * Checks how MessageBox gets its answer: from the one handler installed for the process, or from a
 * default fixed by the button set when there is none. Because the tests share that handler, they
 * finish with it removed. The later ones ask from other threads and replace the handler meanwhile.
 */
#include "platform/prompt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "res/resource.h"

// The defaults refuse or cancel where there is a choice. Answering retry by default could repeat a
// failing operation forever with nobody there to stop it. The icon does not affect the answer.
TEST(Prompt, DefaultAnswersEndTheQuestion) {
    platform::SetPromptHandler({});
    const struct {
        platform::PromptStyle style;
        platform::Answer answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, IDNO},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDCANCEL},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL, IDCANCEL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MessageBox(IDP_OVERWRITE, c.style), c.answer)
            << static_cast<unsigned>(c.style.buttons);
    }
}

TEST(Prompt, InstalledHandlerAnswersAnyThreadUntilRemoved) {
    platform::SetPromptHandler([](platform::StringId id, platform::PromptStyle style,
                                  std::string_view, const platform::PromptSubject&) {
        // IDABORT marks an id or style that arrived changed on the way to the handler.
        return id == IDP_DISK_FULL && style == (MB_RETRYCANCEL | MB_ICONEXCLAMATION) ? IDRETRY
                                                                                     : IDABORT;
    });
    auto answer = std::async(std::launch::async, [] {
        return platform::MessageBox(IDP_DISK_FULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    });
    EXPECT_EQ(answer.get(), IDRETRY);
    platform::SetPromptHandler({});
    EXPECT_EQ(platform::MessageBox(IDP_DISK_FULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
}

TEST(Prompt, AWaitingQuestionBlocksNeitherReplacementNorOtherCallers) {
    std::promise<void> asked;
    std::promise<void> release;
    // A shared future can be copied along with the handler, which a plain future cannot.
    auto released = release.get_future().share();
    platform::SetPromptHandler([&asked, released](platform::StringId, platform::PromptStyle,
                                                  std::string_view,
                                                  const platform::PromptSubject&) {
        asked.set_value();
        released.wait();
        return IDYES;
    });
    auto waiting = std::async(std::launch::async,
                              [] { return platform::MessageBox(IDP_OVERWRITE, MB_YESNO); });
    // Without this wait the handler could be removed before the question reached it, and the
    // answer would be IDNO.
    asked.get_future().wait();
    platform::SetPromptHandler({});
    // If a lock were held while a handler runs, this call or the replacement above would hang,
    // since the release comes only afterwards.
    EXPECT_EQ(platform::MessageBox(IDP_OVERWRITE, MB_YESNO), IDNO);
    release.set_value();
    // The replaced handler stayed alive for the question it was answering.
    EXPECT_EQ(waiting.get(), IDYES);
}

TEST(Prompt, HandlersSwappedWhileOtherThreadsAsk) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t) {
        askers.emplace_back([&] {
            while (!stop) {
                const int a = platform::MessageBox(IDP_OVERWRITE, MB_YESNO);
                // Either answer is right, depending on which handler the call met; any other value
                // means a swap disturbed it.
                if (a != IDYES && a != IDNO) ++bad;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        if (i % 2 == 0) {
            platform::SetPromptHandler([](platform::StringId, platform::PromptStyle,
                                          std::string_view,
                                          const platform::PromptSubject&) { return IDYES; });
        } else {
            platform::SetPromptHandler({});
        }
    }
    stop = true;
    // The threads use stop and bad by reference, and destroying an unjoined thread ends the
    // program.
    for (auto& t : askers) t.join();
    platform::SetPromptHandler({});
    EXPECT_EQ(bad, 0);
}

// The notice that progress is not being saved, as the app shows it over any screen.
#include "app/saving_notice.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct NoticeScene {
    rt::EventLoop loop;
    rt::Stage stage{loop, 1280, 800};
    rt::Library library;
    NoticeScene() { library.loadText(R"({"SavingNotice": {"frames": 1}})", "fixture"); }
};

TEST(SavingNotice, ShowsOnceForAWhileAndThenGoes) {
    NoticeScene scene;
    tob::SavingNotice notice(scene.stage, scene.library, scene.loop);
    notice.show();
    const rt::ClipPtr shown = notice.clip();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(scene.stage.root().contains(shown.get()));
    scene.loop.advance(tob::SavingNotice::kShownFor);
    EXPECT_FALSE(scene.stage.root().contains(shown.get()));
    notice.show();  // once only
    EXPECT_FALSE(notice.clip());
}

TEST(SavingNotice, ANoticeGoneBeforeItsTimeIsUpLeavesItsTimeoutNothingToDo) {
    NoticeScene scene;
    auto notice = std::make_unique<tob::SavingNotice>(scene.stage, scene.library, scene.loop);
    notice->show();
    const rt::ClipPtr shown = notice->clip();
    ASSERT_TRUE(shown);
    notice.reset();
    scene.loop.advance(tob::SavingNotice::kShownFor);  // the timeout finds its notice gone
    EXPECT_TRUE(scene.stage.root().contains(shown.get()));
}

}  // namespace

/*
 * Steps the loading screen frame by frame with scene factories registered by target number. A full
 * bar swaps in the scene its factory makes, while a target with no factory leaves the loading
 * scene running. The background choice is checked with a fixed random source.
 */
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Platform.h"
#include "foundation/GlobalData.h"
#include "startflow/TransitionLoadingLayer.h"

namespace {
class LoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::getInstance()->reset(); }
    void TearDown() override {
        // The factory registered below holds a reference to a local of its test, so it must not
        // outlive that test.
        TransitionLoadingLayer::ClearScenes();
        eng::platform::setRandom(nullptr);
        eng::Director::getInstance()->reset();
    }
};
}  // namespace

TEST_F(LoadingSceneTest, FullBarChangesToTheTargetScreen) {
    eng::Scene* arena = nullptr;
    TransitionLoadingLayer::RegisterScene(19, [&arena] { return arena = eng::Scene::create(); });
    auto* director = eng::Director::getInstance();
    director->runWithScene(TransitionLoadingLayer::scene(19));
    // One frame short of a full bar, so the factory must not have run yet.
    director->stepFrames(TransitionLoadingLayer::kFillFrames - 1);
    EXPECT_EQ(arena, nullptr);
    auto* bar = static_cast<TransitionLoadingLayer*>(
        director->getRunningScene()->getChildByTag(TransitionLoadingLayer::kLayerTag));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTargetScreen(), 19);
    EXPECT_LT(bar->GetProgress(), 100);
    director->stepFrames(2);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(director->getRunningScene(), arena);
}

TEST_F(LoadingSceneTest, UnknownTargetStaysOnTheLoadingScreen) {
    auto* director = eng::Director::getInstance();
    eng::Scene* loading = TransitionLoadingLayer::scene(35);
    director->runWithScene(loading);
    director->stepFrames(TransitionLoadingLayer::kFillFrames + 5);
    EXPECT_EQ(director->getRunningScene(), loading);
}

TEST_F(LoadingSceneTest, BattlePicksOneOfFiveBackgrounds) {
    // 13 % 5 = 3, the index expected below.
    eng::platform::setRandom([] { return 13L; });
    ASSERT_NE(TransitionLoadingLayer::scene(1), nullptr);
    EXPECT_EQ(nLoadingBackgroundIndex, 3);
}

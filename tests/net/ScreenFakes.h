/*
 * Runs a scene whose login screens do no work but write each call as a line of text into one
 * shared log. RunningScene owns that log, resets the director, adds the event pump and one fake
 * per tag, and starts the scene. Tests then compare the log, which shows both which host was
 * called and in what order across hosts.
 */
#pragma once
// A running scene with stand-in screens that record what the pump and the dispatcher ask of them.
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "net/EventLayer.h"
#include "net/ScreenHosts.h"

namespace nettest {

class FakeLoginScreen : public eng::Layer, public LoginScreenHost {
public:
    static FakeLoginScreen* create(std::vector<std::string>* log, const std::string& name) {
        auto* f = new FakeLoginScreen;
        f->init();
        // The screen only borrows the log and note uses it unchecked, so the vector must outlive
        // the screen.
        f->log_ = log;
        f->name_ = name;
        f->autorelease();
        return f;
    }
    void MessageDialog(const std::string& text) override { note("MessageDialog " + text); }
    void RemoveWaitingDialog() override { note("RemoveWaitingDialog"); }
    void RemoveMessageDialogLayer() override { note("RemoveMessageDialogLayer"); }
    void RemoveUserRegisterDialog() override { note("RemoveUserRegisterDialog"); }
    void RemoveRegister() override { note("RemoveRegister"); }
    void RemoveUserRegisterLayer() override { note("RemoveUserRegisterLayer"); }
    void ShowUserSelectServerDialog() override { note("ShowUserSelectServerDialog"); }
    void ShowUserLoginDialogLayer() override { note("ShowUserLoginDialogLayer"); }
    void ShowUserRegisterDialog() override { note("ShowUserRegisterDialog"); }
    void ConnectGameServer() override { note("ConnectGameServer"); }
    void ConnectGameServerRegister() override { note("ConnectGameServerRegister"); }
    void ConnectServerOneKeyRegister() override { note("ConnectServerOneKeyRegister"); }
    void SetRegisterLoginDataInfo() override { note("SetRegisterLoginDataInfo"); }
    void ShowWaitingDialog() override { note("ShowWaitingDialog"); }
    void RegisterAutoLogin() override { note("RegisterAutoLogin"); }
    void SetLoginLayerData() override { note("SetLoginLayerData"); }
    void ShowUpdateDialog(const std::string& url) override { note("ShowUpdateDialog " + url); }

private:
    // A host with tag 3 logs "host3: ShowWaitingDialog"; the prefix keeps hosts apart in the
    // shared log.
    void note(const std::string& s) { log_->push_back(name_ + ": " + s); }
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

// A scene running on the frame driver with an event pump and the given host tags.
struct RunningScene {
    explicit RunningScene(std::initializer_list<int> hostTags) {
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        EventLayer::AddTo(scene);
        // The tag serves twice, as the child's tag in the scene and in its log name.
        for (int tag : hostTags) scene->addChild(FakeLoginScreen::create(&log, "host" + std::to_string(tag)), 5, tag);
        eng::Director::getInstance()->runWithScene(scene);
    }
    // The destructor body runs before the members are destroyed, so the log still exists while the
    // director lets go of the scene.
    ~RunningScene() { eng::Director::getInstance()->reset(); }
    // Yields null if the child under that tag is not an EventLayer.
    EventLayer* pump() { return dynamic_cast<EventLayer*>(scene->getChildByTag(EventLayer::kTag)); }
    eng::Scene* scene = nullptr;
    std::vector<std::string> log;
};

}  // namespace nettest

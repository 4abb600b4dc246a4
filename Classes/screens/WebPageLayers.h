#pragma once
// The two popups that show a page of the operator's web site in the engine's web view: customer
// service (popup 52) over almost the whole window, and the bulletin (popup 36, also scene 36) in a
// framed view. Each page's address is a define.csv value; every page may load and a failed load
// is ignored.
#include <string>

#include "engine/widgets/HostSeam.h"
#include "screens/TownPopupLayer.h"

class WebPageLayer : public TownPopupLayer {
public:
    bool onWebViewShouldStartLoading(eng::WebView*, const std::string&) { return true; }
    void onWebViewDidFinishLoading(eng::WebView*, const std::string&) {}
    void onWebViewDidFailLoading(eng::WebView*, const std::string&) {}
    eng::WebView* GetWebView() const { return m_pWebView; }

protected:
    // A web view of that size, anchored and placed, showing the address, added at z.
    void AddWebView(const std::string& url, eng::Vec2 anchor, eng::Vec2 at, eng::Size size, bool fit, int z);
    eng::WebView* m_pWebView = nullptr;
};

class ClientServiceLayer : public WebPageLayer {
public:
    static constexpr int kTag = 52;
    static eng::Scene* scene() { return MakeScene<ClientServiceLayer>(kTag); }
    static ClientServiceLayer* create();
    bool init() override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
};

class NoticeLayer : public WebPageLayer {
public:
    static constexpr int kTag = 36;
    static eng::Scene* scene() { return MakeScene<NoticeLayer>(kTag); }
    static NoticeLayer* create();
    bool init() override;
    void onExit() override;

    bool TouchBegan(eng::Touch* t);
    void TouchMoved(eng::Touch*) {}
    void TouchEnded(eng::Touch* t);
};

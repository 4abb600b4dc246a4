/*
 * Passes web page and message box requests to one replaceable host, falling back to a static
 * recording host when none is set. A WebView remembers its address and whether it has a page open,
 * and sends the host its frame at the moment of loading.
 */
#include "engine/widgets/HostSeam.h"

#include <cstdio>

namespace eng {

namespace {
// Not owned: an installed host must outlive its use here.
WidgetHost* gHost = nullptr;
}

void RecordingWidgetHost::openWebPage(const std::string& url, const Rect& frame) {
    records.push_back({"web", url, "", frame});
    std::fprintf(stderr, "[host] web page: %s\n", url.c_str());
}

void RecordingWidgetHost::closeWebPage() {
    records.push_back({"web-close", "", "", {}});
    std::fprintf(stderr, "[host] web page closed\n");
}

void RecordingWidgetHost::showMessageBox(const std::string& text, const std::string& title) {
    records.push_back({"message", text, title, {}});
    std::fprintf(stderr, "[host] message box: %s: %s\n", title.c_str(), text.c_str());
}

RecordingWidgetHost* defaultWidgetHost() {
    static RecordingWidgetHost host;
    return &host;
}

WidgetHost* widgetHost() { return gHost ? gHost : defaultWidgetHost(); }
void setWidgetHost(WidgetHost* h) { gHost = h; }

void messageBox(const std::string& text, const std::string& title) { widgetHost()->showMessageBox(text, title); }

WebView* WebView::create() { return makeRef<WebView>(); }

bool WebView::init() { return Node::init(); }

Rect WebView::worldFrame() const {
    const Size& cs = getContentSize();
    // Maps two opposite corners, then sorts them, so a mirrored node still yields a positive width
    // and height.
    Vec2 a = convertToWorldSpace(Vec2(0, 0)), b = convertToWorldSpace(Vec2(cs.width, cs.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

void WebView::loadURL(const std::string& url) {
    url_ = url;
    open_ = true;
    widgetHost()->openWebPage(url, worldFrame());
}

void WebView::reload() {
    if (!url_.empty()) loadURL(url_);
}

void WebView::onExit() {
    // Closes only a page this view opened, and only once; url_ stays, so reload can open it again.
    if (open_) {
        open_ = false;
        widgetHost()->closeWebPage();
    }
    Node::onExit();
}

}  // namespace eng

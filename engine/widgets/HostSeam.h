#pragma once
// What the engine hands to its host: web pages and system message boxes. The default host
// records each request and logs it; it never starts a browser or a shell. A desktop host may
// install its own.
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class WidgetHost {
public:
    virtual ~WidgetHost() = default;
    virtual void openWebPage(const std::string& url, const Rect& frame) = 0;
    virtual void closeWebPage() = 0;
    virtual void showMessageBox(const std::string& text, const std::string& title) = 0;
};

class RecordingWidgetHost : public WidgetHost {
public:
    struct Record { std::string kind, text, title; Rect frame; };
    void openWebPage(const std::string& url, const Rect& frame) override;
    void closeWebPage() override;
    void showMessageBox(const std::string& text, const std::string& title) override;
    std::vector<Record> records;
};

// The host in use (the recording one unless another was set; null restores it).
WidgetHost* widgetHost();
void setWidgetHost(WidgetHost* h);
RecordingWidgetHost* defaultWidgetHost();

// A system message box with a text and a title.
void messageBox(const std::string& text, const std::string& title);

// A web page shown over the given node-space frame; the host shows it, the node only places it.
class WebView : public Node {
public:
    static WebView* create();
    bool init() override;
    void loadURL(const std::string& url);
    const std::string& getURL() const { return url_; }
    // Whether the page is shrunk to fit the view; kept with the view for a host that draws pages.
    void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }
    bool getScalesPageToFit() const { return scalesPageToFit_; }
    void reload();
    void onExit() override;

private:
    Rect worldFrame() const;
    std::string url_;
    bool open_ = false;
    bool scalesPageToFit_ = false;
};

}  // namespace eng

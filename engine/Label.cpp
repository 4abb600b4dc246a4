#include "engine/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/TextureFactory.h"

namespace eng {

namespace {

std::string& systemFontPath() {
    static std::string path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return path;
}

bool endsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A font file named by the game is used when it exists; any other name means the system font.
std::string fontFile(const std::string& name) {
    if (endsWith(name, ".ttf") || endsWith(name, ".ttc") || endsWith(name, ".otf")) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(name);
        if (FileUtils::getInstance()->isFileExist(full)) return full;
    }
    return systemFontPath();
}

TTF_Font* openFont(const std::string& file, int px) {
    // Open fonts stay open for the life of the process.
    static auto& fonts = *new std::map<std::string, TTF_Font*>();
    std::string key = file + "@" + std::to_string(px);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    initEngineHeadless();
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);  // 72 dpi: points are pixels
    if (!f) SDL_Log("label: cannot open font %s: %s", file.c_str(), TTF_GetError());
    fonts[key] = f;  // a failure is remembered too, so it is reported once
    return f;
}

int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

size_t nextChar(const std::string& s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Greedy wrapping: break at the last space that fits; text without one (Chinese) breaks
// between characters. A single character wider than the box gets a line of its own.
void wrapParagraph(TTF_Font* f, const std::string& para, int maxW, std::vector<std::string>& out) {
    if (maxW <= 0 || textWidth(f, para) <= maxW) {
        out.push_back(para);
        return;
    }
    size_t start = 0;
    while (start < para.size()) {
        size_t end = start, lastSpace = std::string::npos;
        while (end < para.size()) {
            size_t next = nextChar(para, end);
            if (textWidth(f, para.substr(start, next - start)) > maxW) break;
            if (para[end] == ' ') lastSpace = end;
            end = next;
        }
        if (end >= para.size()) {
            out.push_back(para.substr(start));
            return;
        }
        if (end == start) {
            end = nextChar(para, start);
            out.push_back(para.substr(start, end - start));
            start = end;
        } else if (para[end] == ' ') {
            out.push_back(para.substr(start, end - start));
            start = end + 1;
        } else if (lastSpace != std::string::npos && lastSpace > start) {
            out.push_back(para.substr(start, lastSpace - start));
            start = lastSpace + 1;
        } else {
            out.push_back(para.substr(start, end - start));
            start = end;
        }
    }
}

std::vector<std::string> layoutLines(TTF_Font* f, const std::string& text, int maxW) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (true) {
        size_t nl = text.find('\n', from);
        std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        // A CR before the LF ends the line with it ("\r\n", as the game's texts write it); it has no glyph.
        if (nl != std::string::npos && !para.empty() && para.back() == '\r') para.pop_back();
        wrapParagraph(f, para, maxW, lines);
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return lines;
}

// The picture is only rebuilt when a setter really changes something.
template <class T>
bool changed(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& box,
                                   TextHAlign h, TextVAlign v) {
    auto* l = new Label();
    if (!l->initWithSystemFont(text, font, size, box, h, v)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

void Label::setSystemFontPath(const std::string& path) { systemFontPath() = path; }

const std::string& Label::getSystemFontPath() { return systemFontPath(); }

Label::~Label() {
    if (texture_) texture_->release();
}

bool Label::initWithSystemFont(const std::string& text, const std::string& font, float size, const Size& box,
                               TextHAlign h, TextVAlign v) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    font_ = font;
    fontSize_ = size;
    box_ = box;
    h_ = h;
    v_ = v;
    refresh();
    return true;
}

void Label::setString(const std::string& text) {
    if (changed(text_, text)) refresh();
}

void Label::setSystemFontSize(float s) {
    if (changed(fontSize_, s)) refresh();
}

void Label::setDimensions(float w, float h) {
    if (changed(box_, Size(w, h))) refresh();
}

void Label::setHorizontalAlignment(TextHAlign a) {
    if (changed(h_, a)) refresh();
}

void Label::setVerticalAlignment(TextVAlign a) {
    if (changed(v_, a)) refresh();
}

// Lays the text out and renders it white (the node's colour tints it when drawn) into a picture
// the size of the content; kept until the text, size, box or alignment change.
void Label::refresh() {
    if (texture_) texture_->release();
    texture_ = nullptr;
    int px = std::max(1, int(std::lround(fontSize_)));
    TTF_Font* f = openFont(fontFile(font_), px);
    int boxW = std::max(0, int(std::lround(box_.width))), boxH = std::max(0, int(std::lround(box_.height)));
    if (!f || text_.empty()) {
        setContentSize(Size(float(boxW), float(boxH)));
        return;
    }
    std::vector<std::string> lines = layoutLines(f, text_, boxW);
    int skip = TTF_FontLineSkip(f), height = TTF_FontHeight(f);
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, textWidth(f, l));
    int textH = int(lines.size() - 1) * skip + height;
    int outW = boxW > 0 ? boxW : textW, outH = boxH > 0 ? boxH : textH;
    setContentSize(Size(float(outW), float(outH)));
    if (outW <= 0 || outH <= 0) return;

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return;
    // Transparent white underneath, so blended glyph edges stay white rather than darkening.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int top = v_ == TextVAlign::Top ? 0 : v_ == TextVAlign::Center ? (outH - textH) / 2 : outH - textH;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(f, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!line) continue;
        int x = h_ == TextHAlign::Left ? 0 : h_ == TextHAlign::Center ? (outW - line->w) / 2 : outW - line->w;
        SDL_Rect dst{x, top + int(i) * skip, line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(line, nullptr, canvas, &dst);
        SDL_FreeSurface(line);
    }
    texture_ = TextureFactory::fromSurface(canvas, "");
}

void Label::draw(Renderer& r, const Affine& nodeToWorld) {
    if (!texture_) return;
    const Size& cs = getContentSize();
    Vec2 corners[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({cs.width, 0}),
                       nodeToWorld.apply({cs.width, cs.height}), nodeToWorld.apply({0, cs.height})};
    Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Color3B& c = getColor();
    r.drawQuad(texture_, corners, uvs, Color4B{c.r, c.g, c.b, getOpacity()});
}

}  // namespace eng

/*
 * Loads textures, cuts them into named frames and draws them as sprites. Files become textures
 * through TextureCache, an atlas plist becomes SpriteFrames that share one texture, and a sprite
 * takes its rectangle and size from a frame or straight from a texture. Animations hold frames,
 * frames hold textures, and each holder keeps its own reference. The caches own one reference per
 * entry and their getters return borrowed pointers, so whoever keeps an object must retain it.
 */
#include "engine/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/TextureFactory.h"

namespace eng {

namespace {

// The engine's name → object caches hold one reference per entry.
template <class M, class T>
void putRetained(M& m, const std::string& key, T* obj) {
    if (!obj) return;
    // Retained before the old entry is released: putting back the object already stored under this
    // key would otherwise free it when the cache was its last holder.
    obj->retain();
    auto it = m.find(key);
    if (it != m.end()) it->second->release();
    m[key] = obj;
}

template <class M>
auto findIn(const M& m, const std::string& key) -> typename M::mapped_type {
    auto it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}

template <class M>
void eraseRetained(M& m, const std::string& key) {
    auto it = m.find(key);
    if (it == m.end()) return;
    it->second->release();
    m.erase(it);
}

// Drops the entries nothing but the cache holds.
template <class M>
void eraseUnused(M& m) {
    for (auto it = m.begin(); it != m.end();) {
        // A count of 1 is the cache's own reference. An object autoreleased this frame still has
        // the pool's reference as well, so it stays until a purge after the drain.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m.erase(it);
        } else {
            ++it;
        }
    }
}

template <class M>
void eraseAll(M& m) {
    // The map is emptied before anything is released, so a destructor that reaches the cache finds
    // it empty and cannot disturb this loop.
    auto all = std::move(m);
    m.clear();
    for (auto& [key, obj] : all) obj->release();
}

}  // namespace

// ---- textures ----

Texture2D::~Texture2D() {
    // The backend hears of the death while the surface still exists; the hook is null until a
    // backend installs one.
    if (Renderer::textureDying) Renderer::textureDying(this);
    SDL_FreeSurface(static_cast<SDL_Surface*>(surface_));
}

Texture2D* Texture2D::createWithRGBA(const uint32_t* pixels, int w, int h, const std::string& key) {
    if (!pixels || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Input pixels are packed numbers with red in the top byte, while the surface stores bytes in
    // the order R, G, B, A. 0xFF000080, red at alpha 128, becomes FF 00 00 80 whatever the
    // machine's byte order.
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA8888, pixels, w * 4, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    Texture2D* t = TextureFactory::fromSurface(s, key);
    if (!t) return nullptr;
    if (!key.empty()) TextureCache::getInstance()->addTexture(t, key);
    // The creation reference goes to the pool. With a key the cache has retained the texture too,
    // so it outlives the frame; without one the caller must retain it.
    t->autorelease();
    return t;
}

// Packs a pixel the way createWithRGBA() takes it, red in the top byte, with row 0 at the top.
// Points outside the texture read as 0, the same as transparent black.
uint32_t Texture2D::getPixel(int x, int y) const {
    auto* s = static_cast<const SDL_Surface*>(surface_);
    if (!s || x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TextureCache* TextureCache::getInstance() {
    static auto* cache = new TextureCache();  // never destroyed: what it holds lives as long as the process
    return cache;
}

// Keyed by the resolved path, so different spellings of one file share a texture. The result is
// borrowed from the cache and not autoreleased: retain it before removeUnusedTextures() can run,
// or it may be freed at once.
Texture2D* TextureCache::addImage(const std::string& path) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    if (!fu->isFileExist(full)) return nullptr;
    initEngineHeadless();
    SDL_Surface* loaded = IMG_Load(full.c_str());
    if (!loaded) {
        SDL_Log("texture: cannot read %s: %s", full.c_str(), IMG_GetError());
        return nullptr;
    }
    // Whatever the file's own format, the surface ends up with four bytes per pixel in the order
    // getPixel() reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    Texture2D* t = TextureFactory::fromSurface(rgba, full);
    if (!t) return nullptr;
    textures_[full] = t;  // the cache holds the first reference
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    // The name is tried as given first, which finds textures added under a free-form key, and then
    // as a file path, the form addImage() stores.
    if (it == textures_.end()) it = textures_.find(FileUtils::getInstance()->fullPathForFilename(path));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::addTexture(Texture2D* t, const std::string& key) { putRetained(textures_, key, t); }

void TextureCache::removeUnusedTextures() { eraseUnused(textures_); }

void TextureCache::removeAllTextures() { eraseAll(textures_); }

// ---- frames ----

SpriteFrame* SpriteFrame::create(Texture2D* tex, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    auto* f = new SpriteFrame();
    if (!f->init(tex, rect, rotated, offset, originalSize)) {
        delete f;
        return nullptr;
    }
    f->autorelease();
    return f;
}

bool SpriteFrame::init(Texture2D* tex, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    if (!tex) return false;
    // Retaining first keeps the texture alive when init() is called again with the one already
    // held.
    tex->retain();
    if (tex_) tex_->release();
    tex_ = tex;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // A missing source size arrives as zeros and means the frame was not trimmed, so its own size
    // serves.
    original_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (tex_) tex_->release();
}

namespace {

using tinyxml2::XMLElement;

// The value element that follows <key>name</key> in a property-list dict.
const XMLElement* dictGet(const XMLElement* dict, const char* key) {
    // A dict holds keys and values as alternating siblings, so the value is the element right
    // after its key. Keys inside nested dicts are not seen. Null in gives null out, which lets
    // lookups be chained without checks between them.
    if (!dict) return nullptr;
    for (const XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const char* text = k->GetText();
        if (text && std::strcmp(text, key) == 0) return k->NextSiblingElement();
    }
    return nullptr;
}

// The names are tried in the order given, so the first one present wins when a dict carries
// several.
const XMLElement* dictGetAny(const XMLElement* dict, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (const XMLElement* v = dictGet(dict, k)) return v;
    return nullptr;
}

// Reads the numbers of "{{x,y},{w,h}}" or "{x,y}"; false unless exactly n are there.
bool parseNumbers(const XMLElement* e, float* out, int n) {
    const char* s = e ? e->GetText() : nullptr;
    if (!s) return false;
    int found = 0;
    // Braces, commas and blanks all count as separators, so "{{2,3},{40,50}}" reads as 2, 3, 40,
    // 50. The nesting itself is not checked; a fifth number, or any other text, fails the parse.
    while (*s) {
        if (std::strchr("{}, \t\r\n", *s)) {
            ++s;
            continue;
        }
        char* end = nullptr;
        float v = std::strtof(s, &end);
        if (end == s || found == n || !std::isfinite(v)) return false;
        out[found++] = v;
        s = end;
    }
    return found == n;
}

// A plist boolean is the element's name, not its text; an absent element counts as false.
bool plistBool(const XMLElement* e) { return e && std::strcmp(e->Name(), "true") == 0; }

float plistNumber(const XMLElement* e, bool* ok) {
    const char* t = e ? e->GetText() : nullptr;
    char* end = nullptr;
    float v = t ? std::strtof(t, &end) : 0;
    // The flag is only ever cleared, so a caller can read several numbers and test it once at the
    // end.
    if (!t || end == t || !std::isfinite(v)) *ok = false;
    return v;
}

// Keeps the trailing slash so a file name can be appended directly; a path without a slash gives
// an empty string.
std::string dirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct ParsedFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size source;
};

// Fills everything but the name. Offset and source size may be absent in either layout, but in the
// first one a value that is present and malformed rejects the frame.
bool parseFrame(const XMLElement* d, ParsedFrame& f) {
    float r[4], o[2] = {0, 0}, s[2] = {0, 0};
    if (const XMLElement* rect = dictGetAny(d, {"frame", "textureRect"})) {
        if (!parseNumbers(rect, r, 4)) return false;
        const XMLElement* off = dictGetAny(d, {"offset", "spriteOffset"});
        if (off && !parseNumbers(off, o, 2)) return false;
        const XMLElement* src = dictGetAny(d, {"sourceSize", "spriteSourceSize"});
        if (src && !parseNumbers(src, s, 2)) return false;
        f.rotated = plistBool(dictGetAny(d, {"rotated", "textureRotated"}));
    } else {
        // The oldest layout: separate numbers.
        bool ok = true;
        r[0] = plistNumber(dictGet(d, "x"), &ok);
        r[1] = plistNumber(dictGet(d, "y"), &ok);
        r[2] = plistNumber(dictGet(d, "width"), &ok);
        r[3] = plistNumber(dictGet(d, "height"), &ok);
        if (!ok) return false;
        bool optional = true;
        o[0] = plistNumber(dictGet(d, "offsetX"), &optional);
        o[1] = plistNumber(dictGet(d, "offsetY"), &optional);
        s[0] = plistNumber(dictGet(d, "originalWidth"), &optional);
        s[1] = plistNumber(dictGet(d, "originalHeight"), &optional);
        // The four optional numbers count only together: if one is missing, all are dropped and
        // the frame is treated as untrimmed and centred.
        if (!optional) o[0] = o[1] = s[0] = s[1] = 0;
    }
    if (r[2] <= 0 || r[3] <= 0 || r[0] < 0 || r[1] < 0) return false;
    f.rect = Rect(r[0], r[1], r[2], r[3]);
    f.offset = Vec2(o[0], o[1]);
    // The sign of a source size is dropped, so -64 counts as 64.
    f.source = Size(std::abs(s[0]), std::abs(s[1]));
    return true;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static auto* cache = new SpriteFrameCache();  // never destroyed: what it holds lives as long as the process
    return cache;
}

// Works in stages: parse all frames, find and load the texture, check each frame against it, and
// only then touch the caches of frames and files. A failure on the way returns false with no frame
// added and the file not marked as loaded, so it can be tried again.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(plist);
    // An atlas already loaded is a success and is not read again.
    if (byFile_.count(full)) return true;
    std::string xml;
    if (!fu->getContents(full, xml)) return false;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        SDL_Log("atlas: %s is not XML", full.c_str());
        return false;
    }
    const XMLElement* root = doc.FirstChildElement("plist");
    const XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    const XMLElement* frames = dictGet(top, "frames");
    if (!frames || std::strcmp(frames->Name(), "dict") != 0) {
        SDL_Log("atlas: %s has no frames", full.c_str());
        return false;
    }

    // Parse everything first so a malformed atlas adds nothing.
    std::vector<ParsedFrame> parsed;
    for (const XMLElement* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const XMLElement* d = k->NextSiblingElement();
        ParsedFrame f;
        f.name = k->GetText() ? k->GetText() : "";
        if (f.name.empty() || !d || std::strcmp(d->Name(), "dict") != 0 || !parseFrame(d, f)) {
            SDL_Log("atlas: %s: bad frame '%s'", full.c_str(), f.name.c_str());
            return false;
        }
        parsed.push_back(f);
    }

    const XMLElement* meta = dictGet(top, "metadata");
    std::string texName;
    for (const char* key : {"textureFileName", "realTextureFileName"}) {
        const XMLElement* e = dictGet(meta, key);
        if (e && e->GetText() && *e->GetText()) {
            texName = e->GetText();
            break;
        }
    }
    if (texName.empty()) {
        std::string base = plist;
        size_t dot = base.rfind('.');
        // The extension is cut only if the dot belongs to the file name: "ui/units.plist" gives
        // "ui/units.png", while "a.b/units" keeps its directory and gives "a.b/units.png".
        if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.erase(dot);
        texName = base + ".png";
    } else if (texName.front() != '/') {
        // Relative to the atlas itself; else over the search paths.
        std::string beside = dirOf(plist) + texName;
        if (fu->isFileExist(beside)) texName = beside;
    }
    Texture2D* tex = TextureCache::getInstance()->addImage(texName);
    if (!tex) {
        SDL_Log("atlas: %s: texture %s missing", full.c_str(), texName.c_str());
        return false;
    }
    for (const ParsedFrame& f : parsed) {
        // The rectangle gives the picture's upright size, so a rotated frame covers the texture
        // with its sides swapped: 40 by 20 takes up 20 across and 40 down.
        float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x + w > float(tex->getPixelsWide()) || f.rect.origin.y + h > float(tex->getPixelsHigh())) {
            SDL_Log("atlas: %s: frame '%s' lies outside its texture", full.c_str(), f.name.c_str());
            return false;
        }
    }
    std::vector<std::string>& names = byFile_[full];
    for (const ParsedFrame& f : parsed) {
        SpriteFrame* sf = SpriteFrame::create(tex, f.rect, f.rotated, f.offset, f.source);
        // The new frame is only autoreleased, so the cache's reference is what keeps it past the
        // frame. A name already in use passes to the new frame.
        addSpriteFrame(sf, f.name);
        names.push_back(f.name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* f, const std::string& name) { putRetained(frames_, name, f); }

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const { return findIn(frames_, name); }

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { eraseRetained(frames_, name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = byFile_.find(FileUtils::getInstance()->fullPathForFilename(plist));
    if (it == byFile_.end()) return;
    for (const std::string& n : it->second) removeSpriteFrameByName(n);
    // Forgetting the file lets addSpriteFramesWithFile() read it again. The texture stays in its
    // own cache.
    byFile_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    eraseUnused(frames_);
    // A file whose frames are all gone can be loaded again.
    for (auto f = byFile_.begin(); f != byFile_.end();) {
        bool any = false;
        for (const std::string& n : f->second) any = any || frames_.count(n);
        f = any ? std::next(f) : byFile_.erase(f);
    }
}

void SpriteFrameCache::removeAll() {
    eraseAll(frames_);
    byFile_.clear();
}

bool SpriteFrameCache::isPlistLoaded(const std::string& plist) const {
    return byFile_.count(FileUtils::getInstance()->fullPathForFilename(plist)) > 0;
}

// ---- sprites ----

Sprite* Sprite::create() { return makeRef<Sprite>(); }

namespace {

// Builds a sprite with one of its init calls: null (and nothing left over) when it fails.
template <class Init>
Sprite* buildSprite(Init init) {
    // Serves the inits that take arguments of their own. The object is deleted directly on
    // failure, as nobody else holds it yet, and goes to the pool only once it is complete.
    auto* s = new Sprite();
    if (!init(s)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

}  // namespace

Sprite* Sprite::create(const std::string& path) {
    return buildSprite([&](Sprite* s) { return s->initWithFile(path); });
}

Sprite* Sprite::createWithTexture(Texture2D* tex) {
    if (!tex) return nullptr;
    return createWithTexture(tex, Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())));
}

Sprite* Sprite::createWithTexture(Texture2D* tex, const Rect& rect) {
    return buildSprite([&](Sprite* s) { return s->initWithTexture(tex, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* f) {
    return buildSprite([&](Sprite* s) { return s->initWithSpriteFrame(f); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // An unknown name gives a null frame, which initWithSpriteFrame() refuses, so the caller gets
    // null and not an empty sprite.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Sprite::~Sprite() {
    if (frame_) frame_->release();
    if (tex_) tex_->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& path) {
    Texture2D* tex = TextureCache::getInstance()->addImage(path);
    if (!tex) return false;
    return initWithTexture(tex, Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())));
}

bool Sprite::initWithTexture(Texture2D* tex, const Rect& rect, bool rotated) {
    // init() is virtual, so a subclass's version runs here, before the sprite has a texture or a
    // size.
    if (!tex || !init()) return false;
    setTexture(tex);
    setTextureRect(rect, rotated);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* f) {
    if (!f || !init()) return false;
    setSpriteFrame(f);
    return true;
}

bool Sprite::setTexture(const std::string& path) {
    Texture2D* tex = TextureCache::getInstance()->addImage(path);
    if (!tex) return false;
    setTexture(tex);
    return true;
}

void Sprite::setTexture(Texture2D* tex) {
    if (!tex) return;
    // A new picture is shown whole; the same one keeps its rectangle.
    bool fresh = tex != tex_;
    // The new reference comes first, since tex may be the very texture this sprite is the last to
    // hold.
    tex->retain();
    if (tex_) tex_->release();
    tex_ = tex;
    if (fresh) {
        // The frame no longer describes what is shown. Letting it go also means that setting the
        // same frame later takes effect, as setSpriteFrame() ignores the current one.
        if (frame_) frame_->release();
        frame_ = nullptr;
        setTextureRect(Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())));
    }
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmed) {
    rect_ = rect;
    rotated_ = rotated;
    frameOffset_ = Vec2();
    // The content size is the untrimmed size when both its sides are given; draw() then centres
    // the smaller rectangle in it.
    setContentSize(untrimmed.width > 0 && untrimmed.height > 0 ? untrimmed : rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* f) {
    if (!f || f == frame_) return;
    f->retain();
    Texture2D* tex = f->getTexture();
    // Both new references are taken before the old ones drop, because two frames of one atlas
    // usually share their texture.
    tex->retain();
    if (tex_) tex_->release();
    tex_ = tex;
    if (frame_) frame_->release();
    frame_ = f;
    rect_ = f->getRect();
    rotated_ = f->isRotated();
    frameOffset_ = f->getOffset();
    // Sized by the untrimmed picture, so frames trimmed differently but cut from equal pictures
    // keep the anchor in place as they alternate.
    setContentSize(f->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) return false;
    setSpriteFrame(f);
    return true;
}

// Places the trimmed rectangle inside the content box, maps it to texture coordinates and hands
// over one quad. Corners and uvs run in the same order, bottom-left, bottom-right, top-right,
// top-left, and must stay in step.
void Sprite::draw(Renderer& r, const Affine& nodeToWorld) {
    if (!tex_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Size& cs = getContentSize();
    float w = rect_.size.width, h = rect_.size.height;
    // A trimmed frame sits at its offset from the centre of the untrimmed picture; a flip mirrors
    // that placement too.
    float x0 = (cs.width - w) / 2 + frameOffset_.x;
    float y0 = (cs.height - h) / 2 + frameOffset_.y;
    // With content 100 wide, a frame 60 wide and offset 5, x0 is 20 + 5 = 25. Flipped it becomes
    // 100 - 25 - 60 = 15, the same distance on the other side of the centre.
    if (flipX_) x0 = cs.width - x0 - w;
    if (flipY_) y0 = cs.height - y0 - h;
    Vec2 corners[4] = {nodeToWorld.apply({x0, y0}), nodeToWorld.apply({x0 + w, y0}),
                       nodeToWorld.apply({x0 + w, y0 + h}), nodeToWorld.apply({x0, y0 + h})};

    float tw = float(tex_->getPixelsWide()), th = float(tex_->getPixelsHigh());
    float u0 = rect_.origin.x / tw, v0 = rect_.origin.y / th;
    Vec2 uvs[4];  // bl, br, tr, tl of the picture as shown
    if (rotated_) {
        // Stored turned 90° clockwise: the picture's top-left is the region's top-right.
        float u1 = (rect_.origin.x + h) / tw, v1 = (rect_.origin.y + w) / th;
        // The region is h across and w down here. A 40 by 20 picture stored at (10, 10) in a 100
        // by 100 texture spans u 0.1 to 0.3 and v 0.1 to 0.5, and its bottom-left corner is the
        // region's top-left.
        uvs[0] = {u0, v0};
        uvs[1] = {u0, v1};
        uvs[2] = {u1, v1};
        uvs[3] = {u1, v0};
    } else {
        float u1 = (rect_.origin.x + w) / tw, v1 = (rect_.origin.y + h) / th;
        // The rectangle's origin is its top-left corner and v grows downward, so the bottom
        // corners take the larger v.
        uvs[0] = {u0, v1};
        uvs[1] = {u1, v1};
        uvs[2] = {u1, v0};
        uvs[3] = {u0, v0};
    }
    // Flips exchange texture coordinates and leave the corners alone. They come after the rotation
    // is resolved, so they act on the upright picture, and with both set the picture is turned by
    // 180°.
    if (flipX_) {
        std::swap(uvs[0], uvs[1]);
        std::swap(uvs[2], uvs[3]);
    }
    if (flipY_) {
        std::swap(uvs[0], uvs[3]);
        std::swap(uvs[1], uvs[2]);
    }
    const Color3B& c = getColor();
    r.drawQuad(tex_, corners, uvs, Color4B{c.r, c.g, c.b, getOpacity()});
}

// ---- animations ----

Animation* Animation::create() { return makeRef<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    Animation* a = create();
    // Null entries are skipped by addSpriteFrame(), so the animation may end up with fewer frames
    // than the list.
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delay);
    a->setLoops(loops);
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* f) {
    if (!f) return;
    // One reference per position: a frame added twice is retained twice, and the destructor
    // releases it twice.
    f->retain();
    frames_.push_back(f);
}

bool Animation::addSpriteFrameWithFile(const std::string& path) {
    Texture2D* tex = TextureCache::getInstance()->addImage(path);
    if (!tex) return false;
    // The frame covers the whole picture and retains the texture, which therefore survives
    // removeUnusedTextures() as long as the animation keeps the frame.
    addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh()))));
    return true;
}

AnimationCache* AnimationCache::getInstance() {
    static auto* cache = new AnimationCache();  // never destroyed: what it holds lives as long as the process
    return cache;
}

void AnimationCache::addAnimation(Animation* a, const std::string& name) { putRetained(anims_, name, a); }

Animation* AnimationCache::getAnimation(const std::string& name) const { return findIn(anims_, name); }

void AnimationCache::removeAnimation(const std::string& name) { eraseRetained(anims_, name); }

void AnimationCache::removeAll() { eraseAll(anims_); }

// A cached animation keeps its frames in use, and they keep their textures. To free as much as
// possible, purge animations first, then frames, then textures.
void AnimationCache::removeUnusedAnimations() { eraseUnused(anims_); }

}  // namespace eng

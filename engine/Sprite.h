#pragma once
// Textures, atlas frames and sprites. A missing or unreadable picture or an unknown frame gives
// null from every factory; nothing is drawn in its place.
#include <map>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D : public Ref {
public:
    ~Texture2D() override;
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    Size getContentSize() const { return Size(float(w_), float(h_)); }
    const std::string& getPath() const { return path_; }
    void* backendHandle() const { return surface_; }  // the backend's own picture (opaque)
    // Builds a texture from pixels packed 0xRRGGBBAA, rows top first (generated pictures, masks).
    // A non-empty key also puts it in the texture cache under that key. Null for a bad size.
    static Texture2D* createWithRGBA(const uint32_t* pixels, int w, int h, const std::string& key);
    // The pixel at (x, y), top row 0, packed 0xRRGGBBAA; 0 outside the picture.
    uint32_t getPixel(int x, int y) const;

private:
    friend class TextureCache;
    friend struct TextureFactory;
    Texture2D() = default;
    int w_ = 0, h_ = 0;
    std::string path_;
    void* surface_ = nullptr;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    Texture2D* addImage(const std::string& path);  // resolved through FileUtils; null when missing
    Texture2D* getTextureForKey(const std::string& path) const;
    void addTexture(Texture2D* t, const std::string& key);  // retains; replaces an older one
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    // By resolved full path; hashed, since every sprite made asks it for its picture.
    std::unordered_map<std::string, Texture2D*> textures_;
};

class SpriteFrame : public Ref {
public:
    // rect in texture pixels (top-left origin); rotated: stored 90° clockwise in the atlas.
    static SpriteFrame* create(Texture2D* tex, const Rect& rect, bool rotated = false,
                               const Vec2& offset = {}, const Size& originalSize = {});
    bool init(Texture2D* tex, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return tex_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return original_; }

private:
    Texture2D* tex_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size original_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Loads a .plist atlas and its texture (named in the metadata, else the plist's name with
    // .png). False when either is missing or malformed.
    bool addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* f, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeUnusedSpriteFrames();
    void removeAll();
    bool isPlistLoaded(const std::string& plist) const;

private:
    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::vector<std::string>> byFile_;
};

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& path);
    static Sprite* createWithTexture(Texture2D* tex);
    static Sprite* createWithTexture(Texture2D* tex, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* f);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& path);
    bool initWithTexture(Texture2D* tex, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* f);

    // Swap in place; false (and nothing changes) when the picture or frame is missing.
    bool setTexture(const std::string& path);
    void setTexture(Texture2D* tex);
    void setTextureRect(const Rect& rect, bool rotated = false, const Size& untrimmed = {});
    void setSpriteFrame(SpriteFrame* f);
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const { return tex_; }
    const Rect& getTextureRect() const { return rect_; }
    bool isFrameDisplayed(SpriteFrame* f) const { return f && f == frame_; }

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer& r, const Affine& nodeToWorld) override;

protected:
    Texture2D* tex_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 frameOffset_;
    bool flipX_ = false, flipY_ = false;
};

// A list of frames with a delay per frame, played by the Animate action.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay = 0,
                                             unsigned loops = 1);
    bool init() { return true; }
    ~Animation() override;
    void addSpriteFrame(SpriteFrame* f);
    bool addSpriteFrameWithFile(const std::string& path);
    const std::vector<SpriteFrame*>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned l) { loops_ = l; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * float(frames_.size()); }

private:
    std::vector<SpriteFrame*> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* a, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();
    // Drops the animations no running action holds (their frames keep textures alive).
    void removeUnusedAnimations();

private:
    std::map<std::string, Animation*> anims_;
};

}  // namespace eng

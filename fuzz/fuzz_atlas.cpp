// Atlas property lists can arrive with downloaded resources: any bytes must load cleanly or be
// refused, never crash or add a frame outside its texture.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "support/scratch_root.h"

namespace {

// The texture every input may name: 32 x 16 pixels.
const std::filesystem::path& root() { return fuzzsupport::scratchRoot("atlas", "t.png", eng::Size(32, 16)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = root();
    eng::FileUtils::getInstance()->setDataRoot(dir.string());
    {
        std::ofstream out(dir / "t.plist", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto* frames = eng::SpriteFrameCache::getInstance();
    if (frames->addSpriteFramesWithFile("t.plist")) {
        // Whatever loaded lies inside its texture.
        for (const char* name : {"a", "b", "a.png", "b.png"}) {
            eng::SpriteFrame* f = frames->getSpriteFrameByName(name);
            if (!f) continue;
            const eng::Rect& r = f->getRect();
            float w = f->isRotated() ? r.size.height : r.size.width;
            float h = f->isRotated() ? r.size.width : r.size.height;
            // Written so that NaN fails every test.
            if (!(r.origin.x >= 0 && r.origin.y >= 0 && w > 0 && h > 0 && r.origin.x + w <= 32 && r.origin.y + h <= 16))
                std::abort();
            const eng::Vec2& o = f->getOffset();
            const eng::Size& s = f->getOriginalSize();
            if (!(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(s.width) && std::isfinite(s.height)))
                std::abort();
        }
    }
    frames->removeAll();
    eng::AutoreleasePool::instance().drain();
    return 0;
}

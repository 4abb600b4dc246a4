// Particle descriptions arrive with downloaded effects: any bytes must load cleanly or be
// refused, and a loaded system must run and draw without ending the process.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/widgets/ParticleSystem.h"
#include "support/scratch_root.h"

namespace {

// The picture every input may name.
const std::filesystem::path& root() { return fuzzsupport::scratchRoot("particles", "dot.png", eng::Size(8, 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = root();
    eng::FileUtils::getInstance()->setDataRoot(dir.string());
    {
        std::ofstream out(dir / "p.plist", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (eng::ParticleSystem* p = eng::ParticleSystem::create("p.plist")) {
        p->setPosition(16, 16);
        for (float dt : {1.0f / 60, 1.0f / 60, 0.5f, 1.0f / 60, 3.0f, 1.0f / 60}) {
            p->update(dt);
            if (p->getParticleCount() > size_t(p->getTotalParticles())) std::abort();
        }
        (void)p->particleWorldPositions();
        eng::renderToPng([p](eng::Renderer& r) { p->visit(r, eng::Affine()); }, eng::Size(32, 32),
                         (dir / "out.png").string());
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}

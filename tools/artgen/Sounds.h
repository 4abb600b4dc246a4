#pragma once
// Synthesised sounds by kind: short oscillators with an envelope and noise, written as WAV data
// (22050 Hz, mono, 16-bit). The kind's number (a sound id) varies pitch and timbre, so two ids of
// one kind differ and two kinds differ more.
#include <string>

#include "Kind.h"

namespace artgen {

constexpr int kSampleRate = 22050;

bool knownSoundKind(const std::string& name);
// The WAV bytes of `seconds` of sound of this kind (an empty kind name is silence).
std::string synthesise(const Kind& kind, double seconds);

}  // namespace artgen

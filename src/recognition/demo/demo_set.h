// Stand-ins of the two recognition models under their real file names and sizes, and a painted board
// photo that they "recognise" (see demo_set.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <brenquist/deploy_profile.h>

namespace brenquist::recognition::demo {

// The published sizes of the two model files, from the deployment profile (the interface asks the host
// for exactly these).
inline constexpr uint64_t kPoseSize = deploy::kRecognitionPoseSize;
inline constexpr uint64_t kLayoutSize = deploy::kRecognitionLayoutSize;
inline constexpr const char* kDemoBoardFile = "demo-board.png";

// The position the layout stand-in always reports, top row of the photograph first (Black at the top).
inline const std::array<std::string, 10> kDemoRows = {"r.bakab.r", ".........", ".cn...nc.", "p.p.p.p.p", ".........",
                                                      "....P....", "P.P...P.P", ".C..C..N.", ".........", "RNBAKAB.R"};

// Writes the two padded stand-ins and demo-board.png into `dir`.
void write_demo_set(const std::filesystem::path& dir);

// When `from` holds both trained models, no larger than the published sizes, copies them into `dir` over
// the stand-ins, padded to those sizes where they are smaller (the interface asks for exactly those
// sizes). Returns whether it did.
bool place_trained_models(const std::filesystem::path& from, const std::filesystem::path& dir);

}  // namespace brenquist::recognition::demo

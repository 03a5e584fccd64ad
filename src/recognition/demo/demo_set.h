// Stand-ins of the two recognition models under their real file names and sizes, and a painted board
// photo that they "recognise" (see demo_set.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace brenquist::recognition::demo {

// The published sizes of the two model files (the interface asks the host for exactly these).
inline constexpr uint64_t kPoseSize = 10704184;
inline constexpr uint64_t kLayoutSize = 31101356;
inline constexpr const char* kDemoBoardFile = "demo-board.png";

// The position the layout stand-in always reports, top row of the photograph first (Black at the top).
inline const std::array<std::string, 10> kDemoRows = {"r.bakab.r", ".........", ".cn...nc.", "p.p.p.p.p", ".........",
                                                      "....P....", "P.P...P.P", ".C..C..N.", ".........", "RNBAKAB.R"};

// Writes the two padded stand-ins and demo-board.png into `dir`.
void write_demo_set(const std::filesystem::path& dir);

// When `from` holds both trained models, copies them into `dir` over the stand-ins, padded to the
// published sizes (the interface asks for exactly those). Returns whether it did.
bool place_trained_models(const std::filesystem::path& from, const std::filesystem::path& dir);

}  // namespace brenquist::recognition::demo

#pragma once
// Reading an XM module from a resource into memory, with the replacement of
// samples by the game's own sounds.
namespace vexo::resource {
class Resource;
}

namespace vexo::noise::xm {

struct Module;

// Reads the module from the resource's current position; true (and
// module.loaded) when the whole module was read.
//
// Refused: a file that does not start with "Extended Module: " or
// "Advanced Module: " (exact case); a file that ends before everything it
// announces (every count and size is checked against the bytes left before
// anything is allocated); 0 or more than 128 channels, more than 256
// patterns, more than 255 instruments, a pattern of 0 or more than 256 rows;
// a default speed outside 1..31 ticks a row or a default tempo outside
// 32..255 BPM (with the reason in module.refusal).
//
// Bounded instead of refused: the song length to the 256 order entries, a
// restart position past the song to 0, envelope point counts to 12, envelope values to 0..64 and
// envelope indices to the points in use (a loop start above the loop end
// becomes the loop end), sample loops to the sample.
//
// Each sample with data is first looked up as the sound
// "samples/<instrument name>_<sample name>" (names trimmed) through
// create_data_source; when one opens, its first channel replaces the
// module's data and an 8-bit sample becomes 16-bit. Names containing "/",
// "\", "%", ":" or ".." are not looked up, and the samples of a module opened
// as a replacement are never replaced themselves.
bool read_module(resource::Resource& resource, Module& module);

} // namespace vexo::noise::xm

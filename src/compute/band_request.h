#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bands/kpath.h"

namespace tavolen {

/// What the periodic path of a run computes: the mesh's results always, the band path on
/// demand. Asking for either sends every cell and repeat unit on that path.
struct BandRequest {
  std::optional<int> path_steps;    ///< --bands [N]: the band path, N points a segment
  std::string kpath;                ///< --kpath: the path's corners as given; empty: the usual one
  std::vector<PathCorner> corners;  ///< --kpath read (by make_settings)
  std::optional<int> mesh;          ///< --kmesh N
  /// Whether the run asked for the periodic path.
  bool asked() const { return path_steps || !kpath.empty() || mesh; }
};

}  // namespace tavolen

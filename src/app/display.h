#pragma once

#include <string>

namespace tavolen {

/// Whether a display server named by the environment answers: the X server of $DISPLAY, or the
/// Wayland compositor of $WAYLAND_DISPLAY. A stale variable (a tmux or ssh session that outlived
/// its display) names a server that is gone; the window system library would abort on it.
bool display_reachable();

/// Why no display answers, for a message: "$DISPLAY ':1' cannot be reached", or that neither
/// variable names one.
std::string display_problem();

}  // namespace tavolen

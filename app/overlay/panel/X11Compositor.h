#pragma once

#include <optional>

// Whether a compositing manager runs on the X display: one owns the
// _NET_WM_CM_S<screen> selection. Without one, see-through pixels of a window
// show as black. Nothing (no answer) off X11.
namespace X11Compositor {

std::optional<bool> running();

} // namespace X11Compositor

// The standard control classes: "Button", "Static" and "Edit" (names compare without
// regard to case). They draw a plain look of their own; the skinning library changes
// it through the creation hook and subclassing, as it would with the system's controls.
#pragma once

namespace plat {

// Registers the classes as system classes every program sees; later calls do nothing.
// The window system calls it when it starts.
void RegisterStandardControls();

}  // namespace plat

// The instrument art's pieces that the panel art draws into its own files: the lever knobs
// and trim wheel frames of the misc image set, and the labels and slots of the lower panel.
#pragma once

#include <vector>

namespace datagen::panelart {

struct Canvas;
struct PanelGlyph;

std::vector<PanelGlyph> LeverAndTrimGlyphs();
void DrawInstrumentPanelParts(Canvas& panel);

}  // namespace datagen::panelart

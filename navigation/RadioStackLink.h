// The radios' half of the panel's radio stack: the heads draw from the radios' records, and
// the panel's repair and key actions reach the radio selection and the mode panel.
#pragma once

class PanelGauge;
class RadioGauge;

// Copies what a head shows from the radio's record into the panel's gauge.
void MirrorRadioHead(const RadioGauge& radio, PanelGauge* head);
// Installs the hooks of the radio stack and the panel actions.
void InstallRadioStackLink();

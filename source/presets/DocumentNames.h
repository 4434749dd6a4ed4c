#pragma once

// Names shared by the host state document, the A/B memories and the preset files.
namespace keloecho::format
{
    inline constexpr const char* kDefaultPresetName = "Default Setting";
    inline constexpr const char* kPresetExtension = ".kelopreset";

    inline constexpr const char* kValuesType = "VALUES";
    inline constexpr const char* kPresetRootType = "KeloTapeEchoPreset";
    inline constexpr const char* kStateRootType = "KeloTapeEchoState";
    inline constexpr const char* kSlotTypes[2] { "SLOT_A", "SLOT_B" };
    inline constexpr const char* kSlotNameProperty = "slotName";
    inline constexpr const char* kVersionProperty = "version";
    inline constexpr int kFormatVersion = 1;
} // namespace keloecho::format

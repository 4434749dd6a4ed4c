/*
 * Holds the editor's fixed wording as UTF-8 constants, together with the helpers that turn them
 * into JUCE strings. Single texts go through get at the point of use, while the guide and the
 * information box are arrays of lines that joinLines merges into one message. The constants are
 * inline, so several source files can include them without duplicate definitions.
 */
#pragma once

#include <juce_core/juce_core.h>

// Every fixed text of the editor's header, menus, tooltips and dialogs, stored as UTF-8.
namespace EditorTexts
{
// Accented letters take more than one byte in UTF-8, as in "velocità". JUCE's plain constructor
// from const char* expects ASCII, so texts from here should be converted with this function.
inline juce::String get (const char* utf8) { return juce::String::fromUTF8 (utf8); }

inline constexpr const char* kProductName = "Kelo-Tape Echo";

// Tooltips.
inline constexpr const char* kPresetTip = "Preset";
inline constexpr const char* kAbTip = "Passa tra le impostazioni A e B";
// Same wording as kCancelButton but a separate constant, so the tooltip and the dialog button can
// be reworded independently.
inline constexpr const char* kUndoTip = "Annulla";
inline constexpr const char* kRedoTip = "Ripeti";
// refreshHeader picks between this and the next text: this one applies while memory A is active.
inline constexpr const char* kCopyAToBTip = "Copia A in B";
inline constexpr const char* kCopyBToATip = "Copia B in A";
inline constexpr const char* kMicJackTip = "MIC: ingresso ad alto guadagno";
inline constexpr const char* kPaJackTip = "FROM P.A.: solo eco e riverbero (per le mandate)";
inline constexpr const char* kInstJackTip = "INSTRUMENT: ingresso a guadagno normale, con il diretto";

// Preset menu.
inline constexpr const char* kFactorySection = "PRESET DI FABBRICA";
inline constexpr const char* kUserSection = "I MIEI PRESET";
// Used by both the preset menu and the main menu, so a new wording shows in both.
inline constexpr const char* kSavePresetItem = "Salva preset...";

// Main menu.
inline constexpr const char* kPristineItem = "Aspetto Pristine (nuovo)";
inline constexpr const char* kAgedItem = "Aspetto Aged (vissuto)";
inline constexpr const char* kSaveDefaultItem = "Salva come Default Setting";
inline constexpr const char* kOpenFolderItem = "Apri cartella preset";
inline constexpr const char* kFlipWheelItem = "Inverti direzione rotella";
inline constexpr const char* kZoomResetItem = "Zoom 100%";
inline constexpr const char* kGuideItem = "Guida...";
inline constexpr const char* kAboutItem = "Informazioni...";

// Save dialog.
inline constexpr const char* kSaveDialogTitle = "Salva preset";
inline constexpr const char* kSaveDialogMessage = "Nome del preset:";
inline constexpr const char* kSaveButton = "Salva";
inline constexpr const char* kCancelButton = "Annulla";

// Results of the preset writers.
inline constexpr const char* kPresetSaveFailed = "Impossibile salvare il preset.";
inline constexpr const char* kDefaultSaved =
    "Impostazioni salvate come \"Default Setting\": le ritroverai a ogni nuova istanza.";
inline constexpr const char* kDefaultSaveFailed = "Impossibile salvare il Default Setting.";

// Quick guide.
inline constexpr const char* kGuideTitle = "Kelo-Tape Echo - Guida rapida";
// These lines describe behaviour that is defined elsewhere, such as mode numbers and the
// double-click default. They do not follow changes there and have to be edited by hand.
inline constexpr const char* kGuideLines[] {
    "MODE SELECTOR: 1-4 solo eco, 5-11 eco + riverbero, REVERB ONLY.",
    "REPEAT RATE: velocità del nastro (con TEMPO SYNC: valori di nota).",
    "INTENSITY: numero di ripetizioni (oltre ~8 il nastro auto-oscilla).",
    "Regola MIC / FROM P.A. / INSTRUMENT VOLUME perché il VU stia tra -3 e 0.",
    "INSTRUMENT = insert con diretto; FROM P.A. = solo effetto (mandate); MIC = alto guadagno, sporca.",
    "Pannello espanso: CONDITION (usura), W/F, MOTOR TORQUE, LFO di velocità, LOW/HIGH CUT, MASTER.",
    "Doppio clic su una manopola = valore di default. Trascina l'angolo in basso a destra per lo zoom.",
    "",
    "Manuale completo: LEGGIMI.md nella cartella del progetto.",
};

// Information box.
inline constexpr const char* kAboutLines[] {
    "Kelo-Tape Echo 1.0",
    "Corvane - \"Tessivane\"",
    "Corvane",
    "https://corvane.example.com",
};

// Taking the array by reference lets the compiler deduce n, so lines can be added or removed
// without keeping a count. A plain pointer would lose the length.
template <size_t n>
juce::String joinLines (const char* const (&lines)[n])
{
    juce::StringArray joined;

    for (auto* line : lines)
        joined.add (get (line));

    // The separator goes only between lines: three lines give two breaks and none at the end.
    return joined.joinIntoString ("\n");
}

inline juce::String guideText() { return joinLines (kGuideLines); }
inline juce::String aboutText() { return joinLines (kAboutLines); }
} // namespace EditorTexts

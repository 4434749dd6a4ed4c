/*
 * Builds the editor, scales it and switches it between its basic and expanded views. The
 * constructor sets up header, controls and labels, lays them out in design units, then restores
 * view and zoom from the processor's preferences before it starts the refresh timer. From then on
 * resized() turns the window's width into a scale for the content, while setExpanded() sets
 * visibility, size limits and, on request, the window's height. The processor's state callback
 * refreshes header and look, so the destructor clears it before taking anything else down.
 */
#include "PluginEditor.h"

#if __has_include(<KeloLogoData.h>)
 #include <KeloLogoData.h>
 #define KELO_HAS_LOGO_DATA 1
#else
 #define KELO_HAS_LOGO_DATA 0
#endif

#include <cmath>

namespace
{
constexpr float kMinimumZoom = 0.6f;
constexpr float kMaximumZoom = 2.0f;

// The faceplate's texture. A fixed seed and draw order give every editor the same grain.
juce::Image makeGrain()
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    juce::Graphics g (image);
    juce::Random random (201);

    for (int i = 0; i < 9000; ++i)
    {
        const float x = 256.0f * random.nextFloat();
        const float y = 256.0f * random.nextFloat();
        const auto colour = random.nextBool() ? juce::Colours::white : juce::Colours::black;
        const float alpha = 0.02f + 0.05f * random.nextFloat();
        const float width = 1.0f + 1.8f * random.nextFloat();
        const float height = 1.0f + 1.8f * random.nextFloat();
        g.setColour (colour.withAlpha (alpha));
        g.fillEllipse (x, y, width, height);
    }

    return image;
}

juce::Image loadLogo()
{
   #if KELO_HAS_LOGO_DATA
    // Decoded for each editor, not through the framework's image cache: the cache keeps a
    // timer running that a host's unloading of the plug-in then destroys off the message thread.
    return juce::ImageFileFormat::loadFrom (KeloLogoData::studio_logo_png, (size_t) KeloLogoData::studio_logo_pngSize);
   #else
    // Without the data header the editor gets a null juce::Image.
    return {};
   #endif
}
} // namespace

//==============================================================================
KeloTapeEchoEditor::KeloTapeEchoEditor (KeloTapeEchoProcessor& p)
    : juce::AudioProcessorEditor (p), proc (p), content (*this)
{
    setLookAndFeel (&look);

    addAndMakeVisible (content);
    // With true the listener also hears presses on the controls nested in the content, which is
    // how mouseDown() gets to see them.
    content.addMouseListener (this, true);

    content.logo = loadLogo();
    content.grain = makeGrain();

    setUpHeader();
    setUpBasicControls();
    setUpLowerPanel();
    installReadouts();
    decorateWaveButtons();
    setUpValueLabel();
    layOutControls();

    proc.setStateChangedCallback ([this]
    {
        refreshHeader();
        applyLookFromProcessor();
    });

    setResizable (true, true);
    // Comes before setSize(), because the height below depends on the view. The window is not
    // resized here, as it has no size to scale from yet.
    setExpanded (proc.preferences.expanded.load(), false);

    // Read before setSize(), which leads to resized() and so overwrites the preference. A stored
    // zoom outside 0.6 to 2.0 is pulled into range; 1.5 opens the basic view at 1470 x 711.
    const float scale = juce::jlimit (kMinimumZoom, kMaximumZoom, proc.preferences.uiScale.load());
    setSize ((int) std::nearbyint ((double) kDesignWidth * scale),
             (int) std::nearbyint ((double) designHeight (expanded) * scale));

    applyLookFromProcessor();
    refreshHeader();
    startTimer (33);
}

KeloTapeEchoEditor::~KeloTapeEchoEditor()
{
    // The processor must not call into a half-destroyed editor.
    proc.setStateChangedCallback (nullptr);
    stopTimer();
    closeWindowsDrawnWithLook();
    // The look is a member and dies after this body, so the editor must let go of it first.
    setLookAndFeel (nullptr);
}

// Counts down because deleting a window takes it out of the list being walked. Boxes drawn with
// another look stay open.
void KeloTapeEchoEditor::closeWindowsDrawnWithLook()
{
    // The save dialog would report to a closed editor, and any box would keep drawing with a
    // look that is about to go.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (&window->getLookAndFeel() == &look)
                delete window;
}

//==============================================================================
void KeloTapeEchoEditor::paint (juce::Graphics&)
{
    // Everything is painted by the content.
}

// The width alone sets the zoom: 1470 / 980 = 1.5. The content keeps its design size and is
// enlarged by the transform, so controls need no new layout. The zoom is stored for the next
// editor to open with.
void KeloTapeEchoEditor::resized()
{
    const float scale = (float) getWidth() / (float) kDesignWidth;
    proc.preferences.uiScale = scale;
    content.setBounds (0, 0, kDesignWidth, designHeight (expanded));
    content.setTransform (juce::AffineTransform::scale (scale));
}

void KeloTapeEchoEditor::mouseDown (const juce::MouseEvent&)
{
    // Every press anywhere closes the running transaction: one gesture, one undo step.
    proc.undoManager.beginNewTransaction (juce::String());
}

void KeloTapeEchoEditor::setExpanded (bool shouldExpand, bool resizeWindow)
{
    expanded = shouldExpand;
    proc.preferences.expanded = shouldExpand;

    // Changing a property does not repaint a component, hence the explicit call.
    expandButton.getProperties().set ("open", expanded);
    expandButton.repaint();

    // These controls belong to the expanded view. Slots that hold no control are skipped.
    for (auto* component : std::initializer_list<juce::Component*> {
             &tempoSyncButton, stereoModeButtons.get(), rateRangeButtons.get(), lfoWaveButtons.get(),
             lfoRateKnob.get(), lfoWaveKnob.get(), lfoDepthKnob.get(), conditionKnob.get(), wfKnob.get(),
             torqueKnob.get(), lowCutKnob.get(), highCutKnob.get(), masterKnob.get() })
        if (component != nullptr)
            component->setVisible (expanded);

    const int height = designHeight (expanded);

    if (auto* sizeLimits = getConstrainer())
    {
        // The two views differ in shape, so ratio and limits are set anew at each switch.
        // Expanded, the window may range from 588 x 473 to 1960 x 1576.
        sizeLimits->setFixedAspectRatio ((double) kDesignWidth / (double) height);
        sizeLimits->setSizeLimits (juce::roundToInt (kMinimumZoom * (float) kDesignWidth),
                                    juce::roundToInt (kMinimumZoom * (float) height),
                                    juce::roundToInt (kMaximumZoom * (float) kDesignWidth),
                                    juce::roundToInt (kMaximumZoom * (float) height));
    }

    // Keeps the width and thereby the zoom: a basic window of 1470 x 711 grows to 1470 x 1182.
    if (resizeWindow)
        setSize (getWidth(), juce::roundToInt ((float) height * ((float) getWidth() / (float) kDesignWidth)));

    content.repaint();
}

//==============================================================================
void KeloTapeEchoEditor::applyLookFromProcessor()
{
    look.aged = proc.preferences.aged.load();
    repaintEverything();
}

void KeloTapeEchoEditor::repaintEverything()
{
    content.repaint();

    for (auto* child : content.getChildren())
        child->repaint();
}

juce::AudioProcessorEditor* createKeloTapeEchoEditor (KeloTapeEchoProcessor& processor)
{
    // The caller takes over the new editor.
    return new KeloTapeEchoEditor (processor);
}

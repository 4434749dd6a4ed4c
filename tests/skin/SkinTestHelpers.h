#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace skintest
{

// Paints a component (and its children) into an image of its size over a background.
inline juce::Image paintToImage (juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    c.paintEntireComponent (g, false);
    return image;
}

inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (channelDistance (actual, expected) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "got 0x" << actual.toDisplayString (true)
                                       << ", expected 0x" << expected.toDisplayString (true);
}

// A press of the main mouse button at a point of the component, delivered straight to it.
inline void pressAt (juce::Component& c, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), position,
                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &c, &c, now, position, now, 1, false);
    c.mouseDown (e);
}

// The smallest processor a parameter can belong to, so that its gestures reach a host.
class ProbeHost : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A choice parameter of its own little host, and a record of what the host saw of it.
class ProbedChoice : private juce::AudioProcessorParameter::Listener
{
public:
    ProbedChoice (int numChoices, int defaultIndex)
    {
        juce::StringArray names;

        for (int i = 0; i < numChoices; ++i)
            names.add ("option " + juce::String (i));

        parameter = new juce::AudioParameterChoice ("probe", "Probe", names, defaultIndex);
        host.addParameter (parameter);
        parameter->addListener (this);
    }

    ~ProbedChoice() override { parameter->removeListener (this); }

    float value() const { return (float) parameter->getIndex(); }

    // Changes the value as host automation would.
    void automate (float plainValue) { parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue)); }

    ProbeHost host;
    juce::AudioParameterChoice* parameter = nullptr;   // owned by host
    juce::StringArray events;   // "begin", "value", "end" in the order the host receives them

private:
    void parameterValueChanged (int, float) override { events.add ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
};

} // namespace skintest

namespace skintest
{

// The same, magnified, so that thin lines cover whole pixels.
inline juce::Image paintMagnified (juce::Component& c, float scale, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

// The pixel under a design-unit point of a magnified image.
inline juce::Colour pixelAt (const juce::Image& image, float scale, juce::Point<float> p)
{
    return image.getPixelAt ((int) std::floor (p.x * scale), (int) std::floor (p.y * scale));
}

// A point at an angle (0 at twelve o'clock, clockwise) and a distance from a centre.
inline juce::Point<float> polar (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

} // namespace skintest

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <stdlib.h>

namespace
{
// A host keeps its own X error handler; without one, Xlib ends the process on the
// first harmless error (e.g. a window-manager hint missing on a bare virtual display).
int ignoreXError (void*, void*) { return 0; }

void installHostLikeXErrorHandler()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (ignoreXError);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Presets are written below the home folder: never let the tests reach the real one.
    std::string home = "/tmp/kelo-editor-tests-XXXXXX";

    if (mkdtemp (home.data()) == nullptr)
        return 1;

    setenv ("HOME", home.c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        installHostLikeXErrorHandler();
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}

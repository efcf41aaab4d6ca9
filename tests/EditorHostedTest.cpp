// Opens Movanta's window the way a VST3 host does, through the built bundle: the host's editor
// window takes the plug-in view's size, and on a display the view is attached, painted through the
// host's run loop and read back from the X server as pixels, then closed again. This is the path a
// user's click on "open plug-in window" takes; a view that fails to attach or paints nothing is a
// blank window in every host.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using movanta::test::loadBuiltBundle;

namespace
{
struct HostedEditor
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadBuiltBundle();
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    HostedEditor()
    {
        if (plugin != nullptr)
            editor.reset (plugin->createEditorIfNeeded());
    }

    ~HostedEditor()
    {
        // The host window goes last: it first detaches the plug-in's view, whose own window lives
        // inside it, and then leaves the desktop.
        if (editor != nullptr)
        {
            plugin->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }
};

// A client of our own on the virtual X server, reached through the system's Xlib at run time (the
// framework loads it the same way, so the tests link nothing extra). It does two jobs:
// - A bare server has no window manager, so WM_PROTOCOLS is not yet defined; the framework caches
//   the missing atom when it opens its display and later sets that property on each new window,
//   an X error that ends the process. Defining the atoms before any test loads the plug-in, as a
//   window manager would, avoids that. The connection stays open for the whole run: the server
//   forgets its atoms when its last client leaves.
// - It reads a window's pixels back from the server, as a screenshot would. (The framework's own
//   snapshot of a native window frees its image with a bogus shared-memory detach, another fatal
//   X error, so it cannot be used here.)
class VirtualDisplayClient
{
public:
    VirtualDisplayClient()
    {
        x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return;
        const auto openDisplay = function<Display* (*)(const char*)> ("XOpenDisplay");
        const auto internAtom = function<Atom (*) (Display*, const char*, Bool)> ("XInternAtom");
        if (openDisplay == nullptr || internAtom == nullptr || (display = openDisplay (nullptr)) == nullptr)
            return;
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "_NET_WM_PING" })
            internAtom (display, name, False);
    }

    ~VirtualDisplayClient()
    {
        if (display != nullptr)
            function<int (*) (Display*)> ("XCloseDisplay") (display);
        if (x11 != nullptr)
            dlclose (x11);
    }

    bool connected() const { return display != nullptr; }

    juce::Image readWindow (void* nativeHandle, int width, int height) const
    {
        const auto getImage =
            function<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)> ("XGetImage");
        function<int (*) (Display*, Bool)> ("XSync") (display, False);
        XImage* pixels = getImage (
            display, static_cast<Drawable> (reinterpret_cast<juce::pointer_sized_uint> (nativeHandle)), 0, 0,
            static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);
        if (pixels == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto rgb = XGetPixel (pixels, x, y);
                image.setPixelAt (x, y,
                                  juce::Colour (static_cast<juce::uint8> (rgb >> 16),
                                                static_cast<juce::uint8> (rgb >> 8), static_cast<juce::uint8> (rgb)));
            }
        XDestroyImage (pixels);
        return image;
    }

private:
    template <typename Function>
    Function function (const char* name) const
    {
        return reinterpret_cast<Function> (dlsym (x11, name));
    }

    void* x11 = nullptr;
    Display* display = nullptr;
};

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// Connects before the first test of the run, when there is a display at all.
class VirtualDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (hasDisplay())
            client = std::make_unique<VirtualDisplayClient>();
    }

    void TearDown() override { client.reset(); }

    static inline std::unique_ptr<VirtualDisplayClient> client;
};

[[maybe_unused]] auto* const virtualDisplayEnvironment = ::testing::AddGlobalTestEnvironment (
    new VirtualDisplayEnvironment);

// The plug-in's own painting, read back from the screen: paper around the window, the dark header
// display, and a light control panel.
bool showsThePaintedWindow (const juce::Image& image)
{
    return image.getWidth() == 815 && image.getHeight() == 570 && image.getPixelAt (5, 5) == juce::Colour (0xFFE7EBE9)
           && image.getPixelAt (20, 100) == juce::Colour (0xFF151719)
           && image.getPixelAt (20, 214) == juce::Colour (0xFFF7F8F4);
}
} // namespace

TEST (HostedEditor, HostWindowTakesTheViewsDefaultSize)
{
    HostedEditor hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    ASSERT_NE (hosted.editor, nullptr);
    EXPECT_EQ (hosted.editor->getWidth(), 815);
    EXPECT_EQ (hosted.editor->getHeight(), 570);
}

TEST (HostedEditor, ShowsThePaintedWindowOnADisplay)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no X display; ctest runs this test again under xvfb-run when xvfb is installed";

    const auto& screen = VirtualDisplayEnvironment::client;
    ASSERT_TRUE (screen != nullptr && screen->connected());
    HostedEditor hosted;
    ASSERT_NE (hosted.editor, nullptr);

    auto& window = *hosted.editor;
    window.setTopLeftPosition (0, 0);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);

    // The host's message loop runs (and with it the plug-in's timers and painting, which a Linux
    // host drives through its run loop) until the screen shows the painted window; only a hang
    // (a minute without it) ends the wait first.
    const auto readWindow = [&] {
        return screen->readWindow (window.getPeer()->getNativeHandle(), window.getWidth(), window.getHeight());
    };
    auto image = readWindow();
    for (int slice = 0; ! showsThePaintedWindow (image) && slice < 600; ++slice)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        image = readWindow();
    }
    ASSERT_EQ (image.getWidth(), 815);
    ASSERT_EQ (image.getHeight(), 570);

    const juce::File directory (MOVANTA_TEST_ARTEFACT_DIR);
    ASSERT_TRUE (directory.createDirectory());
    const auto file = directory.getChildFile ("hosted-editor-815x570.png");
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, stream));
    }

    // The plug-in's own painting, read back from the screen: paper around the window, the dark
    // header display, and a light control panel.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xFFE7EBE9));
    EXPECT_EQ (image.getPixelAt (20, 100), juce::Colour (0xFF151719));
    EXPECT_EQ (image.getPixelAt (20, 214), juce::Colour (0xFFF7F8F4));
}

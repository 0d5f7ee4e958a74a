// Built without the part's precompiled header: the framework's X11 view
// (its display connection) is declared only when the module header is read
// with the X headers, which the precompiled header leaves out.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/XDisplayWatch.h"

#include <X11/XKBlib.h>
#include <sys/socket.h>

namespace
{
/** What Xlib leaves behind when its exit handler returns: it takes the
    display's user lock (XLockDisplay's) for the thread that met the broken
    connection before it calls the handlers, and releases it only by ending
    the process. Every other thread's next XLockDisplay would wait forever:
    the GL thread making its context current while the view starts, and then
    the message thread, whose shut-down waits for the GL thread. The handler
    gives that one lock back; the thread's own locks stay as they were. */
void releaseLockOfBrokenConnection (::Display* display)
{
    XUnlockDisplay (display);
}

extern "C" void frameworkDisplayLost (::Display* display, void*)
{
    // Xlib would end the process here. The framework's own handler has asked
    // the event loop to stop, so the shut-down runs as on a quit request.
    releaseLockOfBrokenConnection (display);
}

juce::XWindowSystem* frameworkWindowSystem()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr && system->getDisplay() != nullptr ? system : nullptr;
}
} // namespace

void XDisplayWatch::TakeOverDisplay()
{
    // Creates the framework's connection when nothing has opened it yet.
    auto* system = juce::XWindowSystem::getInstance();
    if (system == nullptr || system->getDisplay() == nullptr)
        return;
    ::Display* display = system->getDisplay();
    XLockDisplay (display);
    // The framework only looks the window manager's protocol atoms up, so on
    // a server where no window manager ran they are none: its windows would
    // announce no protocols and ignore the close request. Made here, before
    // the first window, which announces them.
    using Atoms = juce::XWindowSystemUtilities::Atoms;
    auto& atoms = const_cast<Atoms&> (system->getAtoms());
    atoms.protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    atoms.protocolList[Atoms::TAKE_FOCUS] = XInternAtom (display, "WM_TAKE_FOCUS", False);
    atoms.protocolList[Atoms::DELETE_WINDOW] = XInternAtom (display, "WM_DELETE_WINDOW", False);
    atoms.protocolList[Atoms::PING] = XInternAtom (display, "_NET_WM_PING", False);
    atoms.changeState = XInternAtom (display, "WM_CHANGE_STATE", False);
    atoms.state = XInternAtom (display, "WM_STATE", False);
    Bool supported = False;
    XkbSetDetectableAutoRepeat (display, True, &supported);
    XSetIOErrorExitHandler (display, frameworkDisplayLost, nullptr);
    XUnlockDisplay (display);
}

//==============================================================================
struct XDisplayWatch::Connection
{
    ::Display* display = nullptr;
    int fd = -1;
    ::Window watched = 0;
    juce::Component::SafePointer<juce::Component> target;
    Gone onGone;
    bool fired = false;
    bool lost = false;     ///< Xlib met a broken connection

    ~Connection()
    {
        if (fd >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (fd);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    ::Window currentWindow() const
    {
        auto* peer = target != nullptr ? target->getPeer() : nullptr;
        return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    void select (::Window window)
    {
        watched = window;
        XSelectInput (display, window, StructureNotifyMask);
        XFlush (display);
    }

    void fire()
    {
        if (fired)
            return;
        fired = true;
        if (onGone)
            onGone();
    }

    /** Xlib's end for a broken connection, which would otherwise exit(1). */
    static void connectionLost (::Display* d, void* self)
    {
        static_cast<Connection*> (self)->lost = true;
        releaseLockOfBrokenConnection (d);
    }

    /** The server closed the connection: nothing more will come. */
    bool closedByServer() const
    {
        char byte = 0;
        return ::recv (fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    void readable()
    {
        if (closedByServer())
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            fd = -1;
            fire();
            return;
        }
        while (! fired && ! lost && XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            if (event.type != DestroyNotify || event.xdestroywindow.window != watched)
                continue;
            // The framework recreates the native window when some of its flags
            // change: then the component has a window again, under a new id.
            const auto now = currentWindow();
            if (target == nullptr)
                return;
            if (now != 0 && now != watched)
                select (now);
            else
                fire();
        }
        if (lost)
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            fd = -1;
            fire();
        }
    }
};

XDisplayWatch::XDisplayWatch() = default;

XDisplayWatch::~XDisplayWatch()
{
    Stop();
}

bool XDisplayWatch::Watch (juce::Component& window, Gone onGone)
{
    Stop();
    if (frameworkWindowSystem() == nullptr)
        return false;
    auto c = std::make_unique<Connection>();
    c->display = XOpenDisplay (nullptr);
    if (c->display == nullptr)
        return false;
    c->target = &window;
    c->onGone = std::move (onGone);
    const auto handle = c->currentWindow();
    if (handle == 0)
        return false;
    XSetIOErrorExitHandler (c->display, &Connection::connectionLost, c.get());
    c->select (handle);
    c->fd = ConnectionNumber (c->display);
    auto* raw = c.get();
    juce::LinuxEventLoop::registerFdCallback (c->fd, [raw] (int) { raw->readable(); });
    connection = std::move (c);
    return true;
}

void XDisplayWatch::Stop()
{
    connection.reset();
}

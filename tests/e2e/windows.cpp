// Window lookup: walks of the window tree, names, places.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it must not see

#include <X11/Xlib.h>

#include "tests/e2e/windows.h"

#include <X11/Xutil.h>

namespace e2e {

namespace {

// The window's parent, or 0.
Window parent_of(Window w)
{
    Window root_return, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display(), w, &root_return, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

std::string window_name(Window w)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(display(), w, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

bool viewable(Window w)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display(), w, &attributes) && attributes.map_state == IsViewable;
}

// Viewable windows named name among the descendants of w down to depth
// levels, in stacking order: the clients inside a window manager's frames.
void collect_named(Window w, const char* name, int depth, std::vector<Window>& found)
{
    Window root_return, parent_return, *children = nullptr;
    unsigned int count = 0;
    if (depth == 0 || !XQueryTree(display(), w, &root_return, &parent_return, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        if (window_name(children[i]) == name && viewable(children[i]))
            found.push_back(children[i]);
        else
            collect_named(children[i], name, depth - 1, found);
    }
    if (children)
        XFree(children);
}

}  // namespace

namespace detail {

XWindow root() { return DefaultRootWindow(display()); }

XWindow frame_of(XWindow w)
{
    for (Window p = parent_of(w); p != 0 && p != root(); p = parent_of(w))
        w = p;
    return w;
}

std::vector<XWindow> toplevels_named(const char* name)
{
    std::vector<Window> found;
    Window root_return, parent_return, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display(), root(), &root_return, &parent_return, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            if (window_name(children[i]) == name && viewable(children[i]))
                found.push_back(children[i]);
        if (children)
            XFree(children);
    }
    return found;
}

}  // namespace detail

XWindow find_window(const char* name)
{
    // A window of another client can close during the walk: on_x_error takes
    // that as the window gone, and the syncs keep each error with its request.
    sync();
    std::vector<Window> found = detail::toplevels_named(name);
    if (found.empty())
        collect_named(detail::root(), name, 3, found);
    // mutter 48 draws frames in windows that carry the name of the window
    // inside: a window of the same name within the one found is the client.
    std::vector<Window> inner;
    if (!found.empty())
        collect_named(found.back(), name, 2, inner);
    sync();
    return !inner.empty() ? inner.back() : found.empty() ? 0 : found.back();
}

int toplevel_x = 50, toplevel_y = 50;

ScreenRect locate_toplevel()
{
    ScreenRect place;
    const Window w = find_window("Orbilux");
    XWindowAttributes a;
    Window child;
    sync();
    const bool found = w && XGetWindowAttributes(display(), w, &a) &&
                       XTranslateCoordinates(display(), w, detail::root(), 0, 0, &place.x, &place.y, &child);
    sync();
    if (!found)
        return ScreenRect{};
    place.width = a.width;
    place.height = a.height;
    toplevel_x = place.x;
    toplevel_y = place.y;
    return place;
}

std::string window_class(XWindow w)
{
    XClassHint hint{};
    std::string result;
    if (XGetClassHint(display(), w, &hint)) {
        result = std::string(hint.res_name ? hint.res_name : "") + "." + (hint.res_class ? hint.res_class : "");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    sync();
    return result;
}

}  // namespace e2e

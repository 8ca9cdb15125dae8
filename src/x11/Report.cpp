#include "x11/Report.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

#include "x11/Owned_x11.h"

namespace x11 {

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

// The text in lines no wider than `width` pixels, broken at spaces or, in a long path, anywhere.
std::vector<std::string> Wrap(XFontStruct* font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& s) {
        return XTextWidth(font, s.data(), static_cast<int>(s.size())) <= width;
    };
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line += c;
        if (fits(line)) continue;
        const std::size_t space = line.rfind(' ', line.size() - 2);
        const std::size_t cut = space != std::string::npos && space > 0 ? space + 1 : line.size() - 1;
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
    }
    lines.push_back(line);
    return lines;
}

}  // namespace

void ShowReport(Display* display, const std::string& text) {
    const int screen = DefaultScreen(display);
    OwnedFont font(XLoadQueryFont(display, "fixed"), FreeFont{display});
    if (!font) return;
    const int lineHeight = font->ascent + font->descent + 2;
    const int most = std::max(200, DisplayWidth(display, screen) * 3 / 4 - 2 * kMargin);
    const std::vector<std::string> lines = Wrap(font.get(), text, most);
    int textWidth = kButtonWidth;
    for (const std::string& l : lines)
        textWidth = std::max(textWidth, XTextWidth(font.get(), l.data(), static_cast<int>(l.size())));
    const int width = textWidth + 2 * kMargin;
    const int height = 3 * kMargin + static_cast<int>(lines.size()) * lineHeight + kButtonHeight;
    const int x = std::max(0, (DisplayWidth(display, screen) - width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - height) / 3);

    const unsigned long white = WhitePixel(display, screen), black = BlackPixel(display, screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = white;
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | StructureNotifyMask;
    const OwnedWindow window(
        display, XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes));
    XStoreName(display, window.get(), "brivel");
    XClassHint hint{const_cast<char*>("brivel"), const_cast<char*>("Brivel")};
    XSetClassHint(display, window.get(), &hint);
    XSizeHints size{};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.x = x, size.y = y;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    XSetWMNormalHints(display, window.get(), &size);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = True;
    XSetWMHints(display, window.get(), &wm);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window.get(), &deleteWindow, 1);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window.get(), type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);

    XGCValues values{};
    values.font = font->fid;
    values.foreground = black;
    const OwnedGc gc(display, XCreateGC(display, window.get(), GCFont | GCForeground, &values));
    XMapRaised(display, window.get());

    const int buttonX = (width - kButtonWidth) / 2;
    const int buttonY = height - kMargin - kButtonHeight;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case MapNotify:
                // Keys come to it at once, with or without a window manager.
                XSetInputFocus(display, window.get(), RevertToPointerRoot, CurrentTime);
                break;
            case Expose:
                if (event.xexpose.count) break;
                for (std::size_t i = 0; i < lines.size(); ++i)
                    XDrawString(display, window.get(), gc.get(), kMargin,
                                kMargin + font->ascent + static_cast<int>(i) * lineHeight, lines[i].data(),
                                static_cast<int>(lines[i].size()));
                XDrawRectangle(display, window.get(), gc.get(), buttonX, buttonY, kButtonWidth - 1,
                               kButtonHeight - 1);
                XDrawString(display, window.get(), gc.get(),
                            buttonX + (kButtonWidth - XTextWidth(font.get(), "OK", 2)) / 2,
                            buttonY + (kButtonHeight + font->ascent - font->descent) / 2, "OK", 2);
                break;
            case KeyPress:
            case ButtonPress:
                return;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) return;
                break;
            default:
                break;
        }
    }
}

}  // namespace x11

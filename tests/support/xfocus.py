"""The keyboard focus on an X display, for the scenario in which the bar must never take it: a window
manager (openbox) on the test's own display, a small window of the test's own that the user has
focused, and which window has the focus (the X input focus, and the manager's _NET_ACTIVE_WINDOW).

Only the tests that ask for a window manager get one: under it, windows are reparented and
focused on a click, which the other tests do not expect."""
import subprocess
import tempfile

from Xlib import X, Xatom, Xutil, display as xdisplay, error as xerror

import e2e

TITLE = "brivel focus holder"


class WindowManager:
    """openbox on `display`, from the moment it owns the screen's WM_S0 selection until close();
    with the system's default settings, not the developer's."""

    def __init__(self, display, env):
        self.x = xdisplay.Display(display)
        self.selection = self.x.intern_atom("WM_S0")
        self.home = tempfile.mkdtemp(prefix="brivel-openbox-")
        env = {**env, "DISPLAY": display, "HOME": self.home, "XDG_CONFIG_HOME": self.home}
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            e2e.wait_for(lambda: self._owned() or self.process.poll() is not None, 30,
                         "openbox to manage the screen")
            if self.process.poll() is not None:
                raise RuntimeError(f"openbox ended with {self.process.returncode}")
        except BaseException:
            self.close()
            raise

    def _owned(self):
        owner = self.x.get_selection_owner(self.selection)
        return bool(getattr(owner, "id", owner))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)
        self.x.close()
        subprocess.run(["rm", "-rf", self.home], check=False)


def _name(x, window):
    """A window's WM_NAME, or its nearest named ancestor's; X's own words for none and the root."""
    if window in (X.NONE, 0):
        return "none"
    if window == X.PointerRoot:
        return "PointerRoot"
    window = x.create_resource_object("window", getattr(window, "id", window))
    root = x.screen().root
    try:
        while window.id != root.id:
            name = window.get_wm_name()
            if name:
                return name
            window = window.query_tree().parent
    except xerror.XError:
        return "a window gone meanwhile"
    return "the root window"


def focused(x):
    """{what: the name of the window it names}: the X input focus and _NET_ACTIVE_WINDOW."""
    root = x.screen().root
    active = root.get_full_property(x.intern_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
    return {"the X input focus": _name(x, x.get_input_focus().focus),
            "_NET_ACTIVE_WINDOW": _name(x, active.value[0]) if active and len(active.value) else "none"}


class FocusWindow:
    """A plain window of the test's own at rect, mapped, and once the window manager has given it the
    focus, as a click of the user's would have. name is its title, what focused() calls it."""

    def __init__(self, display, rect=(600, 400, 800, 520)):
        self.name = TITLE
        self.x = xdisplay.Display(display)
        screen = self.x.screen()
        left, top, right, bottom = rect
        self.window = screen.root.create_window(left, top, right - left, bottom - top, 0, screen.root_depth,
                                                background_pixel=0x405060,
                                                event_mask=X.FocusChangeMask | X.KeyPressMask)
        self.window.set_wm_name(self.name)
        self.window.set_wm_class("focusholder", "BrivelTest")
        self.window.set_wm_hints(flags=Xutil.InputHint, input=1)
        self.window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=left, y=top,
                                        width=right - left, height=bottom - top)
        self.window.map()
        self.x.sync()
        e2e.wait_for(lambda: self._viewable(), 30, "the focus window to be mapped")
        self._ask_focus()

        def mine():
            if all(name == self.name for name in focused(self.x).values()):
                return True
            self._ask_focus()
            return False
        e2e.wait_for(mine, 30, "the focus window to have the focus", interval=0.2)

    def _viewable(self):
        return self.window.get_attributes().map_state == X.IsViewable

    def _ask_focus(self):
        # As a pager asks (source 2): a window manager honours it whatever the time.
        from Xlib.protocol import event
        root = self.x.screen().root
        message = event.ClientMessage(window=self.window, client_type=self.x.intern_atom("_NET_ACTIVE_WINDOW"),
                                      data=(32, [2, X.CurrentTime, 0, 0, 0]))
        root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.x.sync()

    def close(self):
        self.x.close()

"""Which shell the one Linux program shows: the Wayland bar where WAYLAND_DISPLAY names a
compositor with the layer shell, the X11 bar otherwise, and BRIVEL_BACKEND forcing either. Each row
runs on a desktop with an X display, and sway or a compositor without the layer shell, or none."""
import unittest

import driver
import wayland_desk
from wayland_desk import desktop, e2e

LEFT = 60

# name: (the compositor WAYLAND_DISPLAY names, BRIVEL_BACKEND, the shell that shows)
CHOICES = {
    "sway_beside_an_x_display": ("sway", None, "wayland"),
    "sway_and_x11_forced": ("sway", "x11", "x11"),
    "sway_and_wayland_forced": ("sway", "wayland", "wayland"),
    "a_compositor_without_the_layer_shell": ("bare", None, "x11"),
    "a_wayland_display_that_is_not_there": ("missing", None, "x11"),
    "no_wayland_display": (None, None, "x11"),
    "an_empty_backend_as_none": ("sway", "", "wayland"),
}


class Choice(unittest.TestCase):
    def check(self, compositor, backend, shows):
        with desktop.Desktop() as desk:
            if compositor == "sway":
                desk.env.update(desk.own(wayland_desk.Sway()).env)
            elif compositor == "bare":
                desk.env.update(desk.own(wayland_desk.BareCompositor(desk.dir)).env)
            elif compositor == "missing":
                desk.env.update({"WAYLAND_DISPLAY": "wayland-none", "XDG_RUNTIME_DIR": str(desk.dir)})
            e2e.TestSkin().write(desk.config / "skins" / "t")
            e2e.write_ini(desk.config / "settings.ini",
                          {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
            desk.move(LEFT + 30, 10)
            desk.start({"BRIVEL_BACKEND": backend, "WAYLAND_DEBUG": "client"})
            trace = driver.BarTrace(desk)
            if shows == "x11":
                desk.wait_bar()
                self.assertFalse(trace.update().created, "a layer surface besides the X window")
            else:
                e2e.wait_for(lambda: not desk.running() or trace.update().mapped or desk.bar(), 30,
                             "the layer surface")
                self.assertTrue(desk.running(), desk.stderr())
                self.assertIsNone(desk.bar(), "an X window instead of the layer surface, or beside it")
                # Up or down: sway has no pointer here to keep it down.
                left, top, right, bottom = trace.surface_rect()
                self.assertEqual((left, right, bottom - top), (LEFT - 8, LEFT + 200 + 8, 28 + 8))


for _name, _row in CHOICES.items():
    setattr(Choice, f"test_{_name}", lambda self, r=_row: self.check(*r))


if __name__ == "__main__":
    unittest.main()

"""The Wayland bench: the bar against floors of its own on a headless sway."""

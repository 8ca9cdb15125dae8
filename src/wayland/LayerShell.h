#pragma once
// The client code of the protocols beyond the core one, for C++: the layer shell, the outputs'
// logical places and names, the viewport and the fractional scale. The layer shell's generated
// header names a parameter `namespace`, a keyword here, so the word is spelt otherwise while it is
// read. Every header the generated one includes is read before, so the spelling reaches nothing else.
#include <stddef.h>
#include <stdint.h>
#include <wayland-client.h>

#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>

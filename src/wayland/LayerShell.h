#pragma once
// The layer-shell protocol's client code, for C++: its generated header names a parameter
// `namespace`, a keyword here, so the word is spelt otherwise while it is read. Every header the
// generated one includes is read before, so the spelling reaches nothing else.
#include <stddef.h>
#include <stdint.h>
#include <wayland-client.h>

#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace

#pragma once

// The GL headers, with the prototypes of extension functions left out: those are reached only through the
// entry points that the extension table looks up.
#ifndef GL_GLEXT_LEGACY
#define GL_GLEXT_LEGACY 1
#endif
#include <GL/gl.h>
#undef GL_GLEXT_PROTOTYPES
#include <GL/glext.h>

#pragma once

#include "view3d/geometry/MeshData.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Reads a binary STL file (80-byte header, 32-bit facet count, 50 bytes per
    facet: normal, three corners, attribute count; little-endian) and appends
    its triangles. Only the binary form is read: an ASCII file is normally
    refused because its text ends before the count its bytes spell. A file
    that is not a regular file, or that holds more bytes than its count
    gives (84 + 50 n), is refused; a file that ends early is refused with the
    value that is missing. The triangles already appended stay (the caller
    drops the list on failure). */
juce::Result ReadStlFile (const juce::String& path, std::vector<MeshTriangle>& triangles);

/** The file a part of the machine model names, inside the model folder: a
    name that is empty or absolute, or whose path (links resolved) leaves
    the folder, is refused with a message. */
juce::Result ResolveModelFile (const juce::File& folder, const juce::String& name, juce::File& file);

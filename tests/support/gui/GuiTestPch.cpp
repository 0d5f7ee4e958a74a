// The translation unit that builds the GUI tests' precompiled header
// (GuiTestPch.h, included by the build); it has no code of its own.

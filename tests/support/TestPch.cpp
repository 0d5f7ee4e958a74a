// The translation unit that builds the logic parts' tests' precompiled header
// (TestPch.h, included by the build); it has no code of its own.

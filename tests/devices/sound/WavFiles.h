#pragma once

// Small WAV files for the sound-slot tests, and the samples the framework
// reads back from them (what a slot should play).

#include "RenderDevice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace SoundTest
{
/** Writes a 16-bit mono WAV file at the test rate with sample i = shape (i). */
inline bool WriteWav (const juce::File& file, int length, const std::function<float (int)>& shape)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> samples (1, length);
    for (int i = 0; i < length; ++i)
        samples.setSample (0, i, shape (i));
    return writer->writeFromAudioSampleBuffer (samples, 0, length);
}

/** The file's samples as the framework reads them. */
inline std::vector<float> ReadWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> samples (1, int (reader->lengthInSamples));
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
    return { samples.getReadPointer (0), samples.getReadPointer (0) + samples.getNumSamples() };
}
}

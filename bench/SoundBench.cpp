// The tone generator's audio callback (one 10 ms block of two channels at
// 48 kHz, beep and siren) and a MIDI built-in from text to an output port.
#include "devices/midi/MidiOutDeviceCls.h"
#include "devices/sound/AudioSoundCls.h"
#include "expression/DeviceServices.h"
#include "expression/Evaluator.h"
#include "settings/SettingsStruct.h"
#include "settings/SettingsText.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int blockSize = 480;
constexpr double sampleRate = 48000.0;

void renderTone (benchmark::State& state, bool sweep)
{
    AudioSoundCls tone (nullptr);
    tone.Play (0, sweep, 1000, 50); // sounds until stopped; nothing is attached
    // An audio source has to be told its block size and rate before the first block is asked of
    // it.
    tone.prepareToPlay (blockSize, sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Holds only a pointer to the buffer, so the buffer must outlive it. Each pass overwrites the
    // same 480 frames.
    const juce::AudioSourceChannelInfo info (&buffer, 0, blockSize);
    for (auto _ : state)
    {
        tone.getNextAudioBlock (info);
        // Using the last sample of the second channel, index 479, keeps the compiler from dropping
        // the rendering as unused.
        benchmark::DoNotOptimize (buffer.getReadPointer (1)[blockSize - 1]);
    }
    tone.Stop();
    // Items are frames, not single samples: 480 per pass although two channels are filled. A rate
    // of 4,800,000 items per second is thus 100 times real time.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// Replaces the MIDI hardware with one output and no inputs, so the benchmark needs no device and
// the system's driver costs nothing.
class NullPorts final : public MidiPorts
{
    struct Out final : Output
    {
        // The message ends here; touching its bytes keeps the work of building it from being
        // optimised away.
        void SendMessageNow (const juce::MidiMessage& m) override { benchmark::DoNotOptimize (m.getRawData()); }
    };

public:
    juce::Array<juce::MidiDeviceInfo> GetInputDevices() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> GetOutputDevices() override { return { juce::MidiDeviceInfo ("Synth", "s") }; }
    std::unique_ptr<Input> OpenInput (const juce::MidiDeviceInfo&, juce::MidiInputCallback*) override { return nullptr; }
    std::unique_ptr<Output> OpenOutput (const juce::MidiDeviceInfo&) override { return std::make_unique<Out>(); }
};

// Offers the evaluator a MIDI output and nothing else. The pointer is borrowed and must be set
// before a MIDI built-in is executed.
struct OutputOnly final : Corvantix::ExpressionUtils::DeviceServices
{
    Corvantix::ExpressionUtils::SoundOutput* GetSound() override { return nullptr; }
    Corvantix::ExpressionUtils::MidiOutput* GetMidiOut() override { return out; }
    Corvantix::ExpressionUtils::MidiInput* GetMidiIn() override { return nullptr; }
    MidiOutDeviceCls* out = nullptr;
};
}

static void BM_ToneBlockBeep (benchmark::State& state)  { renderTone (state, false); }
static void BM_ToneBlockSiren (benchmark::State& state) { renderTone (state, true); }
BENCHMARK (BM_ToneBlockBeep)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ToneBlockSiren)->Unit (benchmark::kMicrosecond);

static void BM_MidiNoteOnBuiltIn (benchmark::State& state)
{
    auto settings = std::make_unique<SettingsStruct>();
    // Must be the same name that NullPorts lists as its output, and must be set before Reopen.
    SettingsText::Set (settings->midiOut, "Synth");
    MidiOutDeviceCls out (nullptr, *settings, std::make_unique<NullPorts>());
    out.Reopen();
    OutputOnly services;
    services.out = &out;
    // Declared after out and services, so it is destroyed before the objects it was pointed at.
    Corvantix::ExpressionUtils::Evaluator evaluator;
    evaluator.SetDeviceServices (&services);
    double value = 0;
    std::string error;
    for (auto _ : state)
    {
        evaluator.Execute ("midi_noteOn(1, 60, 0.8)", value, error);
        benchmark::DoNotOptimize (value);
    }
}
BENCHMARK (BM_MidiNoteOnBuiltIn)->Unit (benchmark::kMicrosecond);
